// Provisional: replaced by the evaluation.
#include "rules/Board.h"

void Board::countPieces() {}
int Board::extraSearchDepth() {
    return 0;
}
int Board::evaluateSide(int) {
    return 0;
}
int Board::evaluate() {
    return 0;
}
