#include "rules/Legality.h"

#include "rules/Board.h"

MoveFault movementFault(const Board& board, MoveWord move) {
    if (!onBoard(move.fromFile(), move.fromRank()) || !onBoard(move.toFile(), move.toRank()))
        return MoveFault::OffBoard;
    const Piece* piece = board.grid[move.fromSquare()];
    if (!piece) return MoveFault::NoPiece;
    if (piece->side != board.sideToMove) return MoveFault::NotToMove;
    if (!piece->canMoveTo(move.toFile(), move.toRank())) return MoveFault::AgainstRule;
    return MoveFault::None;
}

bool isLegalMove(Board& board, MoveWord move) {
    if (!isPseudoLegal(board, move) || board.historyCount >= RecordSize) return false;
    const HistoryEntry saved = board.history[board.historyCount];
    const auto savedRefusal = board.lastRefusal;
    const bool accepted = board.makeMove(move);
    if (accepted) board.unmakeMove();
    board.history[board.historyCount] = saved;
    board.lastRefusal = savedRefusal;
    return accepted;
}

bool playIfLegal(Board& board, MoveWord move) {
    return isPseudoLegal(board, move) && board.makeMove(move);
}

bool hasLegalMove(Board& board) {
    for (Piece* p : board.pieces[board.sideToMove]) {
        if (!p->alive) continue;
        p->generateMoves();
        for (int i = 0; i < p->moveCount; ++i)
            if (isLegalMove(board, p->moves[i])) return true;
    }
    return false;
}
