// A text file read a block at a time and handed out as UTF-8, whatever of the encodings
// Xiangqi game files come in: UTF-8 (with or without its byte-order mark), or GB18030 and
// its subset GBK, which most Chinese game files use. A file whose bytes are not UTF-8 is read
// as GB18030 from the first block that is not; nothing is read whole, so a file of any size
// costs one block of memory.
//
// Only plain files are read, and only as far as their size when opened: a folder, a device,
// a pipe or a file that grows while it is read is never read without end.
#pragma once

#include <cstddef>
#include <string>

class TextStream {
  public:
    enum class Opening {
        Opened,
        CannotOpen, // missing, or no permission
        NotAFile,   // a folder, a device, a pipe
        Binary      // the first block holds zero bytes: not text
    };

    TextStream() = default;
    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    Opening open(const char* path);
    // Reads text held in memory (for tests and tools); it is decoded the same way.
    void openText(std::string text);

    // The next byte of UTF-8 text, or -1 at the end.
    int get() {
        if (at < decoded.size()) return static_cast<unsigned char>(decoded[at++]);
        return refill() ? static_cast<unsigned char>(decoded[at++]) : -1;
    }
    int peek() {
        if (at < decoded.size()) return static_cast<unsigned char>(decoded[at]);
        return refill() ? static_cast<unsigned char>(decoded[at]) : -1;
    }
    // True once part of the file was read as GB18030.
    bool readAsGb18030() const { return gb18030; }
    // The bytes read from the file so far.
    size_t bytesRead() const { return consumed; }

    static constexpr size_t BlockSize = 64 * 1024;

  private:
    int fd = -1;
    size_t remaining = 0; // bytes of the file still to read (its size when opened)
    size_t consumed = 0;
    bool firstBlock = true;
    bool gb18030 = false;
    void* converter = nullptr; // iconv_t from GB18030 to UTF-8, made when first needed
    std::string raw;           // bytes read but not yet decoded (a character cut by the block)
    std::string decoded;
    size_t at = 0;
    std::string pendingText; // for openText
    bool fromText = false;

    bool refill();
    bool readBlock();
    void decode(bool atEnd);
    void decodeGb18030(bool atEnd);
    void close();
};
