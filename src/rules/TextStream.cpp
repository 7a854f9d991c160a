#include "rules/TextStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The length of the valid UTF-8 prefix of [data, data + size), stopping short of a
// character cut off at the end; `broken` tells that a byte that can never be UTF-8 came.
size_t validUtf8(const char* data, size_t size, bool& broken) {
    broken = false;
    size_t i = 0;
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int more = c >= 0xC2 && c <= 0xDF   ? 1
                         : c >= 0xE0 && c <= 0xEF ? 2
                         : c >= 0xF0 && c <= 0xF4 ? 3
                                                  : -1;
        if (more < 0) {
            broken = true;
            return i;
        }
        if (i + size_t(more) >= size) {
            // Cut off by the end of the block: the bytes that are there must continue it.
            for (size_t k = i + 1; k < size; ++k)
                if ((static_cast<unsigned char>(data[k]) & 0xC0) != 0x80) {
                    broken = true;
                    return i;
                }
            return i;
        }
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(data[i + size_t(k)]) & 0xC0) != 0x80) {
                broken = true;
                return i;
            }
        i += size_t(more) + 1;
    }
    return i;
}

} // namespace

TextStream::~TextStream() {
    close();
}

void TextStream::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (converter) iconv_close(static_cast<iconv_t>(converter));
    converter = nullptr;
}

TextStream::Opening TextStream::open(const char* path) {
    close();
    remaining = consumed = at = 0;
    firstBlock = true;
    gb18030 = fromText = false;
    raw.clear();
    decoded.clear();
    // Not blocking on opening: a named pipe without a writer must not hang the caller.
    const int f = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (f < 0) return Opening::CannotOpen;
    struct stat st;
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return Opening::NotAFile;
    }
    ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
    fd = f;
    remaining = size_t(st.st_size);
    if (!readBlock()) return Opening::Opened; // an empty file: no text
    if (std::memchr(raw.data(), '\0', raw.size())) {
        close();
        raw.clear();
        remaining = 0;
        return Opening::Binary;
    }
    decode(remaining == 0);
    return Opening::Opened;
}

void TextStream::openText(std::string text) {
    close();
    remaining = consumed = at = 0;
    firstBlock = true;
    gb18030 = false;
    fromText = true;
    raw = std::move(text);
    consumed = raw.size();
    decoded.clear();
    decode(true);
}

// Reads the next block of the file into `raw`, after what is left there; false when nothing
// more came.
bool TextStream::readBlock() {
    if (fd < 0 || remaining == 0) return false;
    const size_t want = remaining < BlockSize ? remaining : BlockSize;
    const size_t old = raw.size();
    raw.resize(old + want);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, &raw[old + got], want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    raw.resize(old + got);
    consumed += got;
    // A file that shrank, or that failed to read, ends here.
    remaining = got < want ? 0 : remaining - got;
    return got > 0;
}

bool TextStream::refill() {
    decoded.clear();
    at = 0;
    while (decoded.empty()) {
        if (!readBlock()) {
            if (raw.empty()) return false;
            decode(true);
            return !decoded.empty();
        }
        decode(remaining == 0);
    }
    return true;
}

// Turns the bytes of `raw` into UTF-8 in `decoded`, keeping a character cut off by the end
// of the block for the next one (unless the file ends there).
void TextStream::decode(bool atEnd) {
    size_t start = 0;
    if (firstBlock) {
        firstBlock = false;
        if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    }
    if (!gb18030) {
        bool broken = false;
        const size_t valid = validUtf8(raw.data() + start, raw.size() - start, broken);
        if (!broken && (!atEnd || start + valid == raw.size())) {
            decoded.append(raw, start, valid);
            raw.erase(0, start + valid);
            return;
        }
        gb18030 = true;
        // The text before the first fault was read as UTF-8; it is ASCII or whole characters,
        // which read the same way when what follows turns out to be GB18030, except for
        // characters above ASCII: decode this block whole as GB18030 instead.
    }
    raw.erase(0, start);
    decodeGb18030(atEnd);
}

void TextStream::decodeGb18030(bool atEnd) {
    if (!converter) {
        iconv_t cd = iconv_open("UTF-8", "GB18030");
        if (cd == iconv_t(-1)) {
            // No converter: every byte above ASCII becomes a replacement character.
            for (char c : raw)
                decoded +=
                    static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
            raw.clear();
            return;
        }
        converter = cd;
    }
    iconv_t cd = static_cast<iconv_t>(converter);
    char* in = raw.data();
    size_t inLeft = raw.size();
    char out[4096];
    while (inLeft > 0) {
        char* o = out;
        size_t outLeft = sizeof out;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        decoded.append(out, size_t(o - out));
        if (r != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno == EINVAL && !atEnd) break; // a character cut by the block: keep it
        // A byte that is no character: a replacement character, and on.
        decoded += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    raw.erase(0, size_t(in - raw.data()));
}
