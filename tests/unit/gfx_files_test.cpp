// The pictures under data/gfx: headers the game's TGA reader accepts, and a board picture
// whose lines sit where the board model puts the squares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0, bytesPerPixel = 0;
    std::vector<uint8_t> pixels; // bottom row first, B G R (A)

    // Pixel (x, y) counted from the bottom-left corner.
    const uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * bytesPerPixel];
    }
    int red(int x, int y) const { return at(x, y)[2]; }
    int green(int x, int y) const { return at(x, y)[1]; }
    int blue(int x, int y) const { return at(x, y)[0]; }
    int alpha(int x, int y) const { return bytesPerPixel == 4 ? at(x, y)[3] : 255; }
    int luma(int x, int y) const {
        return (299 * red(x, y) + 587 * green(x, y) + 114 * blue(x, y)) / 1000;
    }
};

std::string gfxPath(const std::string& name) {
    return std::string(QUENDAR_SOURCE_DIR) + "/data/gfx/" + name;
}

// Reads a picture the way the game expects to find it, failing the test on anything else:
// uncompressed truecolour, no image ID, no colour map, 24 or 32 bits, stored bottom-up,
// and exactly as many pixel bytes as the header promises.
Picture readPicture(const std::string& name) {
    Picture pic;
    std::ifstream in(gfxPath(name), std::ios::binary);
    EXPECT_TRUE(in) << name << " is missing";
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (data.size() < 18) {
        ADD_FAILURE() << name << " is shorter than a TGA header";
        return pic;
    }
    EXPECT_EQ(data[0], 0) << name << ": image ID";
    EXPECT_EQ(data[1], 0) << name << ": colour map";
    EXPECT_EQ(data[2], 2) << name << ": image type";
    const int depth = data[16];
    EXPECT_TRUE(depth == 24 || depth == 32) << name << ": depth " << depth;
    EXPECT_EQ(data[17] & 0x20, 0) << name << " is stored top-down";
    pic.width = data[12] | data[13] << 8;
    pic.height = data[14] | data[15] << 8;
    pic.bytesPerPixel = depth / 8;
    const size_t size = static_cast<size_t>(pic.width) * pic.height * pic.bytesPerPixel;
    EXPECT_EQ(data.size(), 18 + size) << name;
    if (data.size() < 18 + size || pic.bytesPerPixel < 3) return Picture{};
    pic.pixels.assign(data.begin() + 18, data.begin() + 18 + static_cast<long>(size));
    return pic;
}

constexpr double Pi = 3.14159265358979;

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Board units of the grid: files at x = 31 + 50 * file, rank r on grid row 9 - r.
int fileX(int file) {
    return 31 + 50 * file;
}
int rankY(int rank) {
    return 31 + 50 * (9 - rank);
}

// Lines are printed in dark ink on light wood.
constexpr int Ink = 80;
constexpr int Wood = 110;

class BoardPicture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { board = new Picture(readPicture("board.TGA")); }
    static void TearDownTestSuite() { delete board; }
    static Picture* board;

    // A line at board unit c covers the two pixels on either side of c.
    static void expectVerticalLine(int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            ASSERT_LT(board->luma(x - 1, y), Ink) << "x " << x << " y " << y;
            ASSERT_LT(board->luma(x, y), Ink) << "x " << x << " y " << y;
        }
    }
    static void expectHorizontalLine(int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x) {
            ASSERT_LT(board->luma(x, y - 1), Ink) << "x " << x << " y " << y;
            ASSERT_LT(board->luma(x, y), Ink) << "x " << x << " y " << y;
        }
    }
};
Picture* BoardPicture::board = nullptr;

TEST_F(BoardPicture, CoversTheBoardAtOnePixelPerBoardUnit) {
    EXPECT_EQ(board->width, 462);
    EXPECT_EQ(board->height, 512);
}

TEST_F(BoardPicture, GridLinesLieOnTheBoardUnits) {
    ASSERT_EQ(board->width, 462);
    for (int j = 0; j < 10; ++j) expectHorizontalLine(31 + 50 * j, 31, 431);
    // The outer files run through the river, the inner ones stop at its banks.
    for (int file : {0, 8}) expectVerticalLine(fileX(file), 31, 481);
    for (int file = 1; file < 8; ++file) {
        expectVerticalLine(fileX(file), rankY(9), rankY(5));
        expectVerticalLine(fileX(file), rankY(4), rankY(0));
    }
    // Just beside each line the wood shows again (away from the marks and the river).
    for (int file = 0; file < 9; ++file) {
        EXPECT_GT(board->luma(fileX(file) + 3, rankY(8) + 25), Wood) << "file " << file;
        EXPECT_GT(board->luma(fileX(file) - 4, rankY(8) + 25), Wood) << "file " << file;
    }
    for (int j = 0; j < 10; ++j) {
        EXPECT_GT(board->luma(fileX(0) + 25, 31 + 50 * j + 3), Wood) << "row " << j;
        EXPECT_GT(board->luma(fileX(0) + 25, 31 + 50 * j - 4), Wood) << "row " << j;
    }
}

