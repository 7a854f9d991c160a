// Board, pieces and movement rules.
#include "TestSupport.h"

#include <set>
#include <utility>

namespace {

std::vector<std::pair<int, int>> targets(Piece* p) {
    p->generateMoves();
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < p->moveCount; ++i) {
        EXPECT_EQ(p->moves[i].fromFile(), p->file);
        EXPECT_EQ(p->moves[i].fromRank(), p->rank);
        out.emplace_back(p->moves[i].toFile(), p->moves[i].toRank());
    }
    return out;
}

std::vector<std::pair<int, int>> captureTargets(Piece* p) {
    p->generateCaptures();
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < p->moveCount; ++i)
        out.emplace_back(p->moves[i].toFile(), p->moves[i].toRank());
    return out;
}

using Squares = std::vector<std::pair<int, int>>;

} // namespace

TEST(BoardTest, StartPosition) {
    Board b;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_NE(b.pieceAt(4, 9), nullptr);
        EXPECT_EQ(b.pieceAt(4, 9), b.pieces[Red][0]);
        EXPECT_EQ(b.pieceAt(4, 9)->type, PieceType::King);
        EXPECT_EQ(b.pieceAt(4, 0), b.pieces[Blue][0]);
        EXPECT_EQ(b.pieceAt(1, 7)->type, PieceType::Cannon);
        EXPECT_EQ(b.pieceAt(1, 7)->index, 9);
        EXPECT_EQ(b.pieceAt(1, 7)->side, Red);
        int occupied = 0;
        for (int f = 0; f < 9; ++f) {
            EXPECT_EQ(b.pieceAt(f, 4), nullptr);
            EXPECT_EQ(b.pieceAt(f, 5), nullptr);
            for (int r = 0; r < 10; ++r) occupied += b.pieceAt(f, r) != nullptr;
        }
        EXPECT_EQ(occupied, 32);
        EXPECT_EQ(b.sideToMove, Red);
        EXPECT_EQ(b.historyCount, 0);
        EXPECT_TRUE(b.extendedRepetitionCheck);
        // Soldiers by index stand on files 0, 2, 4, 6, 8.
        for (int i = 11; i < 16; ++i) EXPECT_EQ(b.pieces[Blue][i]->file, (i - 11) * 2);
        // Play something, then reset must give the same again.
        ASSERT_TRUE(b.makeMove(mv("b2b9"))); // cannon takes horse
        ASSERT_TRUE(b.makeMove(mv("a9a8")));
        b.reset();
    }
}

TEST(BoardTest, SnapshotLayout) {
    Board b;
    PositionSnapshot s;
    b.takeSnapshot(s);
    EXPECT_EQ(s.bytes[49], 0);      // Red king's type
    EXPECT_EQ(s.bytes[90 + 49], 0); // ... and side
    EXPECT_EQ(s.bytes[40], 0);      // Blue king
    EXPECT_EQ(s.bytes[90 + 40], 1);
    EXPECT_EQ(s.bytes[0], PieceType::Chariot); // file 0, rank 0
    EXPECT_EQ(s.bytes[squareIndex(4, 4)], 0xFF);
    EXPECT_EQ(s.bytes[90 + squareIndex(4, 4)], 0xFF);
    for (int i = 180; i < 188; ++i) EXPECT_EQ(s.bytes[i], 0);
    EXPECT_TRUE(s == b.image); // the incrementally kept image agrees
}

TEST(BoardTest, MoveWordFields) {
    MoveWord m(1, 7, 4, 7);
    EXPECT_EQ(m.fromFile(), 1);
    EXPECT_EQ(m.fromRank(), 7);
    EXPECT_EQ(m.toFile(), 4);
    EXPECT_EQ(m.toRank(), 7);
    EXPECT_EQ(m.word, 0x7471u);
    EXPECT_EQ(m.word >> 16, 0u);
    EXPECT_EQ(relativeRank(Red, 9), 9);
    EXPECT_EQ(relativeRank(Blue, 0), 9);
}

