// The opening book that the build makes from data/openings.txt, read back by the game's own
// book: every variation of the source can be followed move by move through look-ups.
#include "TestSupport.h"

#include "ai/OpeningBook.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const char* const SourcePath = QUENDAR_SOURCE_DIR "/data/openings.txt";
const char* const BookPath = QUENDAR_BINARY_DIR "/run/books.dat";

struct Variation {
    int line;
    std::vector<MoveWord> moves;
};

// The move words of every variation: the text before '#', with '+' lines continuing the
// variation above.
std::vector<Variation> readVariations(const char* path) {
    std::vector<Variation> out;
    std::ifstream in(path);
    int number = 0;
    bool open = false;
    for (std::string text; std::getline(in, text);) {
        ++number;
        std::istringstream words(text.substr(0, text.find('#')));
        std::string w;
        if (!(words >> w)) {
            open = false;
            continue;
        }
        if (w == "+") {
            EXPECT_TRUE(open) << path << ":" << number;
            if (!(words >> w)) continue;
        } else {
            out.push_back({number, {}});
        }
        open = true;
        do {
            EXPECT_EQ(w.size(), 4u) << path << ":" << number << ": " << w;
            MoveWord move;
            EXPECT_TRUE(parseSavedGameWord(w, move)) << path << ":" << number << ": " << w;
            out.back().moves.push_back(move);
        } while (words >> w);
    }
    return out;
}

long fileSize(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The moves the book holds for the position on the board, turned back to the board's
// orientation (the book keeps every position with Red to move).
std::set<uint32_t> storedMoves(const OpeningBook& book, const Board& board) {
    PositionSnapshot s;
    board.takeSnapshot(s);
    if (board.sideToMove == Blue) OpeningBook::flipRanksAndSides(s.bytes);
    std::set<uint32_t> moves;
    for (int i = 0; i < book.capacity; ++i) {
        const BookEntry& e = book.entries[i];
        if (!e.used || std::memcmp(e.image, s.bytes, PositionSnapshot::ImageSize) != 0) continue;
        const MoveWord m(uint32_t(e.move[0] | e.move[1] << 8 | e.move[2] << 16 | e.move[3] << 24));
        if (board.sideToMove == Red)
            moves.insert(m.word);
        else
            moves.insert(MoveWord(m.fromFile(), 9 - m.fromRank(), m.toFile(), 9 - m.toRank()).word);
    }
    return moves;
}

} // namespace

TEST(ShippedBook, EveryVariationCanBeFollowedThroughTheBook) {
    const long size = fileSize(BookPath);
    ASSERT_GT(size, 0) << BookPath << " is missing: the build makes it with quendar-bookgen";
    ASSERT_EQ(size % long(sizeof(BookEntry)), 0);

    RecordingListener listener;
    Game game(&listener);
    listener.game = &game;
    OpeningBook& book = *game.book;
    ASSERT_TRUE(book.readBook(BookPath));
    int used = 0;
    for (int i = 0; i < book.capacity; ++i) used += book.entries[i].used;
    EXPECT_EQ(used, size / long(sizeof(BookEntry))) << "every record has a slot";

    const std::vector<Variation> variations = readVariations(SourcePath);
    ASSERT_FALSE(variations.empty());
    for (const Variation& v : variations) {
        game.newGame();
        for (size_t i = 0; i < v.moves.size(); ++i) {
            const MoveWord played = v.moves[i];
            SCOPED_TRACE(std::string("openings.txt:") + std::to_string(v.line) + " move " +
                         std::to_string(i + 1));
            EXPECT_EQ(storedMoves(book, game).count(played.word), 1u);

            // A look-up hands over a move that the rules accept here.
            MoveWord chosen;
            ::testing::internal::CaptureStdout(); // the "Total book moves" line
            const bool found = book.findMove(game, chosen);
            std::fflush(stdout);
            ::testing::internal::GetCapturedStdout();
            ASSERT_TRUE(found);
            const Piece* p = game.pieceAt(chosen.fromFile(), chosen.fromRank());
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->side, game.sideToMove);
            EXPECT_TRUE(p->canMoveTo(chosen.toFile(), chosen.toRank()));
            ASSERT_TRUE(game.makeMove(chosen));
            game.unmakeMove();

            ASSERT_TRUE(game.makeMove(played));
        }
    }
}
