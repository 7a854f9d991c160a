// Position evaluation: material and the pieces' own positional values, plus a fixed list of
// bonus and penalty terms for development, activity, king safety and a few endgame patterns.
// Everything is integer arithmetic on the live board; nothing is cached between calls.
//
// Ranks below are relative to the side being scored: 9 is its own back rank, 5 its own river
// bank, 0 the opposing back rank; "ahead" is towards rank 0. Pieces are named by their index
// within their side: 0 king, 3 and 4 elephants, 5 and 6 horses, 7 and 8 chariots, 13 the
// central soldier.
#include "ai/Evaluation.h"

#include "rules/Board.h"

#include <initializer_list>

namespace {

// ---- Weights, in the order the terms are added ----------------------------------------------

// Opening, while fewer than OpeningPlies half-moves have been made.
constexpr int OpeningPlies = 30;
constexpr int DevelopmentPlies = 6;     // from here on a chariot should have left its corner
constexpr int UndevelopedChariot = -13; // still on its corner square
constexpr int KingOffHome = -20;        // anywhere but file 4 of its back rank
constexpr int ChariotBehindHorse = -8;  // horse on rank 7 of file 2 or 6, own chariot behind
constexpr int CannonBehindHorse = 8;    // the same with an own cannon behind
constexpr int BlockedHorseSquare = -4;  // any piece on rank 6 of file 2 or of file 6

// Every ply.
constexpr int CentralSoldierLost = -10;
constexpr int ChariotsInCentre = 25;        // both chariots on files 3 to 5
constexpr int AdvancedChariotBlocked = -12; // a chariot across the river, a piece ahead of it
constexpr int HorseForward = 10;            // each horse on its river bank or beyond
constexpr int ChariotPairAdvanced = 17;     // both chariots alive, the first one forward

// When the opponent is down to at most one horse or cannon and no chariot.
constexpr int KingOnCentreFile = 10;
constexpr int FreeSquareAheadOfKing = 5; // each of the two squares ahead of a raised king
constexpr int LinkedElephants = 7;       // the two elephants defend each other

// When the opponent has both elephants and no advisor...
constexpr int ChariotOnLastRank = 5;          // a chariot on the opposing back rank
constexpr int ChariotLevelWithElephants = 15; // a chariot on the rank of both elephants
// ... or both elephants and one advisor.
constexpr int SecondChariotOnLastRank = 9; // chariot 8 only on the opposing back rank
constexpr int ChariotOnSecondRank = 5;     // each chariot on its own second rank...
constexpr int ElephantOnItsFile = 5;       // ... with an opposing elephant on its file's far end
constexpr int ChariotOnHorseFile = 5;      // a chariot on file 1 (and again on file 7)...
constexpr int ElephantOnEdge = 9;          // ... and an opposing elephant on the edge beside it

// Extra search depth by the number of horses, chariots and cannons left on the board:
// thin endgames are searched deeper.
const int ExtraDepthByAttackers[13] = {3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0};

constexpr int KingIndex = 0;
constexpr int ElephantIndex1 = 3, ElephantIndex2 = 4;
constexpr int HorseIndex1 = 5, HorseIndex2 = 6;
constexpr int ChariotIndex1 = 7, ChariotIndex2 = 8;
constexpr int CentralSoldierIndex = 13;

// The board as the side being scored sees it.
struct SideView {
    const Board& board;
    const int side;
    const Piece* const* own;
    const Piece* const* other;

    SideView(const Board& b, int s) : board(b), side(s), own(b.pieces[s]), other(b.pieces[s ^ 1]) {}

