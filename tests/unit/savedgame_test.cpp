// Saving and loading games as files of four-character move words, on real files.
#include "TestSupport.h"

#include "ai/HumanPlayer.h"

#include <random>

namespace {

// Six half-moves that bring the start position back (both chariots step out twice and
// return) and never trip the cycle rule: a game of any length.
const char* const ChariotCycle[] = {"A9A8", "I0I1", "A8A7", "I1I2", "A7A9", "I2I0"};

std::string chariotWords(int count, const char* separator) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string(ChariotCycle[i % 6]) + separator;
    return out;
}

// A move from a saved-game word such as the file holds ("B7E7").
MoveWord word(const char* w) {
    MoveWord move;
    if (!parseSavedGameWord(w, move)) ADD_FAILURE() << "not a saved-game word: " << w;
    return move;
}

std::vector<uint32_t> recordOf(const Board& b) {
    std::vector<uint32_t> out;
    for (int i = 0; i < b.historyCount; ++i) {
        out.push_back(b.history[i].move.word);
        out.push_back(b.history[i].capture.word);
    }
    return out;
}

class SavedGameTest : public ::testing::Test {
  protected:
    RecordingListener listener;
    Game game{&listener};
    ScratchDir scratch;

    void SetUp() override {
        listener.game = &game;
        game.players[Red] = game.players[Blue] = game.humanPlayer;
        game.updatePaused();
    }

    void play(const std::vector<const char*>& words) {
        for (const char* w : words) ASSERT_TRUE(game.makeMove(word(w))) << w;
    }

    // A reproducible game of legal moves with captures, up to `plies` half-moves.
    void playRandomGame(unsigned seed, int plies) {
        std::mt19937 random(seed);
        for (int ply = 0; ply < plies; ++ply) {
            std::vector<MoveWord> moves;
            for (Piece* p : game.pieces[game.sideToMove]) {
                if (!p->alive) continue;
                p->generateMoves();
                moves.insert(moves.end(), p->moves, p->moves + p->moveCount);
            }
            std::shuffle(moves.begin(), moves.end(), random);
            bool moved = false;
            for (MoveWord m : moves)
                if ((moved = game.makeMove(m))) break;
            if (!moved) return;
        }
    }

    // The position after the given moves from the start, as a snapshot.
    static PositionSnapshot positionAfter(const std::vector<uint32_t>& record) {
        Board b;
        b.extendedRepetitionCheck = false; // as while loading
        for (size_t i = 0; i < record.size(); i += 2) b.makeMove(MoveWord(record[i]));
        PositionSnapshot s;
        b.takeSnapshot(s);
        return s;
    }

    PositionSnapshot position() const {
        PositionSnapshot s;
        game.takeSnapshot(s);
        return s;
    }
};

} // namespace

TEST_F(SavedGameTest, SaveThenLoadGivesTheSameGame) {
    for (unsigned seed : {1u, 2u, 3u}) {
        game.newGame();
        playRandomGame(seed, 150);
        ASSERT_GT(game.historyCount, 20);
        const std::vector<uint32_t> record = recordOf(game);
        const PositionSnapshot before = position();
        const int side = game.sideToMove;

        const std::string path = scratch.path("game" + std::to_string(seed) + ".qdr");
        listener.messages.clear();
        ASSERT_TRUE(game.saveGame(path.c_str()));
        EXPECT_EQ(listener.messages.back(), "game saved in '" + path + "' successfully");
        EXPECT_STREQ(game.fileName, path.c_str());

        game.newGame();
        game.extendedRepetitionCheck = true;
        const int syncs = listener.syncCount;
        ASSERT_TRUE(game.loadGame(path.c_str()));
        EXPECT_EQ(listener.messages.back(), "game '" + path + "' loaded successfully");
        EXPECT_STREQ(game.fileName, path.c_str());
        EXPECT_EQ(recordOf(game), record);
        EXPECT_TRUE(position() == before);
        EXPECT_EQ(game.sideToMove, side);
        EXPECT_EQ(game.plyCount, game.historyCount);
        EXPECT_FALSE(game.extendedRepetitionCheck);
        EXPECT_EQ(game.redoCount, 0);
        EXPECT_GT(listener.syncCount, syncs);
    }
}

TEST_F(SavedGameTest, WritesTabAfterRedAndLineBreakAfterBlue) {
    const std::string path = scratch.path("three.qdr");
    ASSERT_TRUE(game.saveGame(path.c_str()));
    EXPECT_EQ(readFile(path), ""); // no moves, empty file

    play({"B7E7", "H0G2", "A6A5"});
    ASSERT_TRUE(game.saveGame(path.c_str()));
    EXPECT_EQ(readFile(path), "B7E7\tH0G2\nA6A5\t");

    // Moves taken back are not written; saving to the remembered path works.
    play({"I0I1"});
    game.back();
    game.back();
    ASSERT_TRUE(game.saveGame(game.fileName));
    EXPECT_EQ(readFile(path), "B7E7\tH0G2\n");
    EXPECT_STREQ(game.fileName, path.c_str());
    EXPECT_EQ(listener.messages.back(), "game saved in '" + path + "' successfully");
}

