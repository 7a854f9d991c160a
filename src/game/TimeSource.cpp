#include "game/TimeSource.h"

#include <chrono>

long long SteadyTimeSource::nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SteadyTimeSource& SteadyTimeSource::instance() {
    static SteadyTimeSource source;
    return source;
}