TEST(MoveTextTest, BothNotationsSpellTheSameMove) {
    const struct {
        MoveWord move;
        const char* saved;
        const char* engine;
    } cases[] = {
        {MoveWord(1, 7, 4, 7), "B7E7", "b2e2"}, // Red's cannon to the centre
        {MoveWord(7, 0, 6, 2), "H0G2", "h9g7"}, // Blue's horse
        {MoveWord(0, 9, 8, 0), "A9I0", "a0i9"}, // corner to corner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(savedGameWord(c.move), c.saved);
        EXPECT_EQ(engineMoveText(c.move), c.engine);
        MoveWord saved, engine;
        EXPECT_TRUE(parseSavedGameWord(c.saved, saved));
        EXPECT_TRUE(parseEngineMove(c.engine, engine));
        EXPECT_EQ(saved, c.move) << c.saved;
        EXPECT_EQ(engine, c.move) << c.engine;
    }
    // Each reader takes exactly four characters of its own kind; a refused text leaves the
    // move as it was.
    const MoveWord before(2, 2, 2, 3);
    for (const char* text : {"", "B7E", "B7E7X", "J0A0", "A0J0", "B7e7", "b2e2", "B/E7", "B7E:"}) {
        MoveWord move = before;
        EXPECT_FALSE(parseSavedGameWord(text, move)) << text;
        EXPECT_EQ(move, before) << text;
    }
    for (const char* text : {"", "b2e", "b2e2x", "j0a0", "a0j0", "B2E2", "b2E2", "b/e2", "b2e:"}) {
        MoveWord move = before;
        EXPECT_FALSE(parseEngineMove(text, move)) << text;
        EXPECT_EQ(move, before) << text;
    }
}

TEST(BoardTest, CaptureAndTakeBackRestoresPiece) {
    Board b;
    Piece* blueHorse = b.pieceAt(1, 0);
    ASSERT_TRUE(b.makeMove(mv("b2b9")));
    EXPECT_FALSE(blueHorse->alive);
    EXPECT_EQ(b.history[0].capture.capturedSide(), Blue);
    EXPECT_EQ(b.history[0].capture.capturedIndex(), 5);
    b.rebuildGrid();
    EXPECT_NE(b.pieceAt(1, 0), blueHorse); // a dead piece is never placed
    b.unmakeMove();
    EXPECT_TRUE(blueHorse->alive);
    EXPECT_EQ(b.pieceAt(1, 0), blueHorse);
    EXPECT_EQ(b.pieceAt(1, 7)->type, PieceType::Cannon);
    EXPECT_EQ(b.history[0].move, mv("b2b9")); // the entry stays for replay
    EXPECT_EQ(b.historyCount, 0);
}

// ---- Movement rules ------------------------------------------------------------------------

TEST(MovementTest, StartPositionGeneration) {
    Board b;
    EXPECT_EQ(targets(b.pieceAt(1, 9)), (Squares{{0, 7}, {2, 7}}));
    // Cannon on (1, 7): the file ray towards rank 0 gives 6, 5, 4, 3, then the capture on 0.
    Piece* cannon = b.pieceAt(1, 7);
    Squares up;
    for (auto t : targets(cannon))
        if (t.first == 1 && t.second < 7) up.push_back(t);
    EXPECT_EQ(up, (Squares{{1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 0}}));
    EXPECT_TRUE(cannon->canMoveTo(1, 0));
    EXPECT_FALSE(cannon->canMoveTo(1, 2));
    EXPECT_FALSE(cannon->canMoveTo(1, 1));
    EXPECT_EQ(captureTargets(cannon), (Squares{{1, 0}}));
    // Chariot whose rays meet only its own pieces first.
    EXPECT_TRUE(captureTargets(b.pieceAt(0, 9)).empty());
}