TEST_F(SavedGameTest, EmptyFileIsTheStartPosition) {
    play({"B7E7", "H0G2"});
    const std::string path = scratch.write("empty.qdr", "");
    ASSERT_TRUE(game.loadGame(path.c_str()));
    EXPECT_EQ(game.historyCount, 0);
    EXPECT_EQ(game.sideToMove, Red);
    EXPECT_TRUE(position() == positionAfter({}));
    EXPECT_EQ(listener.messages,
              std::vector<std::string>{"game '" + path + "' loaded successfully"});
}

TEST_F(SavedGameTest, LineEndsAndSpacingDoNotMatter) {
    const std::vector<const char*> moves = {"B7E7", "H0G2", "H9G7", "I0H0", "I9H9"};
    play(moves);
    const std::vector<uint32_t> expected = recordOf(game);
    const std::string layouts[] = {
        "B7E7\tH0G2\nH9G7\tI0H0\nI9H9\t",
        "B7E7\tH0G2\r\nH9G7\tI0H0\r\nI9H9\t",
        "B7E7 H0G2 H9G7 I0H0 I9H9",
        "\r\n  B7E7\t\t\tH0G2\n\n\nH9G7\vI0H0\fI9H9 \r\n\r\n",
        "B7E7XYZ H0G2;; H9G7\tI0H0\tI9H90000", // only the first four characters count
    };
    for (const std::string& text : layouts) {
        const std::string path = scratch.write("layout.qdr", text);
        listener.messages.clear();
        ASSERT_TRUE(game.loadGame(path.c_str())) << text;
        EXPECT_EQ(recordOf(game), expected) << text;
        EXPECT_EQ(listener.messages,
                  std::vector<std::string>{"game '" + path + "' loaded successfully"});
    }
}

TEST_F(SavedGameTest, BadWordsStopTheLoadAndKeepTheMovesBefore) {
    struct Case {
        std::string text;
        int applied;
    };
    const Case cases[] = {
        {"B7E7\tH0G2\nJ0A0\t", 2}, // a file letter past I
        {"b7e7", 0},               // lower case
        {"B7E7\th0g2\n", 1},
        {"B7E", 0},                            // too short
        {"B7E7\tH0G2\nA6", 2},                 // cut off at the end
        {"BAE7", 0},                           // a letter for a rank
        {"B7E:", 0},                           // past the digits
        {"@7E7", 0},                           // before the letters
        {"B7E7\tH0G2 \xff\xfe\x01\x02", 2},    // garbage
        {std::string("B7E7\t\0\0\0\0", 9), 1}, // zero bytes
        {std::string(1 << 20, 'Z'), 0},        // one huge word
        {"H0G2", 0},                           // Blue's piece on Red's move
        {"E5E4", 0},                           // nothing on the from-square
        {"A9B9", 0},                           // a chariot taking its own horse
        {"A9A0", 0},                           // a chariot jumping over pieces
        {"B9B5", 0},                           // a horse moving like a chariot
        {"B7E7\tH0G2\nE7E0\t", 2},             // the cannon cannot take the king over two screens
        {"E9E8\tE0E1\nE8D8\tE1F1\nD8C8\t", 4}, // the king stays in its palace
        {chariotWords(401, " "), 400},         // no more moves than the record can take
    };
    for (const Case& c : cases) {
        game.newGame();
        const std::string old = scratch.path("old.qdr");
        ASSERT_TRUE(game.saveGame(old.c_str()));
        listener.messages.clear();
        const std::string path = scratch.write("bad.qdr", c.text);
        EXPECT_FALSE(game.loadGame(path.c_str())) << c.text.substr(0, 40);
        EXPECT_EQ(listener.messages,
                  std::vector<std::string>{"Error in loading '" + path + "' record " +
                                           std::to_string(c.applied)})
            << c.text.substr(0, 40);
        EXPECT_EQ(game.historyCount, c.applied) << c.text.substr(0, 40);
        EXPECT_STREQ(game.fileName, "");
        EXPECT_TRUE(game.pieces[Red][0]->alive && game.pieces[Blue][0]->alive);
        EXPECT_TRUE(position() == positionAfter(recordOf(game))) << c.text.substr(0, 40);
    }
}

TEST_F(SavedGameTest, LongGamesLoadWholeUpToTheLimit) {
    // A game the program itself saved is never longer than 301 moves.
    for (int moves : {301, 400}) {
        game.newGame();
        game.extendedRepetitionCheck = false;
        for (int i = 0; i < moves; ++i) ASSERT_TRUE(game.makeMove(word(ChariotCycle[i % 6])));
        const std::string path = scratch.path("long.qdr");
        ASSERT_TRUE(game.saveGame(path.c_str()));
        ASSERT_TRUE(game.loadGame(path.c_str())) << moves;
        EXPECT_EQ(game.historyCount, moves);
    }
    // The same on one line of a megabyte and more.
    const std::string path =
        scratch.write("oneline.qdr", chariotWords(400, std::string(3000, ' ').c_str()));
    ASSERT_TRUE(game.loadGame(path.c_str()));
    EXPECT_EQ(game.historyCount, 400);
}

