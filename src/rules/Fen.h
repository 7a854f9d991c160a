// Setting up a position from a Xiangqi FEN string, and writing one.
#pragma once

#include <string>

class Board;

// Rows run from Blue's back rank (rank 0) to Red's (rank 9); upper case is Red; letters
// K A B N R C P, with E (elephant) and H (horse) also accepted; the side to move is w or r
// for Red, b for Blue; the full-move number sets plyCount. Pieces get their indices by type
// in the order met. On a fault the board is left as it was and `error` names the fault.
bool setPositionFromFen(Board& board, const std::string& fen, std::string* error);

std::string positionToFen(const Board& board);

extern const char* const StartFen;
