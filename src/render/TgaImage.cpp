// The TGA reader. It makes no OpenGL calls (only the format constants), so that the
// fuzzers can build it without a window.
#include "render/TgaImage.h"

#include "platform/RegularFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

Image::~Image() {
    clear();
}

void Image::clear() {
    std::free(pixels);
    pixels = nullptr;
    width = height = 0;
    bytesPerPixel = 0;
    format = GL_RGBA;
    pixelType = GL_UNSIGNED_BYTE;
}

TgaImage::TgaImage(const char* path) {
    load(path);
}

bool TgaImage::load(const char* path) {
    clear();
    std::FILE* file = openRegularFileStream(path, "rb");
    if (!file) return false;
    const bool ok = read(file);
    std::fclose(file);
    return ok;
}

bool TgaImage::read(std::FILE* file) {
    clear();
    unsigned char header[HeaderSize];
    if (std::fread(header, 1, HeaderSize, file) != HeaderSize) return false;

    const int idLength = header[0];
    const int colourMapType = header[1];
    const int imageType = header[2];
    const int w = static_cast<int16_t>(header[12] | header[13] << 8);
    const int h = static_cast<int16_t>(header[14] | header[15] << 8);
    const int depth = header[16];

    // Only plain true-colour (2) or grey (3) pictures without an image ID or a colour map:
    // the pixels then start right after the header.
    if (idLength != 0 || colourMapType != 0 || (imageType != 2 && imageType != 3)) return false;
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) return false;

    GLenum fmt;
    switch (depth) {
    case 8:
        fmt = GL_ALPHA;
        break;
    case 24:
        fmt = GL_RGB;
        break;
    case 32:
        fmt = GL_RGBA;
        break;
    default:
        return false;
    }
    const int bpp = depth / 8;
    const size_t size = size_t(w) * size_t(h) * size_t(bpp);
    auto* buffer = static_cast<unsigned char*>(std::calloc(size, 1));
    if (!buffer) return false;

    // The rows follow one another without gaps, in the order they are stored; a file that
    // ends early leaves the rest zero.
    const size_t got = std::fread(buffer, 1, size, file);
    (void)got;

    if (bpp >= 3) {
        for (size_t i = 0; i < size; i += size_t(bpp)) {
            const unsigned char b = buffer[i];
            buffer[i] = buffer[i + 2];
            buffer[i + 2] = b;
        }
    }
    pixels = buffer;
    width = w;
    height = h;
    format = fmt;
    pixelType = GL_UNSIGNED_BYTE;
    bytesPerPixel = bpp;
    return true;
}
