// The board: 32 pieces, the square grid, the game record and the referee.
#pragma once

#include "rules/Piece.h"
#include "rules/Types.h"

class Board {
  public:
    int sideToMove;
    int plyCount;    // half-moves made since the start position
    int lastRefusal; // why makeMove last refused: 1 king attacked/kings facing, 2 loop move
    Piece* pieces[2][PiecesPerSide];
    Piece* grid[SquareCount]; // live piece per square file * 10 + rank, or null
    HistoryEntry history[RecordSize];
    int historyCount;
    PositionSnapshot snapshots[RecordSize]; // snapshots[k]: the position before move k
    bool extendedRepetitionCheck;
    // Scratch values of the evaluation; the pieces' value() reads the first two.
    int refKingFile;
    int refKingRank; // holds the opposing king's file, like refKingFile
    int pieceCounts[2][7];
    int attackerCounts[2];

    // Kept up to date by every change of the grid so that makeMove need not rebuild them:
    // the image of the current position and its hash, and the hash of every stored snapshot.
    PositionSnapshot image;
    uint64_t imageHash;
    uint64_t snapshotHashes[RecordSize];

    Board();
    virtual ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Every piece back on its start square and alive, Red to move, empty record.
    void reset();
    // Put every live piece on its square of the grid (call after changing pieces directly).
    void rebuildGrid();
    // Becomes a copy of `other`'s position and record up to its last made move (the moves
    // past it, kept for forward(), are not copied).
    void copyPositionFrom(const Board& other);
    Piece* pieceAt(int file, int rank) const {
        return onBoard(file, rank) ? grid[squareIndex(file, rank)] : nullptr;
    }
    void takeSnapshot(PositionSnapshot& out) const;

    // Apply and record a move; false (board unchanged, lastRefusal set) when it leaves the
    // mover's king attacked, lets the kings face each other or repeats a position.
    bool makeMove(MoveWord move);
    // Take back history[historyCount - 1]; the entry stays in the record.
    void unmakeMove();
    bool isInCheck(int side) const;
    bool kingsFacing() const;

    // Position evaluation (the computer player's scoring of a position).
    void countPieces();
    int extraSearchDepth();
    int evaluateSide(int side);
    int evaluate();

    // Start square of the piece with this index (the table every new game uses).
    static void startSquare(int side, int index, int& file, int& rank);
    static int startType(int index);

  private:
    void applyMove(MoveWord move);
    void placeOnImage(int square, const Piece* piece);
    void clearOnImage(int square, const Piece* piece);
    void rebuildImage();
    bool repeatsPosition() const;
};
