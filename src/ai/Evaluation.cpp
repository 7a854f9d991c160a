// Position evaluation: material and the pieces' own positional values, plus a fixed list of
// bonus and penalty terms for development, activity, king safety and a few endgame patterns.
// Everything is integer arithmetic on the live board; nothing is cached between calls.
#include "rules/Board.h"

#include <initializer_list>

namespace {

// Extra search depth by the number of horses, chariots and cannons left on the board:
// thin endgames are searched deeper.
const int ExtraDepthByAttackers[13] = {3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0};

constexpr int HorseIndex1 = 5, HorseIndex2 = 6;
constexpr int ChariotIndex1 = 7, ChariotIndex2 = 8;
constexpr int ElephantIndex1 = 3, ElephantIndex2 = 4;
constexpr int CentralSoldierIndex = 13;

// The absolute rank of a relative rank of `side` (the mapping is its own inverse).
inline int absoluteRank(int side, int relRank) {
    return side == Red ? relRank : 9 - relRank;
}

} // namespace

void Board::countPieces() {
    for (int side = Red; side <= Blue; ++side) {
        int* counts = pieceCounts[side];
        for (int type = 0; type < 7; ++type) counts[type] = 0;
        for (const Piece* p : pieces[side])
            if (p->alive) ++counts[p->type];
        attackerCounts[side] =
            counts[PieceType::Horse] + counts[PieceType::Chariot] + counts[PieceType::Cannon];
    }
}

int Board::extraSearchDepth() {
    countPieces();
    int total = attackerCounts[Red] + attackerCounts[Blue];
    if (total < 0) total = 0;
    if (total > 12) total = 12;
    return ExtraDepthByAttackers[total];
}

int Board::evaluateSide(int a) {
    const int b = a ^ 1;
    Piece* const* own = pieces[a];
    Piece* const* other = pieces[b];

    // The pieces measure their distances against the opposing king; both reference values
    // hold its file.
    refKingFile = other[0]->file;
    refKingRank = other[0]->file;

    int score = 0;
    for (int index = 0; index < PiecesPerSide; ++index)
        if (own[index]->alive) score += own[index]->value();

    auto rel = [a](int rank) { return relativeRank(a, rank); };
    auto at = [this, a](int file, int relRank) {
        return grid[squareIndex(file, absoluteRank(a, relRank))];
    };

    const Piece* king = own[0];
    const Piece* c7 = own[ChariotIndex1];
    const Piece* c8 = own[ChariotIndex2];

    // Opening: develop the chariots, keep the king home, don't block the horses.
    if (plyCount < 30) {
        if (plyCount >= 6) {
            if (c7->alive && c7->file == 0 && rel(c7->rank) == 9) score -= 13;
            if (c8->alive && c8->file == 8 && rel(c8->rank) == 9) score -= 13;
        }
        if (!(king->file == 4 && rel(king->rank) == 9)) score -= 20;
        for (int file : {2, 6}) {
            const Piece* horse = at(file, 7);
            const Piece* behind = at(file, 8);
            if (horse && horse->side == a && horse->type == PieceType::Horse && behind &&
                behind->side == a) {
                if (behind->type == PieceType::Chariot)
                    score -= 8;
                else if (behind->type == PieceType::Cannon)
                    score += 8;
            }
        }
        for (int file : {2, 6})
            if (at(file, 6)) score -= 4;
    }

    // Every ply.
    if (!own[CentralSoldierIndex]->alive) score -= 10;
    const bool bothChariots = c7->alive && c8->alive;
    if (bothChariots && c7->file >= 3 && c7->file <= 5 && c8->file >= 3 && c8->file <= 5)
        score += 25;
    for (const Piece* c : {c7, c8}) {
        if (!c->alive) continue;
        const int r = rel(c->rank);
        // A chariot deep in the opposing half is hampered by a piece right in front of it.
        if (r <= 4 && r >= 1 && at(c->file, r - 1)) score -= 12;
    }
    for (int index : {HorseIndex1, HorseIndex2}) {
        const Piece* h = own[index];
        if (h->alive && rel(h->rank) <= 5) score += 10;
    }
    if (bothChariots && rel(c7->rank) <= 5) score += 17;

    if (attackerCounts[a] < attackerCounts[b]) return score;

    // The opponent is down to at most one horse or cannon and no chariot.
    if (pieceCounts[b][PieceType::Chariot] == 0 && attackerCounts[b] < 2) {
        if (king->file == 4) score += 10;
        const int kr = rel(king->rank);
        if (kr < 8 && !at(king->file, kr - 1)) score += 5;
        if (kr < 9 && !at(king->file, kr - 2)) score += 5;
        const Piece* e3 = own[ElephantIndex1];
        const Piece* e4 = own[ElephantIndex2];
        if (e3->alive && e4->alive) {
            const int df = e3->file - e4->file, dr = e3->rank - e4->rank;
            if ((df == 2 || df == -2) && (dr == 2 || dr == -2)) score += 7;
        }
    }

    if (pieceCounts[b][PieceType::Elephant] != 2) return score;

    const int r7 = rel(c7->rank), r8 = rel(c8->rank);
    const int e3 = relativeRank(b, other[ElephantIndex1]->rank);
    const int e4 = relativeRank(b, other[ElephantIndex2]->rank);
    const int enemyBackRank = absoluteRank(a, 0);
    const int elephantRank = absoluteRank(a, 2);
    auto enemyElephantOn = [this, b](int file, int rank) {
        const Piece* p = grid[squareIndex(file, rank)];
        return p && p->side == b && p->type == PieceType::Elephant;
    };

    switch (pieceCounts[b][PieceType::Advisor]) {
    case 0:
        if ((c7->alive && r7 == 0) || (c8->alive && r8 == 0)) score += 5;
        if ((c7->alive && r7 == e3 && r7 == e4) || (c8->alive && r8 == e3 && r8 == e4))
            return score + 15;
        break;
    case 1:
        // Only the second chariot earns this one.
        if (c8->alive && r8 == 0) score += 9;
        for (const Piece* c : {c7, c8}) {
            if (c->alive && rel(c->rank) == 8) {
                score += 5;
                if (enemyElephantOn(c->file, enemyBackRank)) score += 5;
            }
        }
        if ((c7->alive && c7->file == 1) || (c8->alive && c8->file == 1)) {
            score += 5;
            if (enemyElephantOn(0, elephantRank)) score += 9;
        }
        if ((c7->alive && c7->file == 7) || (c8->alive && c8->file == 7)) {
            score += 5;
            if (enemyElephantOn(8, elephantRank)) score += 9;
        }
        break;
    default:
        break;
    }
    return score;
}

int Board::evaluate() {
    countPieces();
    const int blue = evaluateSide(Blue);
    const int red = evaluateSide(Red);
    return sideToMove == Red ? red - blue : blue - red;
}
