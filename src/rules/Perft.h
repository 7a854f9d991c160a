// Move-path enumeration: counts the leaf positions of the legal-move tree.
#pragma once

#include "rules/Types.h"

#include <cstdint>

class Board;

// Legal means accepted by makeMove, repetition rules included.
uint64_t perft(Board& board, int depth);

// Calls `visit` once per legal root move with the number of leaves below it.
template <class Visit> uint64_t perftDivide(Board& board, int depth, Visit visit);

// Room enough for every legal move of any position.
constexpr int MaxLegalMoves = 128;

// Collects the legal moves of the side to move into `out` (room for MaxLegalMoves); returns
// the count. The one list of legal moves: every move that a piece's generator produces and
// makeMove accepts (for a single move from elsewhere, see rules/Legality.h).
int legalMoves(Board& board, MoveWord* out);

#include "rules/Board.h"

template <class Visit> uint64_t perftDivide(Board& board, int depth, Visit visit) {
    MoveWord moves[MaxLegalMoves];
    int n = legalMoves(board, moves);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        if (!board.makeMove(moves[i])) continue;
        uint64_t count = depth <= 1 ? 1 : perft(board, depth - 1);
        board.unmakeMove();
        visit(moves[i], count);
        total += count;
    }
    return total;
}
