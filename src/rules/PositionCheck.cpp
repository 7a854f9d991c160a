#include "rules/PositionCheck.h"

#include "rules/Board.h"

namespace {

const char* const SideNames[2] = {"Red", "Blue"};
const char* const TypeNames[7] = {"king",    "advisor", "elephant", "horse",
                                  "chariot", "cannon",  "soldier"};

} // namespace

bool canEverStand(int type, int side, int file, int rank) {
    const int rel = relativeRank(side, rank);
    switch (type) {
    case PieceType::King:
        return file >= 3 && file <= 5 && rel >= 7;
    case PieceType::Advisor:
        return ((file == 3 || file == 5) && (rel == 7 || rel == 9)) || (file == 4 && rel == 8);
    case PieceType::Elephant:
        return ((file == 2 || file == 6) && (rel == 9 || rel == 5)) ||
               ((file == 0 || file == 4 || file == 8) && rel == 7);
    case PieceType::Soldier:
        return rel <= 4 || ((rel == 5 || rel == 6) && file % 2 == 0);
    default:
        return true;
    }
}

bool checkPosition(const Board& board, std::string& reason) {
    for (int side = Red; side <= Blue; ++side) {
        const Piece* king = board.pieces[side][0];
        if (!king->alive || king->type != PieceType::King) {
            reason = std::string(SideNames[side]) + " has no king";
            return false;
        }
    }
    for (int side = Red; side <= Blue; ++side)
        for (const Piece* p : board.pieces[side])
            if (p->alive && !canEverStand(p->type, p->side, p->file, p->rank)) {
                reason = std::string(SideNames[side]) + "'s " + TypeNames[p->type] +
                         " stands where no " + TypeNames[p->type] + " can go";
                return false;
            }
    if (board.kingsFacing()) {
        reason = "The kings face each other on an open file";
        return false;
    }
    const int waiting = board.sideToMove ^ 1;
    if (board.isInCheck(waiting)) {
        reason = std::string(SideNames[waiting]) + " is in check but " +
                 SideNames[board.sideToMove] + " is to move";
        return false;
    }
    return true;
}
