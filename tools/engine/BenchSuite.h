// The fixed positions that `bench` searches: its total node count is the search's signature.
#pragma once

struct BenchPosition {
    const char* kind; // opening, middlegame, tactical or endgame
    const char* fen;
};

extern const BenchPosition BenchPositions[];
extern const int BenchPositionCount;
