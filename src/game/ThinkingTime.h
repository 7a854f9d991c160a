// How long the computer may think about one move on a clock: a share of what is left plus
// most of the increment, kept inside the clock however many moves the game may still last.
#pragma once

struct ThinkingTime {
    // No iteration starts after `soft` milliseconds; the one running at `hard` is given up
    // and the last finished one's move is played.
    long long soft;
    long long hard;
};

// The moves a clock's time is spread over at most (most games end long before the draw by
// length).
constexpr int ExpectedMovesLeft = 40;
// Kept back from the clock for each move still to come, for what a move costs besides the
// search (its slide, frames).
constexpr long long ReservePerMoveMillis = 50;

// The time for the next move with `remaining` milliseconds on the clock, `increment` added
// after each move, and at most `movesLeft` moves (this one included) still to make.
ThinkingTime thinkingTime(long long remaining, long long increment, int movesLeft);