    int rel(int rank) const { return relativeRank(side, rank); }
    // The piece on `file` at this side's relative rank `relRank`, or null (relativeRank is its
    // own inverse: it also turns a relative rank back into the board's).
    const Piece* at(int file, int relRank) const {
        return board.grid[squareIndex(file, relativeRank(side, relRank))];
    }
    const Piece* king() const { return own[KingIndex]; }
    const Piece* chariot1() const { return own[ChariotIndex1]; }
    const Piece* chariot2() const { return own[ChariotIndex2]; }
    bool bothChariots() const { return chariot1()->alive && chariot2()->alive; }
    bool opposingElephantOn(int file, int rank) const {
        const Piece* p = board.grid[squareIndex(file, rank)];
        return p && p->side == (side ^ 1) && p->type == PieceType::Elephant;
    }
};

// ---- Material and the pieces' own values ----------------------------------------------------

inline int material(const Piece* const* own, int refFile, int refRank) {
    int score = 0;
    for (int index = 0; index < PiecesPerSide; ++index) {
        const Piece* p = own[index];
        if (p->alive) score += p->value(refFile, refRank);
    }
    return score;
}

// ---- Opening --------------------------------------------------------------------------------

inline int undevelopedChariots(const SideView& s) {
    const Piece* c1 = s.chariot1();
    const Piece* c2 = s.chariot2();
    int score = 0;
    if (c1->alive && c1->file == 0 && s.rel(c1->rank) == 9) score += UndevelopedChariot;
    if (c2->alive && c2->file == 8 && s.rel(c2->rank) == 9) score += UndevelopedChariot;
    return score;
}

inline int kingOffHome(const SideView& s) {
    const Piece* king = s.king();
    return king->file == 4 && s.rel(king->rank) == 9 ? 0 : KingOffHome;
}

inline int horsesWithPieceBehind(const SideView& s) {
    int score = 0;
    for (int file : {2, 6}) {
        const Piece* horse = s.at(file, 7);
        const Piece* behind = s.at(file, 8);
        if (!horse || horse->side != s.side || horse->type != PieceType::Horse) continue;
        if (!behind || behind->side != s.side) continue;
        if (behind->type == PieceType::Chariot) score += ChariotBehindHorse;
        if (behind->type == PieceType::Cannon) score += CannonBehindHorse;
    }
    return score;
}

inline int blockedHorseSquares(const SideView& s) {
    int score = 0;
    for (int file : {2, 6})
        if (s.at(file, 6)) score += BlockedHorseSquare;
    return score;
}

// ---- Every ply ------------------------------------------------------------------------------

inline int centralSoldierLost(const SideView& s) {
    return s.own[CentralSoldierIndex]->alive ? 0 : CentralSoldierLost;
}

inline int chariotsInCentre(const SideView& s) {
    auto central = [](const Piece* c) { return c->file >= 3 && c->file <= 5; };
    return s.bothChariots() && central(s.chariot1()) && central(s.chariot2()) ? ChariotsInCentre
                                                                              : 0;
}

// A chariot deep in the opposing half is hampered by a piece right in front of it; on the
// opposing back rank nothing is in front of it.
inline int advancedChariotsBlocked(const SideView& s) {
    int score = 0;
    for (const Piece* c : {s.chariot1(), s.chariot2()}) {
        if (!c->alive) continue;
        const int r = s.rel(c->rank);
        if (r <= 4 && r >= 1 && s.at(c->file, r - 1)) score += AdvancedChariotBlocked;
    }
    return score;
}

inline int horsesForward(const SideView& s) {
    int score = 0;
    for (int index : {HorseIndex1, HorseIndex2}) {
        const Piece* h = s.own[index];
        if (h->alive && s.rel(h->rank) <= 5) score += HorseForward;
    }
    return score;
}

// Only the first chariot's rank is looked at.
inline int chariotPairAdvanced(const SideView& s) {
    return s.bothChariots() && s.rel(s.chariot1()->rank) <= 5 ? ChariotPairAdvanced : 0;
}

// ---- Against a lone horse or cannon ---------------------------------------------------------

inline int kingOnCentreFile(const SideView& s) {
    return s.king()->file == 4 ? KingOnCentreFile : 0;
}

// A king raised off its back rank wants the file ahead of it open.
inline int freeSquaresAheadOfKing(const SideView& s) {
    const Piece* king = s.king();
    const int r = s.rel(king->rank);
    int score = 0;
    if (r < 8 && !s.at(king->file, r - 1)) score += FreeSquareAheadOfKing;
    if (r < 9 && !s.at(king->file, r - 2)) score += FreeSquareAheadOfKing;
    return score;
}

inline int linkedElephants(const SideView& s) {
    const Piece* e1 = s.own[ElephantIndex1];
    const Piece* e2 = s.own[ElephantIndex2];
    if (!e1->alive || !e2->alive) return 0;
    const int df = e1->file - e2->file, dr = e1->rank - e2->rank;
    return (df == 2 || df == -2) && (dr == 2 || dr == -2) ? LinkedElephants : 0;
}

// ---- Against both elephants and no advisor --------------------------------------------------

inline int chariotOnLastRank(const SideView& s) {
    const Piece* c1 = s.chariot1();
    const Piece* c2 = s.chariot2();
    const bool there = (c1->alive && s.rel(c1->rank) == 0) || (c2->alive && s.rel(c2->rank) == 0);
    return there ? ChariotOnLastRank : 0;
}

// The elephants' ranks are counted from the opponent's side.
inline int chariotLevelWithElephants(const SideView& s) {
    const int e1 = relativeRank(s.side ^ 1, s.other[ElephantIndex1]->rank);
    const int e2 = relativeRank(s.side ^ 1, s.other[ElephantIndex2]->rank);
    auto level = [&](const Piece* c) {
        const int r = s.rel(c->rank);
        return c->alive && r == e1 && r == e2;
    };
    return level(s.chariot1()) || level(s.chariot2()) ? ChariotLevelWithElephants : 0;
}

// ---- Against both elephants and one advisor -------------------------------------------------

inline int secondChariotOnLastRank(const SideView& s) {
    const Piece* c2 = s.chariot2();
    return c2->alive && s.rel(c2->rank) == 0 ? SecondChariotOnLastRank : 0;
}

inline int chariotsOnSecondRank(const SideView& s) {
    const int opposingBackRank = relativeRank(s.side, 0);
    int score = 0;
    for (const Piece* c : {s.chariot1(), s.chariot2()}) {
        if (!c->alive || s.rel(c->rank) != 8) continue;
        score += ChariotOnSecondRank;
        if (s.opposingElephantOn(c->file, opposingBackRank)) score += ElephantOnItsFile;
    }
    return score;
}

// A chariot on file 1, and again one on file 7; more with an opposing elephant on the edge
// file beside it (0 or 8), on the elephants' middle rank.
inline int chariotsOnHorseFiles(const SideView& s) {
    const Piece* c1 = s.chariot1();
    const Piece* c2 = s.chariot2();
    const int elephantRank = relativeRank(s.side, 2);
    int score = 0;
    for (int file : {1, 7}) {
        if (!(c1->alive && c1->file == file) && !(c2->alive && c2->file == file)) continue;
        score += ChariotOnHorseFile;
        const int edge = file == 1 ? 0 : 8;
        if (s.opposingElephantOn(edge, elephantRank)) score += ElephantOnEdge;
    }
    return score;
}

} // namespace

