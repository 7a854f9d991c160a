// Whether a move may be played in a position, for moves that come from outside the move
// generators: a saved game, the opening book, a piece picked with the mouse, the engine
// protocol, an opening-book source file.
//
// makeMove is the referee: it refuses a move that leaves the mover's king attacked, lets the
// kings face each other or repeats a position, but it does not apply the pieces' movement
// rules (the generators only produce moves that follow them). A move from anywhere else
// must pass the movement test here first; legalMoves (rules/Perft.h) lists every move that
// passes both.
#pragma once

#include "rules/Types.h"

class Board;

// Why a move breaks the movement rules in a position.
enum class MoveFault {
    None,        // the move follows the movement rules
    OffBoard,    // a square of the move lies off the board
    NoPiece,     // the from-square is empty
    NotToMove,   // the piece there belongs to the side not to move
    AgainstRule, // the piece's own rule does not reach the to-square
};

// The movement test alone: a piece of the side to move on the from-square whose rule
// reaches the to-square. Reads the board and changes nothing. Any MoveWord is accepted,
// including one whose fields lie off the board.
MoveFault movementFault(const Board& board, MoveWord move);

inline bool isPseudoLegal(const Board& board, MoveWord move) {
    return movementFault(board, move) == MoveFault::None;
}

// Whether the move may be played now: it passes the movement test, the record has room for
// it, and makeMove accepts it (the repetition rules as the board's extendedRepetitionCheck
// sets them). The trial move is taken back: the position, the record, the record entry just
// past its end (which forward() may still replay) and lastRefusal are all left as they were.
bool isLegalMove(Board& board, MoveWord move);

// Plays the move when it passes the movement test and makeMove accepts it. False otherwise,
// with the position and the record unchanged; lastRefusal then says why when the movement
// test passed and makeMove refused (as after any refusal by makeMove, the record entry just
// past the end has been overwritten).
bool playIfLegal(Board& board, MoveWord move);

// Whether the side to move has a move that makeMove accepts, under the repetition rules as the
// board has them set. Each trial is taken back as isLegalMove does: nothing changes.
bool hasLegalMove(Board& board);
