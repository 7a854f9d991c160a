// Position evaluation: the bonus and penalty terms, the extra search depth, and the score
// of the side to move.
#include "TestSupport.h"

#include "ai/Evaluation.h"

namespace {

// What evaluateSide adds on top of the pieces' own values. It also checks that both
// reference coordinates hold the opposing king's file while the values are summed.
int termsOf(const Board& b, int side) {
    Evaluation e(b);
    e.countPieces();
    const int score = e.evaluateSide(side);
    const int kingFile = b.pieces[side ^ 1][0]->file;
    EXPECT_EQ(e.refKingFile, kingFile);
    EXPECT_EQ(e.refKingRank, kingFile);
    int material = 0;
    for (const Piece* p : b.pieces[side])
        if (p->alive) material += p->value(kingFile, kingFile);
    return score - material;
}

struct TermCase {
    const char* what;
    const char* fen;
    int redTerms;
    int blueTerms;
};

// Small positions, each worked out by hand from the list of terms. Move number 16 is ply 30,
// where the opening terms no longer count. Pieces get their indices by type in the order the
// FEN meets them, so Red's first chariot is the one nearer rank 0.
const TermCase TermCases[] = {
    // Start: only the soldiers on the horses' squares count (-4 each).
    {"start position", StartFen, -8, -8},
    {"start at ply 6: undeveloped chariots",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 4", -34, -34},
    {"start at ply 30: opening terms off",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 16", 0, 0},
    // Red: horse with a chariot behind it -8, no central soldier -10, lone defender +10 for
    // the king on file 4. Blue: no central soldier, fewer attackers: stop.
    {"horse with a chariot behind", "4k4/4a4/9/9/9/9/9/2N6/2R6/4K4 w - - 0 1", -8, -10},
    {"horse with a cannon behind", "4k4/4a4/9/9/9/9/9/2N6/2C6/4K4 w - - 0 1", 8, -10},
    {"horse with a piece behind at ply 30", "4k4/4a4/9/9/9/9/9/2N6/2R6/4K4 w - - 0 16", 0, -10},
    {"king off its square in the opening", "4k4/4a4/9/9/9/9/9/9/4K4/9 w - - 0 1", -20 - 10 + 10 + 5,
     -10 + 10},
    {"blocked horse squares lie in the own half", "4k4/4a4/9/9/9/9/2p3P2/9/9/4K4 w - - 0 1",
     -8 - 10 + 10, -10 + 10},
    // Chariot in the opposing half with a piece right in front of it.
    {"red chariot on rank 4 blocked", "4k4/4a4/9/p8/R8/9/9/9/9/4K4 w - - 0 16", -12, -10},
    {"red chariot on rank 4 free", "4k4/4a4/9/9/R8/9/9/9/9/4K4 w - - 0 16", 0, -10},
    {"blue chariot on rank 5 blocked", "4k4/4a4/9/9/9/r8/P8/9/9/4K4 w - - 0 16", -10, -12},
    {"chariot on the last rank has nothing ahead", "R3k4/4a4/9/9/9/9/9/9/9/4K4 w - - 0 16", 0, -10},
    // Both chariots in the centre files +25, the first one advanced +17.
    {"both chariots central, first advanced", "4k4/4a4/9/9/3R1R3/9/9/9/9/4K4 w - - 0 16", 42, -10},
    {"both chariots central, first at home", "4k4/4a4/9/3r5/9/5r3/9/9/9/3K5 w - - 0 16", -10, 25},
    {"horses across the river", "4k4/4a4/9/9/1N5N1/9/9/9/9/4K4 w - - 0 16", 20, -10},
    // Lone defender: king on file 4, free squares ahead of a raised king, linked elephants.
    {"raised king with free file", "4k4/4a4/9/9/9/9/9/4K4/9/9 w - - 0 16", 10, 0},
    {"raised king, second square taken", "4k4/4a4/9/9/9/4p4/9/4K4/9/9 w - - 0 16", 5, 0},
    {"linked elephants", "4k4/4a4/9/9/9/9/9/B8/9/2B1K4 w - - 0 16", 7, 0},
    // Fewer attackers than the opponent: nothing from the lone-defender terms on. With one
    // horse less for Blue, Red's chariot on its own back rank matches both elephants' ranks.
    {"fewer attackers stops early", "2b1k1b2/9/2n3n2/9/9/9/9/9/9/R2K5 w - - 0 16", -10, -10},
    {"elephants without advisors, chariot level with them",
     "2b1k1b2/9/2n6/9/9/9/9/9/9/R2K5 w - - 0 16", 5, -10},
    {"elephants without advisors, chariot on the last rank",
     "R1b1k1b2/9/2n6/9/9/9/9/9/9/3K5 w - - 0 16", -10 + 5, -10},
    // One advisor: the second chariot on the last rank +9 (the first one earns nothing
    // there), a chariot on file 7 +5, both chariots with the first advanced +17.
    {"one advisor, first chariot on the last rank", "2bak1b1R/9/9/9/9/9/9/9/9/3K5 w - - 0 16", -10,
     -10},
    {"one advisor, both chariots on the last rank", "2bak1bRR/9/9/9/9/9/9/9/9/3K5 w - - 0 16",
     -10 + 17 + 9 + 5, -10},
    {"one advisor, chariot on rank 8 below an elephant", "2bak1b2/9/9/9/9/9/9/9/2R6/3K5 w - - 0 16",
     0, -10},
    {"one advisor, chariot on file 1 and an elephant on the edge",
     "3ak1b2/9/b8/9/9/1R7/9/9/9/3K5 w - - 0 16", -10 + 5 + 9, -10},
};

} // namespace

TEST(EvaluationTest, TermsOnSmallPositions) {
    Board b;
    for (const TermCase& c : TermCases) {
        SCOPED_TRACE(c.what);
        setFen(b, c.fen);
        EXPECT_EQ(termsOf(b, Red), c.redTerms);
        EXPECT_EQ(termsOf(b, Blue), c.blueTerms);
    }
}

TEST(EvaluationTest, CountsPiecesAndAttackers) {
    Board b;
    setFen(b, "2bak1b2/9/2n6/9/2p3p2/9/4P4/4C4/4A4/R2K5 w - - 0 16");
    Evaluation e(b);
    e.countPieces();
    const int red[7] = {1, 1, 0, 0, 1, 1, 1};
    const int blue[7] = {1, 1, 2, 1, 0, 0, 2};
    for (int type = 0; type < 7; ++type) {
        EXPECT_EQ(e.pieceCounts[Red][type], red[type]) << "type " << type;
        EXPECT_EQ(e.pieceCounts[Blue][type], blue[type]) << "type " << type;
    }
    EXPECT_EQ(e.attackerCounts[Red], 2);
    EXPECT_EQ(e.attackerCounts[Blue], 1);
}

TEST(EvaluationTest, ExtraDepthFollowsTheAttackersLeft) {
    // Take horses, chariots and cannons off the start position one by one, alternating sides.
    const int attackerIndices[6] = {5, 6, 7, 8, 9, 10};
    const int expected[13] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3}; // by attackers removed
    Board b;
    Evaluation e(b);
    for (int removed = 0; removed <= 12; ++removed) {
        if (removed > 0) {
            Piece* p = b.pieces[(removed - 1) % 2][attackerIndices[(removed - 1) / 2]];
            p->alive = false;
            b.rebuildGrid();
        }
        EXPECT_EQ(e.extraSearchDepth(), expected[removed]) << removed << " removed";
        EXPECT_EQ(e.attackerCounts[Red] + e.attackerCounts[Blue], 12 - removed);
    }
}

TEST(EvaluationTest, ScoreIsForTheSideToMove) {
    Board b;
    setFen(b, "1nb1ka3/4a4/1C2b4/p3pR2p/6pn1/2P1r4/P5P1P/R3BK2N/3rA4/1NcA5 w - - 0 22");
    Evaluation e(b);
    e.countPieces();
    const int red = e.evaluateSide(Red), blue = e.evaluateSide(Blue);
    ASSERT_NE(red, blue);
    EXPECT_EQ(e.evaluate(), red - blue);
    // Blue is scored first, so Red's measure of the Blue king is what remains.
    EXPECT_EQ(e.refKingFile, b.pieces[Blue][0]->file);
    b.sideToMove = Blue;
    EXPECT_EQ(e.evaluate(), blue - red);
}
