// Position evaluation: the computer player's score of a position, and the extra search depth
// it grants thin endgames.
#pragma once

class Board;

// Material and the pieces' own positional values (Piece::value, which lives with the movement
// rules), plus a fixed list of bonus and penalty terms for development, activity, king
// safety and a few endgame patterns. It reads the board it was given and changes nothing on
// it; its working values are its own fields, so an evaluation allocates nothing.
class Evaluation {
  public:
    explicit Evaluation(const Board& board) : board(board) {}

    // The square the pieces' values measure their distances against while one side is
    // scored: both hold the file of that side's opposing king (the rank one holds the file
    // too, which is what the chariot's rank table was made for).
    int refKingFile = 4;
    int refKingRank = 4;
    // Alive pieces per side and type, and per side its horses + chariots + cannons.
    int pieceCounts[2][7] = {};
    int attackerCounts[2] = {};

    // Recounts pieceCounts and attackerCounts from the board.
    void countPieces();
    // 0..3 more plies of search when few horses, chariots and cannons are left.
    int extraSearchDepth();
    // The score of one side, larger is better for it; countPieces must have run first.
    int evaluateSide(int side);
    // The side to move's score minus its opponent's (Blue's is taken first).
    int evaluate();

  private:
    const Board& board;
};
