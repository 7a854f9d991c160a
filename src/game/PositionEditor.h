// Setting up a position by hand: pieces put on any square their kind can ever stand on, taken
// off to a tray beside the board and brought back from it, the side to move chosen, and the
// check a position must pass before a game is played from it. Nothing here touches a game
// until the caller takes the position (as a FEN).
#pragma once

#include "rules/Board.h"

#include <string>

class PositionEditor {
  public:
    // Pieces on the board are alive; the tray holds the others. The record stays empty.
    Board board;

    // Starts from the position on `from` (its pieces and side to move).
    void start(const Board& from);

    // Puts the piece (from the board or the tray) on the square; a piece standing there goes
    // to the tray. False, and nothing changes, when a piece of its kind can never stand there.
    bool place(int side, int index, int file, int rank);
    // Takes the piece off the board into the tray.
    void takeOff(int side, int index);
    // A piece of this kind in the tray, or -1 when there is none.
    int trayPiece(int side, int type) const;
    int trayCount(int side, int type) const;

    // Every piece into the tray.
    void clear();
    // The standard start, Red to move.
    void startPosition();
    void setSideToMove(int side);

    // The position as a FEN ("... w - - 0 1").
    std::string fen() const;
    // Takes the position of a FEN; false with the reason, and nothing changed, when the FEN
    // cannot be read.
    bool readFen(const std::string& text, std::string& reason);
    // Whether the position can occur in play; the reason when it cannot ("Blue has no king").
    bool check(std::string& reason) const;
};
