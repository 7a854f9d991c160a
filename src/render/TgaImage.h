// Pictures read from uncompressed TGA files.
#pragma once

#include <GL/gl.h>
#include <cstdio>

// A picture in memory: `height` rows of `width` * `bytesPerPixel` bytes without gaps,
// components R, G, B, A (or one alpha byte); the first row is the texture's bottom row.
class Image {
  public:
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    int bytesPerPixel = 0;

    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual bool load(const char* path) = 0;
    bool empty() const { return pixels == nullptr; }

  protected:
    // Frees the pixels and returns to the empty image.
    void clear();
};

class TgaImage : public Image {
  public:
    // Sides beyond this are refused: no picture of the game comes near it, and a damaged
    // header must not make us allocate gigabytes.
    static constexpr int MaxSide = 4096;
    static constexpr int HeaderSize = 18;

    TgaImage() = default;
    explicit TgaImage(const char* path);

    // True when the file was read; anything we cannot read leaves the image empty.
    bool load(const char* path) override;
    // The same from an open stream positioned at the header.
    bool read(std::FILE* file);
};
