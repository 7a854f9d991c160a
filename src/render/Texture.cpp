#include "render/Texture.h"

#include "render/TgaImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int roundUpTextureSize(int n) {
    int size = 64;
    while (size < n) size *= 2;
    return size;
}

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

GLint filterMode(TextureOptions options) {
    return options.linearMapping ? GL_LINEAR : GL_NEAREST;
}

// Copies a block of tw x th pixels (rows rowBytes apart in the picture) into a tile buffer.
// Without a border the rows are tileSize pixels long from the buffer's start. With one, the
// buffer is a (tileSize + 2)-square image with the block at (1, 1) and a border copied from the
// block's own outer pixels, so that filtering at a tile's edge does not reach the clamp colour.
void copyTile(unsigned char* buffer, const unsigned char* source, size_t rowBytes, int tw, int th,
              int bpp, int tileSize, bool border) {
    if (!border) {
        for (int r = 0; r < th; ++r)
            std::memcpy(buffer + size_t(r) * tileSize * bpp, source + r * rowBytes,
                        size_t(tw) * bpp);
        return;
    }
    const int side = tileSize + 2;
    auto at = [&](int row, int column) { return buffer + (size_t(row) * side + column) * bpp; };
    for (int r = 0; r < th; ++r) std::memcpy(at(r + 1, 1), source + r * rowBytes, size_t(tw) * bpp);
    std::memcpy(at(0, 1), at(1, 1), size_t(tw) * bpp);
    std::memcpy(at(th + 1, 1), at(th, 1), size_t(tw) * bpp);
    for (int r = 1; r <= th; ++r) {
        std::memcpy(at(r, 0), at(r, 1), bpp);
        std::memcpy(at(r, tileSize + 1), at(r, tileSize), bpp);
    }
}

} // namespace

TiledTexture::TiledTexture(const Image& image, TextureOptions options)
    : width(image.width), height(image.height), format(image.format), pixelType(image.pixelType) {
    if (image.empty() || width <= 0 || height <= 0) return;
    const int bpp = image.bytesPerPixel;

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    tileSize = std::min<int>(maxSize > 0 ? maxSize : 64, MaxTileSize);
    tileColumns = (width + tileSize - 1) / tileSize;
    tileRows = (height + tileSize - 1) / tileSize;
    tileCount = tileColumns * tileRows;
    tilePixels = new unsigned char*[tileCount];
    tileNames = new GLuint[tileCount];

    const int side = tileSize + 2; // room for the border texels
    const size_t rowBytes = size_t(width) * bpp;
    for (int i = 0; i < tileRows; ++i) {
        const int th = (i == tileRows - 1 && height % tileSize) ? height % tileSize : tileSize;
        for (int j = 0; j < tileColumns; ++j) {
            const int tw = (j == tileColumns - 1 && width % tileSize) ? width % tileSize : tileSize;
            const size_t bufferSize = size_t(side) * side * bpp;
            auto* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
            std::memset(buffer, 0xFF, bufferSize);
            const unsigned char* source =
                image.pixels + size_t(i) * tileSize * rowBytes + size_t(j) * tileSize * bpp;
            copyTile(buffer, source, rowBytes, tw, th, bpp, tileSize, options.border);

            const int n = i * tileColumns + j;
            glGenTextures(1, &tileNames[n]);
            glBindTexture(GL_TEXTURE_2D, tileNames[n]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterMode(options));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterMode(options));
            // Clamped to the edge texels, not to the border colour: with linear filtering,
            // GL_CLAMP blends each tile's outer texels with the (black) border colour, which
            // shows as a dark seam where tiles meet on renderers that drop texture borders.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (options.border)
                glTexImage2D(GL_TEXTURE_2D, 0, format, side, side, 1, format, pixelType, buffer);
            else
                glTexImage2D(GL_TEXTURE_2D, 0, format, tileSize, tileSize, 0, format, pixelType,
                             buffer);
            tilePixels[n] = buffer;
        }
    }
}

TiledTexture::~TiledTexture() {
    release();
}

void TiledTexture::release() {
    if (tileCount > 0) {
        glDeleteTextures(tileCount, tileNames);
        for (int n = 0; n < tileCount; ++n) std::free(tilePixels[n]);
    }
    delete[] tilePixels;
    delete[] tileNames;
    tilePixels = nullptr;
    tileNames = nullptr;
    tileCount = 0;
}

void TiledTexture::draw(int x, int y, int sx0, int sy0, int sx1, int sy1) {
    if (tileCount == 0) return;
    const int ts = tileSize;
    glEnable(GL_TEXTURE_2D);
    glNormal3f(0, 0, 1);
    // Only the tiles that hold part of the region.
    for (int i = std::max(sy0, 0) / ts; i < tileRows && i * ts < sy1; ++i) {
        const int c = std::max(sy0, i * ts), d = std::min(sy1, (i + 1) * ts);
        const float t0 = float(c - i * ts) / ts, t1 = float(d - i * ts) / ts;
        for (int j = std::max(sx0, 0) / ts; j < tileColumns && j * ts < sx1; ++j) {
            const int a = std::max(sx0, j * ts), b = std::min(sx1, (j + 1) * ts);
            const float s0 = float(a - j * ts) / ts, s1 = float(b - j * ts) / ts;
            const int qx = x + (a - sx0), qy = y + (c - sy0);
            glBindTexture(GL_TEXTURE_2D, tileNames[i * tileColumns + j]);
            glBegin(GL_QUADS);
            glTexCoord2f(s0, t0);
            glVertex2i(qx, qy);
            glTexCoord2f(s0, t1);
            glVertex2i(qx, qy + (d - c));
            glTexCoord2f(s1, t1);
            glVertex2i(qx + (b - a), qy + (d - c));
            glTexCoord2f(s1, t0);
            glVertex2i(qx + (b - a), qy);
            glEnd();
        }
    }
    glDisable(GL_TEXTURE_2D);
}

PowerOfTwoTexture::PowerOfTwoTexture(const Image& image, TextureOptions options)
    : format(image.format), pixelType(image.pixelType) {
    if (image.empty() || image.width <= 0 || image.height <= 0) return;
    width = roundUpTextureSize(image.width);
    height = roundUpTextureSize(image.height);
    const int bpp = image.bytesPerPixel;
    const size_t rowBytes = size_t(width) * bpp;
    pixels = static_cast<unsigned char*>(std::calloc(size_t(height) * rowBytes, 1));
    for (int r = 0; r < image.height; ++r)
        std::memcpy(pixels + r * rowBytes, image.pixels + size_t(r) * image.width * bpp,
                    size_t(image.width) * bpp);

    glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterMode(options));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterMode(options));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, pixelType, pixels);
}

PowerOfTwoTexture::~PowerOfTwoTexture() {
    release();
}

void PowerOfTwoTexture::release() {
    std::free(pixels);
    pixels = nullptr;
    if (textureName) glDeleteTextures(1, &textureName);
    textureName = 0;
}

void PowerOfTwoTexture::draw(int x, int y, int sx0, int sy0, int sx1, int sy1) {
    if (!textureName) return;
    const float s0 = float(sx0) / width, s1 = float(sx1) / width;
    const float t0 = float(sy0) / height, t1 = float(sy1) / height;
    const int x1 = x + sx1 - sx0 + 1, y1 = y + sy1 - sy0 + 1;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2i(x, y);
    glTexCoord2f(s0, t1);
    glVertex2i(x, y1);
    glTexCoord2f(s1, t1);
    glVertex2i(x1, y1);
    glTexCoord2f(s1, t0);
    glVertex2i(x1, y);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}
