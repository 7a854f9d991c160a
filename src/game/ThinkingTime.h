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
// search (frames, the window's events, a computer busy with other programs): at least this,
// at most the largest, twice what a move has been seen to cost in between.
constexpr long long ReservePerMoveMillis = 100;
constexpr long long MaxReservePerMoveMillis = 1000;

// The reserve for each move to come when a move has lately cost `overhead` milliseconds of
// the clock besides thinking.
long long reservePerMove(long long overhead);

// What may go on thinking over the rest of the game: `remaining` milliseconds less `reserve`
// for each of at most `movesLeft` moves (this one included) still to make; never below zero.
long long usableTime(long long remaining, int movesLeft, long long reserve);

// The time for the next move with `remaining` milliseconds on the clock, `increment` added
// after each move, at most `movesLeft` moves still to make and `reserve` kept for each.
ThinkingTime thinkingTime(long long remaining, long long increment, int movesLeft,
                          long long reserve = ReservePerMoveMillis);
