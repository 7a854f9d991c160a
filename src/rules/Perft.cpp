#include "rules/Perft.h"

#include "rules/Board.h"

uint64_t perft(Board& board, int depth) {
    if (depth == 0) return 1;
    uint64_t total = 0;
    const int side = board.sideToMove;
    for (int index = 0; index < PiecesPerSide; ++index) {
        Piece* p = board.pieces[side][index];
        if (!p->alive) continue;
        p->generateMoves();
        // The piece's own list is refilled deeper down, so work from a copy.
        MoveWord moves[Piece::MaxMoves];
        const int n = p->moveCount;
        for (int i = 0; i < n; ++i) moves[i] = p->moves[i];
        for (int i = 0; i < n; ++i) {
            if (!board.makeMove(moves[i])) continue;
            total += depth == 1 ? 1 : perft(board, depth - 1);
            board.unmakeMove();
        }
    }
    return total;
}

int legalMoves(Board& board, MoveWord* out) {
    int count = 0;
    const int side = board.sideToMove;
    for (int index = 0; index < PiecesPerSide; ++index) {
        Piece* p = board.pieces[side][index];
        if (!p->alive) continue;
        p->generateMoves();
        MoveWord moves[Piece::MaxMoves];
        const int n = p->moveCount;
        for (int i = 0; i < n; ++i) moves[i] = p->moves[i];
        for (int i = 0; i < n; ++i) {
            if (!board.makeMove(moves[i])) continue;
            board.unmakeMove();
            out[count++] = moves[i];
        }
    }
    return count;
}