struct RuleCase {
    const char* name;
    const char* fen;
    int file, rank;
    Squares expected; // generated targets in order
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class MovementTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MovementTable, GeneratesInOrder) {
    const RuleCase& c = GetParam();
    Board b;
    setFen(b, c.fen);
    Piece* p = b.pieceAt(c.file, c.rank);
    ASSERT_NE(p, nullptr);
    Squares got = targets(p);
    EXPECT_EQ(got, c.expected);
    // canMoveTo agrees with the generator on every square.
    std::set<std::pair<int, int>> want(c.expected.begin(), c.expected.end());
    for (int f = -1; f <= 9; ++f)
        for (int r = -1; r <= 10; ++r)
            EXPECT_EQ(p->canMoveTo(f, r), want.count({f, r}) == 1) << f << "," << r;
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, MovementTable,
    ::testing::Values(
        RuleCase{"HorseOpen",
                 "3k5/9/9/9/9/4N4/9/9/9/5K3 w",
                 4,
                 5,
                 {{2, 4}, {3, 3}, {5, 3}, {6, 4}, {6, 6}, {5, 7}, {3, 7}, {2, 6}}},
        RuleCase{"HorseLegAheadTaken", "4k4/9/9/9/9/9/9/9/1P7/1N2K4 w", 1, 9, {{3, 8}}},
        RuleCase{"HorseStartWithPieceAhead",
                 "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/2P1P1P1P/1C5C1/1P7/RNBAKABNR w",
                 1,
                 9,
                 {}},
        RuleCase{"ElephantNotAcrossRiver", "4k4/9/9/9/9/2B6/9/9/9/4K4 w", 2, 5, {{4, 7}, {0, 7}}},
        RuleCase{"ElephantBlockedEye", "4k4/9/9/9/9/9/9/9/3P5/2B1K4 w", 2, 9, {{0, 7}}},
        RuleCase{"SoldierOwnHalf", "4k4/9/9/9/9/9/4P4/9/9/3K5 w", 4, 6, {{4, 5}}},
        RuleCase{
            "SoldierAcrossRiver", "4k4/9/9/9/4P4/9/9/9/9/3K5 w", 4, 4, {{3, 4}, {4, 3}, {5, 4}}},
        RuleCase{
            "BlueSoldierAcross", "3k5/9/9/9/9/4p4/9/9/9/4K4 w", 4, 5, {{3, 5}, {4, 6}, {5, 5}}},
        RuleCase{"SoldierOnLastRank", "3k5/9/9/9/9/9/9/9/9/p3K4 w", 0, 9, {{1, 9}}},
        RuleCase{"KingInPalaceCorner", "4k4/9/9/9/9/9/9/9/9/3K5 w", 3, 9, {{3, 8}, {4, 9}}},
        RuleCase{"AdvisorCentre", "4k4/9/9/9/9/9/9/9/4A4/3K5 w", 4, 8, {{3, 7}, {5, 7}, {5, 9}}},
        RuleCase{
            "ChariotRays", "4k4/9/9/9/9/9/9/p8/9/R2K5 w", 0, 9, {{1, 9}, {2, 9}, {0, 8}, {0, 7}}},
        RuleCase{"CannonJumpsScreen",
                 "4k4/9/9/9/9/9/9/p8/P8/C3K4 w",
                 0,
                 9,
                 {{1, 9}, {2, 9}, {3, 9}, {0, 7}}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(MovementTest, ElephantNeverStraightAndSoldierNeverBack) {
    Board b;
    Piece* elephant = b.pieceAt(2, 9);
    EXPECT_FALSE(elephant->canMoveTo(2, 7));
    EXPECT_FALSE(elephant->canMoveTo(4, 9));
    Piece* soldier = b.pieceAt(4, 6);
    EXPECT_FALSE(soldier->canMoveTo(4, 7));
    EXPECT_FALSE(soldier->canMoveTo(3, 6));
}

TEST(ValueTest, KingAndChariot) {
    Board b;
    // Distances measured against (4, 4): the file of a king at home, twice.
    // Start position: the king's one free palace neighbour is (4, 8).
    EXPECT_EQ(b.pieces[Red][0]->value(4, 4), 800);
    EXPECT_EQ(b.pieceAt(0, 9)->value(4, 4), 536); // 520 + A[4] + B[|4 - 9|]
    setFen(b, "4k4/9/9/9/9/9/9/9/3PPP3/3PKP3 w");
    EXPECT_EQ(b.pieces[Red][0]->value(4, 4), 721); // boxed in by its own soldiers
}

TEST(ValueTest, OtherTypes) {
    Board b;
    EXPECT_EQ(b.pieceAt(3, 9)->value(4, 4), 60); // advisor
    EXPECT_EQ(b.pieceAt(2, 9)->value(4, 4), 60); // elephant
    // Horse on (1, 9): T[9][1] = 0, kf = 3, kr = 5.
    EXPECT_EQ(b.pieceAt(1, 9)->value(4, 4), 130 + 0 - 3 - 5 + 10);
    // Cannon on (1, 7): kf = 3, kr = 3.
    EXPECT_EQ(b.pieceAt(1, 7)->value(4, 4), 220 + 13 - 3);
    // Soldier on (4, 6): kf = 0, kr = 2, own half.
    EXPECT_EQ(b.pieceAt(4, 6)->value(4, 4), 25);
    b.plyCount = 50;
    EXPECT_EQ(b.pieceAt(4, 6)->value(4, 4), 50);
}

// The horse's and chariot's positional tables, copied from the rules, checked entry by entry:
// every square for both sides, with the reference file on each of the king's files.
namespace {

// Horse bonus by relative rank (0 = the opposing back rank) and file.
const int RuleHorseTable[10][9] = {
    {2, 2, 3, 3, 0, 3, 3, 2, 2},   {4, 3, 4, 4, 0, 4, 4, 3, 4}, {2, 4, 4, 4, 4, 4, 4, 4, 2},
    {2, 5, 4, 5, 2, 5, 4, 5, 2},   {2, 4, 3, 4, 5, 4, 3, 4, 2}, {3, 3, 5, 4, 4, 4, 5, 3, 3},
    {2, 2, 3, 4, 3, 4, 3, 2, 2},   {1, 3, 2, 3, 0, 3, 2, 3, 1}, {0, 2, 3, 2, 0, 2, 3, 2, 0},
    {-1, 0, 2, 0, 0, 0, 2, 0, -1},
};
// Chariot bonus by file distance (0..5) and by rank distance (0..7) to the reference square.
const int RuleChariotFileBonus[6] = {18, 18, 14, 11, 9, -1};
const int RuleChariotRankBonus[8] = {15, 15, 14, 14, 10, 7, 2, -1};

} // namespace

TEST(ValueTest, HorseTableOnEverySquare) {
    Board b;
    for (int side = Red; side <= Blue; ++side) {
        // The value reads only the horse's own square and the reference square, so the horse
        // is simply set on each square in turn.
        Piece* horse = b.pieces[side][5];
        for (int ref = 3; ref <= 5; ++ref) {
            for (int file = 0; file < 9; ++file)
                for (int rank = 0; rank < 10; ++rank) {
                    horse->file = file;
                    horse->rank = rank;
                    const int rel = side == Red ? rank : 9 - rank;
                    const int kf = std::abs(ref - file), kr = std::abs(ref - rank);
                    const int expected = 130 + 3 * RuleHorseTable[rel][file] - kf - kr + 10 -
                                         (kf + kr == 1 ? 10 : 0);
                    EXPECT_EQ(horse->value(ref, ref), expected)
                        << "side " << side << " ref " << ref << " at " << file << "," << rank;
                }
        }
    }
}

TEST(ValueTest, ChariotTablesOnEveryDistance) {
    Board b;
    Piece* chariot = b.pieces[Red][7];
    std::set<std::pair<int, int>> seen; // (file distance, rank distance) pairs covered
    for (int ref = 0; ref <= 8; ++ref) {
        for (int file = 0; file < 9; ++file)
            for (int rank = 0; rank < 10; ++rank) {
                const int kf = std::abs(ref - file), kr = std::abs(ref - rank);
                if (kf > 5 || kr > 7) continue; // past the tables: never met in a game
                chariot->file = file;
                chariot->rank = rank;
                seen.insert({kf, kr});
                EXPECT_EQ(chariot->value(ref, ref),
                          520 + RuleChariotFileBonus[kf] + RuleChariotRankBonus[kr])
                    << "ref " << ref << " at " << file << "," << rank;
            }
    }
    EXPECT_EQ(seen.size(), 6u * 8u);
}

TEST(ValueTest, CannonAndSoldierTerms) {
    struct Case {
        const char* what;
        const char* fen; // the opposing king gives the reference file
        int file, rank;
        int expected;
    };
    const Case cases[] = {
        // Cannon: 233 - min(kf, kr), +5 on the king's file or rank, -40 within one of them.
        {"cannon far from the king", "4k4/9/2C6/9/9/9/9/9/9/3K5 w", 2, 2, 233 - 2},
        {"cannon one file off", "4k4/9/9/9/9/9/9/3C5/9/3K5 w", 3, 7, 233 - 1 - 40},
        {"cannon on the king's file", "4k4/9/9/9/4C4/9/9/9/9/3K5 w", 4, 4, 233 - 0 + 5 - 40},
        {"cannon one rank off", "4k4/9/9/9/9/7C1/9/9/9/3K5 w", 7, 5, 233 - 1 - 40},
        {"cannon two files off", "4k4/9/9/9/9/9/9/9/6C2/3K5 w", 6, 8, 233 - 2},
        // Soldier: 27 - kf - kr, +16 across the river, +4 on the third rank from the far
        // end, +7 beside the king's file when its rank and the king's add up to 8.
        {"soldier at home", "4k4/9/9/9/9/9/4P4/9/9/3K5 w", 4, 6, 27 - 0 - 2},
        {"soldier across the river", "4k4/9/9/9/4P4/9/9/9/9/3K5 w", 4, 4, 27 - 0 - 0 + 16},
        {"soldier on the third rank", "4k4/9/3P5/9/9/9/9/9/9/3K5 w", 3, 2, 27 - 1 - 2 + 16 + 4},
        {"soldier beside the king's file", "9/9/4k4/9/9/9/3P5/9/9/3K5 w", 3, 6, 27 - 1 - 2 + 7},
        {"blue soldier across the river", "4k4/9/9/9/9/4p4/9/9/9/4K4 w", 4, 5, 27 - 0 - 1 + 16},
    };
    Board b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFen(b, c.fen);
        const Piece* p = b.pieceAt(c.file, c.rank);
        ASSERT_NE(p, nullptr);
        const int ref = b.pieces[p->side ^ 1][0]->file;
        EXPECT_EQ(p->value(ref, ref), c.expected);
    }
}
