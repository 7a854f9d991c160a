// Reading TGA files and turning pictures into tiled and power-of-two textures.
#include "GlTestSupport.h"

#include "render/Texture.h"

#include <algorithm>

namespace {

std::string writeTga(const std::string& name, const std::vector<unsigned char>& header,
                     const std::vector<unsigned char>& data) {
    std::vector<unsigned char> bytes = header;
    bytes.insert(bytes.end(), data.begin(), data.end());
    const std::string path = scratchPath(name);
    writeBytes(path, bytes);
    return path;
}

std::vector<unsigned char> cutShort(std::vector<unsigned char> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

} // namespace

TEST(TgaImage, ReadsTheThreeDepthsWithRedAndBlueInPlace) {
    // 2 x 2 pictures, stored bottom row first: the first stored pixel stays the first.
    {
        TgaImage image(
            writeTga("rgb.tga", tgaHeader(2, 2, 24), {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 1, 2, 3})
                .c_str());
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.format, GLenum(GL_RGB));
        EXPECT_EQ(image.bytesPerPixel, 3);
        const std::vector<unsigned char> rgb(image.pixels, image.pixels + 12);
        EXPECT_EQ(rgb, (std::vector<unsigned char>{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 3, 2, 1}));
    }
    {
        TgaImage image(
            writeTga("rgba.tga", tgaHeader(1, 2, 32), {10, 20, 30, 40, 50, 60, 70, 80}).c_str());
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.format, GLenum(GL_RGBA));
        const std::vector<unsigned char> rgba(image.pixels, image.pixels + 8);
        EXPECT_EQ(rgba, (std::vector<unsigned char>{30, 20, 10, 40, 70, 60, 50, 80}));
    }
    {
        TgaImage image(writeTga("alpha.tga", tgaHeader(3, 1, 8, 3), {7, 8, 9}).c_str());
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.format, GLenum(GL_ALPHA));
        EXPECT_EQ(image.bytesPerPixel, 1);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.pixels[2], 9);
    }
}

TEST(TgaImage, AShortFileKeepsTheMissingPixelsZero) {
    TgaImage image(writeTga("short.tga", tgaHeader(4, 4, 32), {1, 2, 3, 4, 5, 6}).c_str());
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.pixels[0], 3); // swapped from B, G, R, A
    EXPECT_EQ(image.pixels[2], 1);
    EXPECT_EQ(image.pixels[4], 0); // the second pixel had only two of its bytes
    EXPECT_EQ(image.pixels[5], 6);
    EXPECT_TRUE(
        std::all_of(image.pixels + 8, image.pixels + 64, [](unsigned char b) { return b == 0; }));
}

TEST(TgaImage, WhatCannotBeReadLeavesTheImageEmpty) {
    const std::vector<unsigned char> someData(64, 0x55);
    struct Case {
        const char* what;
        std::vector<unsigned char> header;
    } cases[] = {
        {"image ID", tgaHeader(2, 2, 24, 2, 5)},
        {"colour map", tgaHeader(2, 2, 24, 1, 0, 1)},
        {"run-length true colour", tgaHeader(2, 2, 24, 10)},
        {"run-length grey", tgaHeader(2, 2, 8, 11)},
        {"no image data", tgaHeader(2, 2, 24, 0)},
        {"depth 16", tgaHeader(2, 2, 16)},
        {"depth 0", tgaHeader(2, 2, 0)},
        {"depth 255", tgaHeader(2, 2, 255)},
        {"zero width", tgaHeader(0, 2, 24)},
        {"zero height", tgaHeader(2, 0, 24)},
        {"negative width", tgaHeader(-2, 2, 24)},
        {"negative height", tgaHeader(2, -300, 32)},
        {"huge sides", tgaHeader(32767, 32767, 32)},
        {"header cut short", cutShort(tgaHeader(2, 2, 24), 17)},
    };
    for (const Case& c : cases) {
        const bool headerOnly = c.header.size() < 18;
        TgaImage image;
        EXPECT_FALSE(image.load(
            writeTga("bad.tga", c.header, headerOnly ? std::vector<unsigned char>{} : someData)
                .c_str()))
            << c.what;
        EXPECT_TRUE(image.empty()) << c.what;
        EXPECT_EQ(image.width, 0) << c.what;
        EXPECT_EQ(image.height, 0) << c.what;
        EXPECT_EQ(image.bytesPerPixel, 0) << c.what;
    }
    TgaImage missing;
    EXPECT_FALSE(missing.load(scratchPath("no-such-file.tga").c_str()));
    EXPECT_TRUE(missing.empty());
}

