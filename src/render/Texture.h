// OpenGL textures made from pictures: tiled for any size, or padded to powers of two.
#pragma once

#include <GL/gl.h>

class Image;

// How textures are made: the "Linear mapping" and "Texture border" settings, read once when
// the application makes its textures (a change in the menu shows at the next start).
struct TextureOptions {
    bool linearMapping = true; // linear filtering, else nearest texel
    bool border = false;       // tiles carry a one-texel border copied from their edges
};

// The smallest of 64, 128, 256, ... that is at least n.
int roundUpTextureSize(int n);

class Texture {
  public:
    virtual ~Texture() = default;
    // Deletes the texture objects and the kept pixels.
    virtual void release() {}
    // Draws the picture's pixel region (sx0, sy0)-(sx1, sy1) with its lower-left corner at
    // (x, y), one unit of the current modelview per pixel.
    virtual void draw(int x, int y, int sx0, int sy0, int sx1, int sy1) = 0;
};

// A picture cut into square tiles of at most 256 texels, one texture per tile. Tile
// n = row * tileColumns + column; row 0 holds the picture's first rows.
class TiledTexture : public Texture {
  public:
    static constexpr int MaxTileSize = 256;

    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    int tileCount = 0;
    unsigned char** tilePixels = nullptr;
    GLuint* tileNames = nullptr;
    int tileSize = 0;
    int tileColumns = 0;
    int tileRows = 0;

    explicit TiledTexture(const Image& image, TextureOptions options = {});
    ~TiledTexture() override;
    TiledTexture(const TiledTexture&) = delete;
    TiledTexture& operator=(const TiledTexture&) = delete;

    void release() override;
    void draw(int x, int y, int sx0, int sy0, int sx1, int sy1) override;
};

// A small picture in the lower-left corner of one texture with power-of-two sides; the added
// area is transparent black. An empty picture makes no texture (name 0, which draws untextured).
class PowerOfTwoTexture : public Texture {
  public:
    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    unsigned char* pixels = nullptr;
    GLuint textureName = 0;

    explicit PowerOfTwoTexture(const Image& image, TextureOptions options = {});
    ~PowerOfTwoTexture() override;
    PowerOfTwoTexture(const PowerOfTwoTexture&) = delete;
    PowerOfTwoTexture& operator=(const PowerOfTwoTexture&) = delete;

    void release() override;
    void draw(int x, int y, int sx0, int sy0, int sx1, int sy1) override;
};
