#include "ai/MasterEvaluation.h"

#include "rules/Board.h"

namespace {

// Tables from the side's own view: row 0 is the opposing back rank, row 9 its own; the
// columns are the files 0..8 (every table is symmetric, so Blue needs no mirror).
const int SoldierTable[10][9] = {
    {10, 10, 15, 20, 20, 20, 15, 10, 10},
    {60, 80, 100, 120, 130, 120, 100, 80, 60},
    {60, 80, 100, 110, 120, 110, 100, 80, 60},
    {50, 70, 80, 90, 100, 90, 80, 70, 50},
    {40, 40, 55, 60, 60, 60, 55, 40, 40},
    {0, 0, 0, 0, 15, 0, 0, 0, 0},
    {0, 0, -5, 0, 10, 0, -5, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};
const int HorseTable[10][9] = {
    {0, -5, 5, 5, 0, 5, 5, -5, 0},       {0, 10, 20, 15, 5, 15, 20, 10, 0},
    {5, 15, 25, 30, 20, 30, 25, 15, 5},  {5, 20, 25, 30, 30, 30, 25, 20, 5},
    {0, 15, 20, 25, 25, 25, 20, 15, 0},  {0, 10, 15, 20, 20, 20, 15, 10, 0},
    {-5, 5, 10, 10, 10, 10, 10, 5, -5},  {-5, 0, 5, 10, 0, 10, 5, 0, -5},
    {-10, -5, 0, 0, -15, 0, 0, -5, -10}, {-15, -10, -5, -10, -15, -10, -5, -10, -15},
};
const int ChariotTable[10][9] = {
    {10, 15, 10, 20, 15, 20, 10, 15, 10}, {10, 20, 15, 25, 25, 25, 15, 20, 10},
    {5, 10, 10, 20, 20, 20, 10, 10, 5},   {5, 15, 10, 15, 15, 15, 10, 15, 5},
    {5, 15, 15, 15, 15, 15, 15, 15, 5},   {0, 10, 10, 10, 10, 10, 10, 10, 0},
    {-5, 5, 5, 5, 5, 5, 5, 5, -5},        {-5, 5, 0, 5, 0, 5, 0, 5, -5},
    {-10, 0, 0, 5, 0, 5, 0, 0, -10},      {-15, 5, 0, 5, 0, 5, 0, 5, -15},
};
const int CannonTable[10][9] = {
    {5, 5, 0, -5, -10, -5, 0, 5, 5}, {5, 5, 0, -5, -5, -5, 0, 5, 5}, {5, 5, 0, -5, 0, -5, 0, 5, 5},
    {0, 5, 5, 5, 10, 5, 5, 5, 0},    {0, 0, 5, 0, 10, 0, 5, 0, 0},   {0, 0, 0, 0, 10, 0, 0, 0, 0},
    {0, 0, 5, 0, 10, 0, 5, 0, 0},    {0, 5, 5, 10, 15, 10, 5, 5, 0}, {0, 0, 5, 5, 5, 5, 5, 0, 0},
    {0, 0, 5, 10, 10, 10, 5, 0, 0},
};
int guardTable(int type, int row, int file) {
    switch (type) {
    case PieceType::King:
        return (row == 9 ? 0 : row == 8 ? -15 : -35) + (file == 4 ? 5 : 0);
    case PieceType::Advisor:
        return row == 8 && file == 4 ? 10 : 0;
    case PieceType::Elephant:
        return row == 7 && file == 4 ? 10 : (file == 0 || file == 8) ? -5 : 0;
    default:
        return 0;
    }
}

const int RayDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
const int HorseJumps[8][4] = {
    // target offset, then leg offset
    {-2, -1, -1, 0}, {-2, 1, -1, 0}, {2, -1, 1, 0}, {2, 1, 1, 0},
    {-1, -2, 0, -1}, {1, -2, 0, -1}, {-1, 2, 0, 1}, {1, 2, 0, 1},
};

} // namespace

int MasterEvaluation::pieceSquare(int type, int side, int file, int rank) {
    const int row = relativeRank(side, rank);
    int v = MasterValues::Material[type];
    switch (type) {
    case PieceType::Soldier:
        return v + SoldierTable[row][file];
    case PieceType::Horse:
        return v + HorseTable[row][file];
    case PieceType::Chariot:
        return v + ChariotTable[row][file];
    case PieceType::Cannon:
        return v + CannonTable[row][file];
    default:
        return v + guardTable(type, row, file);
    }
}

bool MasterEvaluation::hasAttackers(int side) const {
    // Indices 5..10 are the horses, chariots and cannons of every position.
    for (int index = 5; index <= 10; ++index)
        if (board.pieces[side][index]->alive) return true;
    return false;
}

int MasterEvaluation::evaluateSide(int side) const {
    const int enemy = side ^ 1;
    int score = 0;
    int advisors = 0, elephants = 0, enemyAttack = 0;
    for (const Piece* p : board.pieces[side]) {
        if (!p->alive) continue;
        score += pieceSquare(p->type, side, p->file, p->rank);
        if (p->type == PieceType::Chariot) {
            // Reach: the empty squares along its four lines.
            for (const auto& d : RayDirections) {
                int f = p->file + d[0], r = p->rank + d[1];
                while (onBoard(f, r) && !board.grid[squareIndex(f, r)]) {
                    score += 2;
                    f += d[0];
                    r += d[1];
                }
            }
        } else if (p->type == PieceType::Horse) {
            int reach = 0;
            for (const auto& j : HorseJumps) {
                const int tf = p->file + j[0], tr = p->rank + j[1];
                if (!onBoard(tf, tr) || board.grid[squareIndex(p->file + j[2], p->rank + j[3])])
                    continue;
                const Piece* t = board.grid[squareIndex(tf, tr)];
                if (!t || t->side != side) ++reach;
            }
            score += 4 * reach - 8;
        } else if (p->type == PieceType::Advisor) {
            ++advisors;
        } else if (p->type == PieceType::Elephant) {
            ++elephants;
        }
    }
    for (const Piece* p : board.pieces[enemy]) {
        if (!p->alive) continue;
        if (p->type == PieceType::Chariot) enemyAttack += 3;
        if (p->type == PieceType::Horse || p->type == PieceType::Cannon) enemyAttack += 2;
        if (p->type == PieceType::Soldier && relativeRank(enemy, p->rank) < 5) enemyAttack += 1;
    }
    // The king's guard matters as much as there are attackers to break through it.
    const int missing = 2 * (2 - advisors) + (2 - elephants);
    score -= missing * enemyAttack * 3;
    return score;
}

int MasterEvaluation::evaluate() const {
    const int us = board.sideToMove;
    return evaluateSide(us) - evaluateSide(us ^ 1) + MasterValues::Tempo;
}