TEST(Textures, RoundUpTextureSize) {
    const std::pair<int, int> cases[] = {{0, 64},    {1, 64},    {64, 64},   {65, 128},
                                         {100, 128}, {256, 256}, {257, 512}, {462, 512}};
    for (auto [n, size] : cases) EXPECT_EQ(roundUpTextureSize(n), size) << n;
}

TEST(Textures, PowerOfTwoTexturePadsThePictureAtItsLowerLeft) {
    MemoryImage picture(100, 40, 4, [](int x, int y, int c) { return (x + y + c) % 200 + 1; });
    PowerOfTwoTexture texture(picture);
    EXPECT_EQ(texture.width, 128);
    EXPECT_EQ(texture.height, 64);
    EXPECT_NE(texture.textureName, 0u);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const unsigned char* p = texture.pixels + (size_t(y) * 128 + x) * 4;
            const bool inside = x < 100 && y < 40;
            ASSERT_EQ(p[0], inside ? picture.pixels[(y * 100 + x) * 4] : 0) << x << "," << y;
            ASSERT_EQ(p[3], inside ? picture.pixels[(y * 100 + x) * 4 + 3] : 0) << x << "," << y;
        }
    }
    MemoryImage engraving(64, 64, 3, [](int, int, int) { return 9; });
    PowerOfTwoTexture exact(engraving);
    EXPECT_EQ(exact.width, 64);
    EXPECT_EQ(exact.height, 64);
}

TEST(Textures, TexturesFromAnEmptyPictureAreHarmless) {
    TgaImage missing;
    missing.load(scratchPath("no-such-file.tga").c_str());
    PowerOfTwoTexture small(missing);
    EXPECT_EQ(small.textureName, 0u); // binds the default texture: drawn untextured
    small.draw(0, 0, 0, 0, 10, 10);
    TiledTexture tiled(missing);
    EXPECT_EQ(tiled.tileCount, 0);
    tiled.draw(0, 0, 0, 0, 462, 512);
    tiled.release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

struct Quad {
    float x0, y0, x1, y1; // window units
    float s0, t0, s1, t1;
};

// The quads that a draw call sends, caught with OpenGL's feedback mode in a 1024-unit
// square view where one unit is one pixel.
std::vector<Quad> quadsDrawnBy(const std::function<void()>& draw) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, 1024, 1024);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1024, 0, 1024, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);

    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    // Each vertex: x, y, z, four colour values, four texture coordinates. A quad may come
    // back as two triangles.
    std::vector<Quad> quads;
    int trianglesPending = 0;
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[i++]);
        EXPECT_EQ(token, GL_POLYGON_TOKEN);
        if (token != GL_POLYGON_TOKEN) break;
        const int n = int(buffer[i++]);
        const bool secondHalf = n == 3 && trianglesPending == 1;
        trianglesPending = n == 3 ? (trianglesPending + 1) % 2 : 0;
        Quad q =
            secondHalf ? quads.back() : Quad{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
        if (secondHalf) quads.pop_back();
        for (int v = 0; v < n; ++v, i += 11) {
            q.x0 = std::min(q.x0, buffer[i]);
            q.x1 = std::max(q.x1, buffer[i]);
            q.y0 = std::min(q.y0, buffer[i + 1]);
            q.y1 = std::max(q.y1, buffer[i + 1]);
            q.s0 = std::min(q.s0, buffer[i + 7]);
            q.s1 = std::max(q.s1, buffer[i + 7]);
            q.t0 = std::min(q.t0, buffer[i + 8]);
            q.t1 = std::max(q.t1, buffer[i + 8]);
        }
        quads.push_back(q);
    }
    return quads;
}

unsigned char boardValue(int x, int y, int c) {
    return (unsigned char)(c == 0 ? x : c == 1 ? y : (x >> 8) * 100 + (y >> 8) * 50 + 1);
}

// Draws a region of a tiled texture at the window's lower-left corner, magnified `scale`
// times, unlit and unblended, and reads back the `size` x `size` texels it covers as RGB.
std::vector<unsigned char> drawnRegion(TiledTexture& texture, int sx0, int sy0, int size,
                                       int scale) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, WindowWidth, 0, WindowHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glScalef(float(scale), float(scale), 1);
    glViewport(0, 0, WindowWidth, WindowHeight);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    texture.draw(0, 0, sx0, sy0, sx0 + size, sy0 + size);
    glFinish();
    const int shownSize = size * scale;
    std::vector<unsigned char> shown(size_t(shownSize) * shownSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, shownSize, shownSize, GL_RGB, GL_UNSIGNED_BYTE, shown.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return shown;
}

} // namespace

