#include "game/GameResult.h"

#include <cstdio>

namespace {

const char* sideName(int side) {
    return side == 0 ? "Red" : "Blue";
}

} // namespace

bool isDraw(GameResult result) {
    return result == GameResult::AgreedDraw || result == GameResult::MoveLimit;
}

void formatResult(GameResult result, int winner, char* text, size_t size) {
    const char* w = sideName(winner);
    const char* loser = sideName(winner ^ 1);
    switch (result) {
    case GameResult::None:
        std::snprintf(text, size, "%s", "");
        break;
    case GameResult::Checkmate:
        std::snprintf(text, size, "%s wins by checkmate", w);
        break;
    case GameResult::NoLegalMove:
        std::snprintf(text, size, "%s wins: %s has no legal move", w, loser);
        break;
    case GameResult::Time:
        std::snprintf(text, size, "%s lost on time", loser);
        break;
    case GameResult::Resignation:
        std::snprintf(text, size, "%s resigns; %s wins", loser, w);
        break;
    case GameResult::AgreedDraw:
        std::snprintf(text, size, "%s", "Draw agreed");
        break;
    case GameResult::MoveLimit:
        std::snprintf(text, size, "%s", "Draw by the 300-move rule");
        break;
    }
}
