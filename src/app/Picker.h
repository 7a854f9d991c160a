// Picking pieces and target squares with the mouse through OpenGL's selection mode.
#pragma once

#include <GL/gl.h>

class ChessApp;
class PieceModel;
class Piece;
class Board;

enum class PickerState { Idle, PieceSelected };

// Selection names: 0 nothing, 1..32 a piece (side * 16 + index + 1), 100..189 a square
// (100 + rank * 9 + file).
constexpr GLuint NoName = 0;
constexpr GLuint FirstPieceName = 1;
constexpr GLuint LastPieceName = 32;
constexpr GLuint FirstSquareName = 100;
constexpr GLuint LastSquareName = 189;

inline GLuint pieceName(int side, int index) {
    return GLuint(side * 16 + index + 1);
}
inline GLuint squareName(int file, int rank) {
    return GLuint(FirstSquareName + rank * 9 + file);
}

class Picker {
  public:
    static constexpr int SelectBufferSize = 512;
    static constexpr double PickRegion = 5.0; // pixels around the cursor

    ChessApp* owner;
    PieceModel* heldModel;
    // The board the held piece's targets were made on: the game's, or during a search the
    // position the search started from.
    Board* heldBoard;
    PickerState state;
    GLuint* selectBuffer;
    int hitCount;
    int heldSide;
    int heldIndex;
    int originFile, originRank;
    int targetFile, targetRank;

    explicit Picker(ChessApp* owner);
    virtual ~Picker();
    Picker(const Picker&) = delete;
    Picker& operator=(const Picker&) = delete;

    // Selection mode for a pick at a GLUT mouse position (origin top-left).
    void beginPick(int x, int y);
    void endPick();
    // The name of the first hit record of the last pick, NoName when nothing was hit.
    GLuint firstHit() const;

    // A mouse button event; true when a move target has been confirmed.
    bool click(int button, int state, int x, int y);
    // The cursor moved while a piece is held: track the pointed target.
    void hover(int x, int y);
    void drag(int x, int y);

    // Puts the held piece back on its square and lets it go.
    void putBack();
    // After the computer's search: the held piece's targets are made again on the game's
    // board (they were made on the search's start position, or on a trial position); a
    // piece the computer took in the meantime is let go. False when no piece is held any
    // more.
    bool refreshHeldPiece();

    // The held piece on heldBoard; null while none is held.
    Piece* heldPiece() const;
};
