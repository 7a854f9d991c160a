#include "rules/Piece.h"

#include "rules/Board.h"

#include <algorithm>
#include <cstdlib>

const int PieceBaseValues[7] = {80, 6, 6, 13, 52, 22, 2};

namespace {

// Positional table of the horse, by relative rank (row) and file (column).
const int HorseTable[10][9] = {
    {2, 2, 3, 3, 0, 3, 3, 2, 2},   {4, 3, 4, 4, 0, 4, 4, 3, 4}, {2, 4, 4, 4, 4, 4, 4, 4, 2},
    {2, 5, 4, 5, 2, 5, 4, 5, 2},   {2, 4, 3, 4, 5, 4, 3, 4, 2}, {3, 3, 5, 4, 4, 4, 5, 3, 3},
    {2, 2, 3, 4, 3, 4, 3, 2, 2},   {1, 3, 2, 3, 0, 3, 2, 3, 1}, {0, 2, 3, 2, 0, 2, 3, 2, 0},
    {-1, 0, 2, 0, 0, 0, 2, 0, -1},
};
const int ChariotFileBonus[6] = {18, 18, 14, 11, 9, -1};
const int ChariotRankBonus[8] = {15, 15, 14, 14, 10, 7, 2, -1};

const int KingSteps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
const int AdvisorSteps[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const int ElephantSteps[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
const int HorseSteps[8][2] = {{-2, -1}, {-1, -2}, {1, -2}, {2, -1},
                              {2, 1},   {1, 2},   {-1, 2}, {-2, 1}};
// Rays in the order: towards file 0, towards file 8, towards rank 0, towards rank 9.
const int RayDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

} // namespace

Piece::Piece(Board* board_, int type_, int side_, int index_, int file_, int rank_)
    : board(board_), type(type_), side(side_), index(index_), file(file_), rank(rank_), alive(true),
      moveCount(0), hoveredMove(-1), moves(), baseValue(PieceBaseValues[type_]) {}

bool Piece::baseTargetTest(int toFile, int toRank) const {
    if (!onBoard(toFile, toRank)) return false;
    if (toFile == file && toRank == rank) return false;
    const Piece* there = board->grid[squareIndex(toFile, toRank)];
    return !(there && there->side == side);
}

bool Piece::canMoveTo(int toFile, int toRank) const {
    return baseTargetTest(toFile, toRank);
}

int Piece::value(int, int) const {
    return baseValue * 10;
}

bool Piece::inOwnPalace(int f, int r) const {
    return f >= 3 && f <= 5 && relativeRank(side, r) >= 7;
}

template <class Rule>
void Piece::generateSteps(const int (*offsets)[2], int count, bool capturesOnly) {
    moveCount = 0;
    const Rule* self = static_cast<const Rule*>(this);
    for (int i = 0; i < count; ++i) {
        int tf = file + offsets[i][0];
        int tr = rank + offsets[i][1];
        if (capturesOnly && (!onBoard(tf, tr) || !board->grid[squareIndex(tf, tr)])) continue;
        // Call the rule of this very class, without the virtual dispatch.
        if (self->Rule::canMoveTo(tf, tr)) addMove(tf, tr);
    }
}

// ---- King ----------------------------------------------------------------------------------

King::King(Board* b, int s, int i, int f, int r) : Piece(b, PieceType::King, s, i, f, r) {}

bool King::canMoveTo(int tf, int tr) const {
    if (!baseTargetTest(tf, tr)) return false;
    if (std::abs(tf - file) + std::abs(tr - rank) != 1) return false;
    return inOwnPalace(tf, tr);
}

void King::generateMoves() {
    generateSteps<King>(KingSteps, 4, false);
}
void King::generateCaptures() {
    generateSteps<King>(KingSteps, 4, true);
}

int King::value(int, int) const {
    for (const auto& step : KingSteps)
        if (King::canMoveTo(file + step[0], rank + step[1])) return 800;
    return 800 - 79;
}

// ---- Advisor -------------------------------------------------------------------------------

Advisor::Advisor(Board* b, int s, int i, int f, int r) : Piece(b, PieceType::Advisor, s, i, f, r) {}

bool Advisor::canMoveTo(int tf, int tr) const {
    if (!baseTargetTest(tf, tr)) return false;
    if (std::abs(tf - file) != 1 || std::abs(tr - rank) != 1) return false;
    return inOwnPalace(tf, tr);
}

void Advisor::generateMoves() {
    generateSteps<Advisor>(AdvisorSteps, 4, false);
}
void Advisor::generateCaptures() {
    generateSteps<Advisor>(AdvisorSteps, 4, true);
}

// ---- Elephant ------------------------------------------------------------------------------

Elephant::Elephant(Board* b, int s, int i, int f, int r)
    : Piece(b, PieceType::Elephant, s, i, f, r) {}

bool Elephant::canMoveTo(int tf, int tr) const {
    if (!baseTargetTest(tf, tr)) return false;
    if (std::abs(tf - file) != 2 || std::abs(tr - rank) != 2) return false;
    if (relativeRank(side, tr) < 5) return false; // never across the river
    return board->grid[squareIndex((file + tf) / 2, (rank + tr) / 2)] == nullptr;
}

void Elephant::generateMoves() {
    generateSteps<Elephant>(ElephantSteps, 4, false);
}
void Elephant::generateCaptures() {
    generateSteps<Elephant>(ElephantSteps, 4, true);
}

// ---- Horse ---------------------------------------------------------------------------------

Horse::Horse(Board* b, int s, int i, int f, int r) : Piece(b, PieceType::Horse, s, i, f, r) {}

bool Horse::canMoveTo(int tf, int tr) const {
    if (!baseTargetTest(tf, tr)) return false;
    int adf = std::abs(tf - file), adr = std::abs(tr - rank);
    if (adf == 2 && adr == 1) return board->grid[squareIndex((file + tf) / 2, rank)] == nullptr;
    if (adf == 1 && adr == 2) return board->grid[squareIndex(file, (rank + tr) / 2)] == nullptr;
    return false;
}

void Horse::generateMoves() {
    generateSteps<Horse>(HorseSteps, 8, false);
}
void Horse::generateCaptures() {
    generateSteps<Horse>(HorseSteps, 8, true);
}

int Horse::value(int refFile, int refRank) const {
    const int kf = std::abs(refFile - file), kr = std::abs(refRank - rank);
    int v = 130 + 3 * HorseTable[relativeRank(side, rank)][file] - kf - kr + 10;
    if (kf + kr == 1) v -= 10;
    return v;
}

// ---- Chariot -------------------------------------------------------------------------------

Chariot::Chariot(Board* b, int s, int i, int f, int r) : Piece(b, PieceType::Chariot, s, i, f, r) {}

bool Chariot::canMoveTo(int tf, int tr) const {
    if (!baseTargetTest(tf, tr)) return false;
    if (tf != file && tr != rank) return false;
    int df = tf > file ? 1 : tf < file ? -1 : 0;
    int dr = tr > rank ? 1 : tr < rank ? -1 : 0;
    for (int f = file + df, r = rank + dr; f != tf || r != tr; f += df, r += dr)
        if (board->grid[squareIndex(f, r)]) return false;
    return true;
}

void Chariot::generateMoves() {
    moveCount = 0;
    for (const auto& d : RayDirections) {
        for (int f = file + d[0], r = rank + d[1]; onBoard(f, r); f += d[0], r += d[1]) {
            const Piece* there = board->grid[squareIndex(f, r)];
            if (!there) {
                addMove(f, r);
                continue;
            }
            if (there->side != side) addMove(f, r);
            break;
        }
    }
}

void Chariot::generateCaptures() {
    moveCount = 0;
    for (const auto& d : RayDirections) {
        for (int f = file + d[0], r = rank + d[1]; onBoard(f, r); f += d[0], r += d[1]) {
            const Piece* there = board->grid[squareIndex(f, r)];
            if (!there) continue;
            if (there->side != side) addMove(f, r);
            break;
        }
    }
}

int Chariot::value(int refFile, int refRank) const {
    // A king stays on files 3..5, so the distances stay inside the tables; the clamps only
    // keep a hand-made position from reading past them.
    return 520 + ChariotFileBonus[std::min(std::abs(refFile - file), 5)] +
           ChariotRankBonus[std::min(std::abs(refRank - rank), 7)];
}

// ---- Cannon --------------------------------------------------------------------------------

Cannon::Cannon(Board* b, int s, int i, int f, int r) : Piece(b, PieceType::Cannon, s, i, f, r) {}

bool Cannon::canMoveTo(int tf, int tr) const {
    if (!baseTargetTest(tf, tr)) return false;
    if (tf != file && tr != rank) return false;
    int df = tf > file ? 1 : tf < file ? -1 : 0;
    int dr = tr > rank ? 1 : tr < rank ? -1 : 0;
    int between = 0;
    for (int f = file + df, r = rank + dr; f != tf || r != tr; f += df, r += dr)
        if (board->grid[squareIndex(f, r)]) ++between;
    // The base test has already excluded an own piece on the target.
    return board->grid[squareIndex(tf, tr)] ? between == 1 : between == 0;
}

void Cannon::generateMoves() {
    moveCount = 0;
    for (const auto& d : RayDirections) {
        int f = file + d[0], r = rank + d[1];
        for (; onBoard(f, r); f += d[0], r += d[1]) {
            if (board->grid[squareIndex(f, r)]) break;
            addMove(f, r);
        }
        // Past the screen: the next piece may be taken.
        for (f += d[0], r += d[1]; onBoard(f, r); f += d[0], r += d[1]) {
            const Piece* there = board->grid[squareIndex(f, r)];
            if (!there) continue;
            if (there->side != side) addMove(f, r);
            break;
        }
    }
}

void Cannon::generateCaptures() {
    moveCount = 0;
    for (const auto& d : RayDirections) {
        int f = file + d[0], r = rank + d[1];
        while (onBoard(f, r) && !board->grid[squareIndex(f, r)]) f += d[0], r += d[1];
        for (f += d[0], r += d[1]; onBoard(f, r); f += d[0], r += d[1]) {
            const Piece* there = board->grid[squareIndex(f, r)];
            if (!there) continue;
            if (there->side != side) addMove(f, r);
            break;
        }
    }
}

int Cannon::value(int refFile, int refRank) const {
    const int kf = std::abs(refFile - file), kr = std::abs(refRank - rank);
    int v = 220 + 13 - std::min(kf, kr);
    if (kf == 0 || kr == 0) v += 5;
    if (kf <= 1 || kr <= 1) v -= 40;
    return v;
}

// ---- Soldier -------------------------------------------------------------------------------

Soldier::Soldier(Board* b, int s, int i, int f, int r) : Piece(b, PieceType::Soldier, s, i, f, r) {}

bool Soldier::canMoveTo(int tf, int tr) const {
    if (!baseTargetTest(tf, tr)) return false;
    if (std::abs(tf - file) + std::abs(tr - rank) != 1) return false;
    int current = relativeRank(side, rank);
    if (relativeRank(side, tr) > current) return false; // never backwards
    if (current >= 5 && tf != file) return false;       // sideways only across the river
    return true;
}

void Soldier::generateMoves() {
    const int forward = side == Red ? -1 : 1;
    const int steps[3][2] = {{-1, 0}, {0, forward}, {1, 0}};
    generateSteps<Soldier>(steps, 3, false);
}

void Soldier::generateCaptures() {
    const int forward = side == Red ? -1 : 1;
    const int steps[3][2] = {{-1, 0}, {0, forward}, {1, 0}};
    generateSteps<Soldier>(steps, 3, true);
}

int Soldier::value(int refFile, int refRank) const {
    const int kf = std::abs(refFile - file), kr = std::abs(refRank - rank);
    int v = 20 + 7 - kf - kr;
    int rel = relativeRank(side, rank);
    if (rel < 5) v += 16;
    if (rel == 2) v += 4;
    const Piece* enemyKing = board->pieces[side ^ 1][0];
    if (rank + enemyKing->rank == 8 && std::abs(file - enemyKing->file) == 1) v += 7;
    if (board->plyCount >= 50) v *= 2;
    return v;
}
