// The strong search's evaluation: material, a table per piece type and square, the reach of
// chariots and horses, and the guard of each king, in centipawns (a soldier at home is 100)
// from the side to move's view. It reads the board and keeps nothing between calls.
#pragma once

class Board;

namespace MasterValues {
// By piece type: King, Advisor, Elephant, Horse, Chariot, Cannon, Soldier.
constexpr int Material[7] = {0, 200, 200, 420, 950, 450, 100};
constexpr int Tempo = 10;
} // namespace MasterValues

class MasterEvaluation {
  public:
    explicit MasterEvaluation(const Board& board) : board(board) {}

    // The side to move's score minus its opponent's.
    int evaluate() const;
    // One side's score (material, squares, reach, guard).
    int evaluateSide(int side) const;
    // The value of a piece of this type on this square for this side: material plus table.
    static int pieceSquare(int type, int side, int file, int rank);
    // Whether a side still has a horse, chariot or cannon (a side without any is often in
    // zugzwang, where passing would mislead the search).
    bool hasAttackers(int side) const;

  private:
    const Board& board;
};
