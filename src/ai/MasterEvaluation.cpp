#include "ai/MasterEvaluation.h"

#include "rules/Board.h"

#include <algorithm>

namespace {

const int RayDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
const int HorseJumps[8][4] = {
    // target offset, then leg offset
    {-2, -1, -1, 0}, {-2, 1, -1, 0}, {2, -1, 1, 0}, {2, 1, 1, 0},
    {-1, -2, 0, -1}, {1, -2, 0, -1}, {-1, 2, 0, 1}, {1, 2, 0, 1},
};

// Walks from (f, r) along `d` over the empty squares and counts them; (f, r) is left on the
// first square that is not empty (or off the board).
int emptyRun(const Board& board, int& f, int& r, const int d[2]) {
    int count = 0;
    for (f += d[0], r += d[1]; onBoard(f, r) && !board.grid[squareIndex(f, r)];
         f += d[0], r += d[1])
        ++count;
    return count;
}

int squareTerm(int type, int side, int file, int rank) {
    const int column = file <= 4 ? file : 8 - file;
    return MasterTerm::Square + type * MasterTerm::SquaresPerType +
           relativeRank(side, rank) * MasterTerm::Columns + column;
}

// Adds the weights of the terms counted.
struct WeightSum {
    int mg = 0;
    int eg = 0;
    void add(int term, int count) {
        mg += MasterWeights[term].mg * count;
        eg += MasterWeights[term].eg * count;
    }
};

// Writes the terms counted down.
struct FeatureList {
    MasterFeature* out;
    int size = 0;
    void add(int term, int count) {
        if (count != 0 && size < MasterEvaluation::MaxFeatures) out[size++] = {term, count};
    }
};

} // namespace

bool MasterEvaluation::hasAttackers(int side) const {
    // Indices 5..10 are the horses, chariots and cannons of every position.
    for (int index = 5; index <= 10; ++index)
        if (board.pieces[side][index]->alive) return true;
    return false;
}

template <class Sink> void MasterEvaluation::collectSide(Sink& sink, int side, int sign) const {
    using namespace MasterTerm;
    const int enemy = side ^ 1;
    const Piece* enemyKing = nullptr;
    for (const Piece* p : board.pieces[enemy])
        if (p->alive && p->type == PieceType::King) enemyKing = p;
    int advisors = 0, elephants = 0;
    for (const Piece* p : board.pieces[side]) {
        if (!p->alive) continue;
        sink.add(Material + p->type, sign);
        sink.add(squareTerm(p->type, side, p->file, p->rank), sign);
        switch (p->type) {
        case PieceType::Chariot: {
            // Reach: the empty squares along its four lines.
            int reach = 0;
            for (const auto& d : RayDirections) {
                int f = p->file, r = p->rank;
                reach += emptyRun(board, f, r, d);
            }
            sink.add(ChariotReach, sign * reach);
            break;
        }
        case PieceType::Horse: {
            int reach = 0;
            for (const auto& j : HorseJumps) {
                const int tf = p->file + j[0], tr = p->rank + j[1];
                if (!onBoard(tf, tr) || board.grid[squareIndex(p->file + j[2], p->rank + j[3])])
                    continue;
                const Piece* t = board.grid[squareIndex(tf, tr)];
                if (!t || t->side != side) ++reach;
            }
            sink.add(HorseReach, sign * reach);
            break;
        }
        case PieceType::Cannon: {
            // Reach: the empty squares up to the first piece, and the enemy piece behind it.
            int reach = 0;
            for (const auto& d : RayDirections) {
                int f = p->file, r = p->rank;
                reach += emptyRun(board, f, r, d);
                for (f += d[0], r += d[1]; onBoard(f, r); f += d[0], r += d[1]) {
                    const Piece* t = board.grid[squareIndex(f, r)];
                    if (!t) continue;
                    if (t->side != side) ++reach;
                    break;
                }
            }
            sink.add(CannonReach, sign * reach);
            // Aimed at the enemy king along a file or rank: by the pieces between.
            if (enemyKing && (enemyKing->file == p->file || enemyKing->rank == p->rank)) {
                const int df = enemyKing->file > p->file ? 1 : enemyKing->file < p->file ? -1 : 0;
                const int dr = enemyKing->rank > p->rank ? 1 : enemyKing->rank < p->rank ? -1 : 0;
                int between = 0;
                for (int f = p->file + df, r = p->rank + dr;
                     f != enemyKing->file || r != enemyKing->rank; f += df, r += dr)
                    if (board.grid[squareIndex(f, r)]) ++between;
                sink.add(CannonLine + std::min(between, 3), sign);
            }
            break;
        }
        case PieceType::Advisor:
            ++advisors;
            break;
        case PieceType::Elephant:
            ++elephants;
            break;
        default:
            break;
        }
    }
    // The king's guard matters as much as there are attackers to break through it.
    int attackers[AttackerKinds] = {0, 0, 0, 0};
    for (const Piece* p : board.pieces[enemy]) {
        if (!p->alive) continue;
        if (p->type == PieceType::Chariot) ++attackers[0];
        if (p->type == PieceType::Horse) ++attackers[1];
        if (p->type == PieceType::Cannon) ++attackers[2];
        if (p->type == PieceType::Soldier && relativeRank(enemy, p->rank) < 5) ++attackers[3];
    }
    for (int kind = 0; kind < AttackerKinds; ++kind) {
        sink.add(GuardAdvisor + kind, sign * (2 - advisors) * attackers[kind]);
        sink.add(GuardElephant + kind, sign * (2 - elephants) * attackers[kind]);
    }
}

template <class Sink> int MasterEvaluation::collect(Sink& sink) const {
    const int us = board.sideToMove;
    collectSide(sink, us, 1);
    collectSide(sink, us ^ 1, -1);
    sink.add(MasterTerm::Tempo, 1);
    int phase = 0;
    for (int side = 0; side < 2; ++side)
        for (const Piece* p : board.pieces[side]) {
            if (!p->alive) continue;
            if (p->type == PieceType::Chariot) phase += 4;
            if (p->type == PieceType::Horse || p->type == PieceType::Cannon) phase += 1;
        }
    return std::min(phase, int(MasterTerm::MaxPhase));
}

int MasterEvaluation::evaluate() const {
    WeightSum sum;
    const int phase = collect(sum);
    return (sum.mg * phase + sum.eg * (MasterTerm::MaxPhase - phase)) / MasterTerm::MaxPhase;
}

int MasterEvaluation::features(MasterFeature* out, int& phase) const {
    FeatureList list{out};
    phase = collect(list);
    return list.size;
}