TEST_F(BoardPicture, RiverIsOpenInsideAndPalacesAreCrossed) {
    ASSERT_EQ(board->width, 462);
    const int riverMid = (rankY(5) + rankY(4)) / 2;
    for (int file = 1; file < 8; ++file) {
        EXPECT_GT(board->luma(fileX(file), rankY(5) + 6), Wood) << "file " << file;
        EXPECT_GT(board->luma(fileX(file), rankY(4) - 6), Wood) << "file " << file;
    }
    EXPECT_GT(board->luma(fileX(4), riverMid), Wood);

    // Both diagonals of both palaces, sampled along their length; the squares beside the
    // palaces stay plain.
    for (int y0 : {rankY(9), rankY(2)}) {
        for (int t = 4; t <= 96; t += 4) {
            EXPECT_LT(board->luma(fileX(3) + t, y0 + t), Ink) << "palace at " << y0 << " t " << t;
            EXPECT_LT(board->luma(fileX(5) - t - 1, y0 + t), Ink)
                << "palace at " << y0 << " t " << t;
        }
        EXPECT_GT(board->luma(fileX(2) + 25, y0 + 25), Wood);
        EXPECT_GT(board->luma(fileX(5) + 25, y0 + 25), Wood);
    }
}

TEST_F(BoardPicture, PositionMarksAtTheCannonAndSoldierPoints) {
    ASSERT_EQ(board->width, 462);
    struct Point {
        int file, rank;
        bool marked;
    };
    const Point points[] = {
        {1, 2, true},  {7, 2, true},  {1, 7, true},  {7, 7, true},                // cannons
        {0, 3, true},  {2, 3, true},  {4, 3, true},  {6, 3, true},  {8, 3, true}, // soldiers
        {0, 6, true},  {2, 6, true},  {4, 6, true},  {6, 6, true},  {8, 6, true},
        {3, 3, false}, {1, 3, false}, {4, 2, false}, {2, 7, false}, {0, 2, false}};
    for (const Point& p : points) {
        const int x = fileX(p.file), y = rankY(p.rank);
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                // Half marks at the edge files: nothing beyond the board's outer lines.
                const bool offBoard = (p.file == 0 && sx < 0) || (p.file == 8 && sx > 0);
                const bool expected = p.marked && !offBoard;
                // A pixel in the bracket's arm along the file, a few units off the point.
                const int luma = board->luma(x + 5 * sx, y + 10 * sy);
                if (expected)
                    EXPECT_LT(luma, Ink) << p.file << "," << p.rank << " " << sx << sy;
                else
                    EXPECT_GT(luma, Wood) << p.file << "," << p.rank << " " << sx << sy;
            }
        }
    }
}

// The engravings fill the top face: a disc over the whole texture square, carrying the
// character in the side's colour inside a ring near the rim.
TEST(PieceEngravings, SquareDiscsInTheSideColourWithARing) {
    for (int side = 0; side < 2; ++side) {
        std::vector<std::vector<uint8_t>> seen;
        for (int type = 0; type < 7; ++type) {
            const std::string name =
                std::string(side == 0 ? "red" : "blue") + std::to_string(type) + ".TGA";
            SCOPED_TRACE(name);
            const Picture pic = readPicture(name);
            ASSERT_EQ(pic.width, pic.height);
            EXPECT_TRUE(isPowerOfTwo(pic.width) && pic.width >= 128) << pic.width;
            const double c = pic.width / 2.0, radius = pic.width / 2.0;

            int redInk = 0, blueInk = 0, holes = 0;
            for (int y = 0; y < pic.height; ++y) {
                for (int x = 0; x < pic.width; ++x) {
                    const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / radius;
                    if (d > 0.98) continue;
                    if (pic.alpha(x, y) != 255) ++holes;
                    const int r = pic.red(x, y), g = pic.green(x, y), b = pic.blue(x, y);
                    if (r > g + 80 && r > b + 80) ++redInk;
                    if (b > r + 50 && b > g + 30) ++blueInk;
                }
            }
            EXPECT_EQ(holes, 0);
            const int area = static_cast<int>(Pi * radius * radius);
            EXPECT_GT(side == 0 ? redInk : blueInk, area / 25);
            EXPECT_EQ(side == 0 ? blueInk : redInk, 0);

            // Every ray from the centre meets ink between 70 % and 95 % of the radius.
            for (int a = 0; a < 360; a += 5) {
                bool ink = false;
                for (double d = 0.70; d <= 0.95 && !ink; d += 0.005) {
                    const int x = static_cast<int>(c + d * radius * std::cos(a * Pi / 180));
                    const int y = static_cast<int>(c + d * radius * std::sin(a * Pi / 180));
                    ink = side == 0 ? pic.red(x, y) > pic.green(x, y) + 80
                                    : pic.blue(x, y) > pic.red(x, y) + 50;
                }
                EXPECT_TRUE(ink) << "no ring at " << a << " degrees";
            }
            for (const auto& other : seen) EXPECT_NE(other, pic.pixels) << "a repeated picture";
            seen.push_back(pic.pixels);
        }
    }
}

TEST(PieceWall, PowerOfTwoSides) {
    const Picture wall = readPicture("piecetex.TGA");
    EXPECT_TRUE(isPowerOfTwo(wall.width) && wall.width >= 64) << wall.width;
    EXPECT_TRUE(isPowerOfTwo(wall.height) && wall.height >= 64) << wall.height;
}

} // namespace
