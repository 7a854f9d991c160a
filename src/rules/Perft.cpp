#include "rules/Perft.h"

#include "rules/Board.h"

namespace {

// Calls visit(move) for every move of the side to move that makeMove accepts, while the move
// stands on the board; it is taken back afterwards.
template <class Visit> void forEachLegalMove(Board& board, Visit visit) {
    const int side = board.sideToMove;
    for (int index = 0; index < PiecesPerSide; ++index) {
        Piece* p = board.pieces[side][index];
        if (!p->alive) continue;
        p->generateMoves();
        // The piece's own list is refilled by deeper calls, so work from a copy.
        MoveWord moves[Piece::MaxMoves];
        const int n = p->moveCount;
        for (int i = 0; i < n; ++i) moves[i] = p->moves[i];
        for (int i = 0; i < n; ++i) {
            if (!board.makeMove(moves[i])) continue;
            visit(moves[i]);
            board.unmakeMove();
        }
    }
}

} // namespace

uint64_t perft(Board& board, int depth) {
    if (depth == 0) return 1;
    uint64_t total = 0;
    forEachLegalMove(board, [&](MoveWord) { total += depth == 1 ? 1 : perft(board, depth - 1); });
    return total;
}

int legalMoves(Board& board, MoveWord* out) {
    int count = 0;
    forEachLegalMove(board, [&](MoveWord move) { out[count++] = move; });
    return count;
}