TEST(Textures, ABoardPictureOf462By512DrawsAsFourQuads) {
    MemoryImage board(462, 512, 3, boardValue);
    TiledTexture texture(board);
    ASSERT_EQ(texture.tileSize, 256);
    EXPECT_EQ(texture.tileColumns, 2);
    EXPECT_EQ(texture.tileRows, 2);
    EXPECT_EQ(texture.tileCount, 4);

    const auto quads = quadsDrawnBy([&] { texture.draw(0, 0, 0, 0, 462, 512); });
    const Quad expected[] = {
        {0, 0, 256, 256, 0, 0, 1, 1},
        {256, 0, 462, 256, 0, 0, 206.0f / 256, 1},
        {0, 256, 256, 512, 0, 0, 1, 1},
        {256, 256, 462, 512, 0, 0, 206.0f / 256, 1},
    };
    ASSERT_EQ(quads.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(quads[k].x0, expected[k].x0, 1e-3) << k;
        EXPECT_NEAR(quads[k].x1, expected[k].x1, 1e-3) << k;
        EXPECT_NEAR(quads[k].y0, expected[k].y0, 1e-3) << k;
        EXPECT_NEAR(quads[k].y1, expected[k].y1, 1e-3) << k;
        EXPECT_NEAR(quads[k].s1, expected[k].s1, 1e-5) << k;
        EXPECT_NEAR(quads[k].t1, expected[k].t1, 1e-5) << k;
    }

    // A region inside one tile is one quad covering exactly the region.
    const auto one = quadsDrawnBy([&] { texture.draw(10, 20, 300, 280, 400, 500); });
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].x0, 10, 1e-3);
    EXPECT_NEAR(one[0].x1, 110, 1e-3);
    EXPECT_NEAR(one[0].y0, 20, 1e-3);
    EXPECT_NEAR(one[0].y1, 240, 1e-3);
    EXPECT_NEAR(one[0].s0, 44.0f / 256, 1e-5);
    EXPECT_NEAR(one[0].s1, 144.0f / 256, 1e-5);
    EXPECT_NEAR(one[0].t0, 24.0f / 256, 1e-5);
    EXPECT_NEAR(one[0].t1, 244.0f / 256, 1e-5);

    // A width that is a multiple of the tile size leaves no empty quad at the right.
    MemoryImage wide(512, 100, 3, boardValue);
    TiledTexture wideTexture(wide);
    EXPECT_EQ(quadsDrawnBy([&] { wideTexture.draw(0, 0, 0, 0, 512, 100); }).size(), 2u);
}

TEST(Textures, TilesShowThePictureAcrossTheirSeams) {
    // Drawn one texel per pixel with nearest filtering, a region across the tile corner must
    // come back exactly as the picture, with and without the tile border.
    for (bool border : {false, true}) {
        MemoryImage board(462, 512, 3, boardValue);
        TiledTexture texture(board, TextureOptions{false, border});
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "border " << border;

        const int sx0 = 200, sy0 = 190, size = 120; // spans columns and rows of two tiles
        const std::vector<unsigned char> shown = drawnRegion(texture, sx0, sy0, size, 1);

        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 3; ++c)
                    if (shown[(size_t(y) * size + x) * 3 + c] != boardValue(sx0 + x, sy0 + y, c))
                        ++wrong;
        EXPECT_EQ(wrong, 0) << "border " << border;
    }
}

TEST(Textures, LinearFilteringShowsNoSeamWhereTilesMeet) {
    // A plain white picture, magnified four times around the corner where the four tiles
    // meet, must stay white: the edge texels must not be blended with any border colour.
    for (bool border : {false, true}) {
        MemoryImage white(462, 512, 3, [](int, int, int) { return (unsigned char)255; });
        TiledTexture texture(white, TextureOptions{true, border});

        // Texels 240..272 in both directions: across both seams.
        const std::vector<unsigned char> shown = drawnRegion(texture, 240, 240, 32, 4);

        int darkest = 255;
        for (unsigned char v : shown) darkest = std::min(darkest, int(v));
        EXPECT_GE(darkest, 250) << "border " << border;
    }
}
