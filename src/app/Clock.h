// The clocks the window program paces itself by, in nanoseconds.
#pragma once

#include <chrono>
#include <time.h>

// The steady clock: frames, timers and the search's event pump.
inline long long steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Processor time of the whole process: the software renderer draws on threads of its own.
inline long long processorNanos() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}