TEST_F(SavedGameTest, RefusedMovesAreSkippedSilently) {
    // The horses shuffle; the ninth half-move would start the third cycle and is refused,
    // so Red is still to move when the cannon's word comes.
    const std::string text = "H9G7\tH0G2\nG7H9\tG2H0\nH9G7\tH0G2\nG7H9\tG2H0\nH9G7\tB7E7\n";
    const std::string path = scratch.write("loop.qdr", text);
    ASSERT_TRUE(game.loadGame(path.c_str()));
    EXPECT_EQ(game.historyCount, 9);
    EXPECT_EQ(game.history[8].move, word("B7E7"));
    EXPECT_EQ(game.lastRefusal, 2);
    EXPECT_EQ(listener.messages,
              std::vector<std::string>{"game '" + path + "' loaded successfully"});
}

TEST_F(SavedGameTest, UnreadableFileChangesNothing) {
    play({"B7E7", "H0G2"});
    const std::string remembered = scratch.path("remembered.qdr");
    ASSERT_TRUE(game.saveGame(remembered.c_str()));
    listener.messages.clear();
    const int syncs = listener.syncCount;
    const std::vector<uint32_t> record = recordOf(game);
    std::filesystem::create_directory(scratch.path("folder.qdr"));
    for (const std::string& path : {scratch.path("missing.qdr"), scratch.path("folder.qdr")}) {
        EXPECT_FALSE(game.loadGame(path.c_str())) << path;
        EXPECT_EQ(recordOf(game), record);
        EXPECT_STREQ(game.fileName, remembered.c_str());
        EXPECT_TRUE(listener.messages.empty());
        EXPECT_EQ(listener.syncCount, syncs);
    }
}

TEST_F(SavedGameTest, FailedSaveSaysSoAndKeepsTheFileName) {
    play({"B7E7", "H0G2", "A6A5"});
    const std::string remembered = scratch.path("remembered.qdr");
    ASSERT_TRUE(game.saveGame(remembered.c_str()));
    // A folder that does not exist, a folder in place of the file, and a full disk.
    std::filesystem::create_directory(scratch.path("folder.qdr"));
    for (const std::string& path : {scratch.path("no/such/folder.qdr"), scratch.path("folder.qdr"),
                                    std::string("/dev/full")}) {
        listener.messages.clear();
        EXPECT_FALSE(game.saveGame(path.c_str())) << path;
        EXPECT_EQ(listener.messages, std::vector<std::string>{"Error in saving '" + path + "'"});
        EXPECT_STREQ(game.fileName, remembered.c_str());
    }
}

TEST_F(SavedGameTest, FailedSaveLeavesTheEarlierGameWhole) {
    const std::string path = scratch.path("kept.qdr");
    play({"B7E7", "H0G2", "A6A5"});
    ASSERT_TRUE(game.saveGame(path.c_str()));
    const std::string before = readFile(path);
    play({"A3A4", "H9G7", "I0I1", "I9H9", "I1F1"});
    // The disk "fills up" after 20 bytes: the longer game cannot be written.
    const bool ok = withFileSizeLimit(20, [&] { return game.saveGame(path.c_str()); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(listener.messages.back(), "Error in saving '" + path + "'");
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // Saving again once there is room replaces it.
    ASSERT_TRUE(game.saveGame(path.c_str()));
    EXPECT_EQ(readFile(path), "B7E7\tH0G2\nA6A5\tA3A4\nH9G7\tI0I1\nI9H9\tI1F1\n");
}

TEST_F(SavedGameTest, PathTooLongForTheFileNameIsNotRemembered) {
    play({"B7E7", "H0G2"});
    // Paths of 255 characters (kept) and 256 characters (not kept, never cut short).
    for (size_t length : {size_t(255), size_t(256)}) {
        const size_t nameLength = length - scratch.dir.size() - 1;
        const std::string path = scratch.path(std::string(nameLength - 4, 'n') + ".qdr");
        ASSERT_EQ(path.size(), length);
        const bool kept = length < Game::FileNameSize;

        ASSERT_TRUE(game.saveGame(scratch.path("short.qdr").c_str()));
        ASSERT_TRUE(game.saveGame(path.c_str()));
        EXPECT_EQ(listener.messages.back(), "game saved in '" + path + "' successfully");
        EXPECT_EQ(std::string(game.fileName), kept ? path : "");

        game.newGame();
        ASSERT_TRUE(game.loadGame(path.c_str()));
        EXPECT_EQ(game.historyCount, 2);
        EXPECT_EQ(listener.messages.back(), "game '" + path + "' loaded successfully");
        EXPECT_EQ(std::string(game.fileName), kept ? path : "");
    }
    // Reloading the remembered file by its own name works although newGame empties the name.
    const std::string path = scratch.path("again.qdr");
    ASSERT_TRUE(game.saveGame(path.c_str()));
    ASSERT_TRUE(game.loadGame(game.fileName));
    EXPECT_EQ(listener.messages.back(), "game '" + path + "' loaded successfully");
    EXPECT_EQ(std::string(game.fileName), path);
}
