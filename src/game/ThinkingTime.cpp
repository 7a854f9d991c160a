#include "game/ThinkingTime.h"

#include <algorithm>

long long reservePerMove(long long overhead) {
    return std::clamp(2 * overhead, ReservePerMoveMillis, MaxReservePerMoveMillis);
}

long long usableTime(long long remaining, int movesLeft, long long reserve) {
    const long long kept = std::min(remaining, std::max(0LL, reserve) * std::max(1, movesLeft));
    return std::max(0LL, remaining - kept);
}

ThinkingTime thinkingTime(long long remaining, long long increment, int movesLeft,
                          long long reserve) {
    movesLeft = std::max(1, movesLeft);
    const long long usable = usableTime(remaining, movesLeft, reserve);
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
