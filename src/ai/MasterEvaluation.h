// The strong search's evaluation: material, a table per piece type and square, the reach of
// chariots, horses and cannons, cannons aimed at the king, and the guard of each king, in
// centipawns (a soldier at home is about 100) from the side to move's view. Its weights live
// in MasterWeights.cpp; it reads the board and keeps nothing between calls.
#pragma once

#include "ai/MasterWeights.h"

class Board;

// One term of a position's evaluation and how often it counts (negative for the opponent's).
struct MasterFeature {
    int term;
    int count;
};

class MasterEvaluation {
  public:
    // Enough for every term a position can count, with room to spare.
    static constexpr int MaxFeatures = 160;

    explicit MasterEvaluation(const Board& board) : board(board) {}

    // The side to move's score minus its opponent's.
    int evaluate() const;
    // The terms evaluate() counts, from the side to move's view, into `out` (at most
    // MaxFeatures; a term may appear more than once); returns how many, and the blend's phase
    // (0 .. MaxPhase) in `phase`. evaluate() is the weighted sum of exactly these.
    int features(MasterFeature* out, int& phase) const;
    // Whether a side still has a horse, chariot or cannon (a side without any is often in
    // zugzwang, where passing would mislead the search).
    bool hasAttackers(int side) const;

  private:
    template <class Sink> int collect(Sink& sink) const;
    template <class Sink> void collectSide(Sink& sink, int side, int sign) const;

    const Board& board;
};
