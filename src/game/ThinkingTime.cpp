#include "game/ThinkingTime.h"

#include <algorithm>

ThinkingTime thinkingTime(long long remaining, long long increment, int movesLeft) {
    movesLeft = std::max(1, movesLeft);
    // What may be spent on thinking: the clock less a reserve for every move to come.
    const long long reserve = std::min(remaining, ReservePerMoveMillis * movesLeft);
    const long long usable = std::max(0LL, remaining - reserve);
    const long long target =
        usable / std::min(ExpectedMovesLeft, movesLeft) + std::max(0LL, increment) * 3 / 4;
    // A new iteration takes several times the ones before: none starts after half the
    // target. An iteration running long may use up to two targets, never more than a
    // quarter of what may be spent and half the increment that comes back (the increment
    // comes after the move: never more than half of what may be spent), so that even a
    // game of searches that all run to the limit keeps time on its clock.
    ThinkingTime t;
    t.hard = std::min(target * 2, usable / 4 + std::min(std::max(0LL, increment), usable) / 2);
    t.soft = std::min(target / 2, t.hard);
    return t;
}