void Evaluation::countPieces() {
    for (int side = Red; side <= Blue; ++side) {
        int* counts = pieceCounts[side];
        for (int type = 0; type < 7; ++type) counts[type] = 0;
        for (const Piece* p : board.pieces[side])
            if (p->alive) ++counts[p->type];
        attackerCounts[side] =
            counts[PieceType::Horse] + counts[PieceType::Chariot] + counts[PieceType::Cannon];
    }
}

int Evaluation::extraSearchDepth() {
    countPieces();
    int total = attackerCounts[Red] + attackerCounts[Blue];
    if (total < 0) total = 0;
    if (total > 12) total = 12;
    return ExtraDepthByAttackers[total];
}

// The terms in the order they are added; the order matters only for the two early returns.
int Evaluation::evaluateSide(int a) {
    const int b = a ^ 1;
    const SideView s(board, a);
    const int ply = board.plyCount;

    // The pieces measure their distances against the opposing king's file, on both axes.
    refKingFile = s.other[KingIndex]->file;
    refKingRank = s.other[KingIndex]->file;
    int score = material(s.own, refKingFile, refKingRank);

    if (ply < OpeningPlies) {
        if (ply >= DevelopmentPlies) score += undevelopedChariots(s);
        score += kingOffHome(s) + horsesWithPieceBehind(s) + blockedHorseSquares(s);
    }
    score += centralSoldierLost(s) + chariotsInCentre(s) + advancedChariotsBlocked(s) +
             horsesForward(s) + chariotPairAdvanced(s);

    if (attackerCounts[a] < attackerCounts[b]) return score;
    if (pieceCounts[b][PieceType::Chariot] == 0 && attackerCounts[b] < 2)
        score += kingOnCentreFile(s) + freeSquaresAheadOfKing(s) + linkedElephants(s);

    if (pieceCounts[b][PieceType::Elephant] != 2) return score;
    switch (pieceCounts[b][PieceType::Advisor]) {
    case 0:
        return score + chariotOnLastRank(s) + chariotLevelWithElephants(s);
    case 1:
        return score + secondChariotOnLastRank(s) + chariotsOnSecondRank(s) +
               chariotsOnHorseFiles(s);
    default:
        return score;
    }
}

int Evaluation::evaluate() {
    countPieces();
    const int blue = evaluateSide(Blue);
    const int red = evaluateSide(Red);
    return board.sideToMove == Red ? red - blue : blue - red;
}
