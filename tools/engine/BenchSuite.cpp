#include "BenchSuite.h"

// Openings from common lines, middlegames and sharp positions from the engine's own games,
// and endgames with few attackers (which the computer searches deeper).
const BenchPosition BenchPositions[] = {
    {"opening", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"},
    {"opening", "r1bakabr1/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKABR1 w - - 0 4"},
    {"opening", "r1bakabr1/9/1cn3nc1/p1p1p3p/6p2/2P6/P3P1P1P/1CN1B1C2/9/R1BAKA1NR w - - 0 5"},
    {"middlegame", "3akab2/9/1c2b1n1c/p3p3p/9/9/P1r3P1P/R6C1/4A4/1NB1KABC1 w - - 0 14"},
    {"middlegame", "2baka3/9/2n3nC1/p1r1p1p1p/2b6/6P2/P3P3P/6N1R/9/2BAKAB2 w - - 0 17"},
    {"middlegame", "1nb1ka3/4a4/1C2b4/p3pR2p/6pn1/2P1r4/P5P1P/R3BK2N/3rA4/1NcA5 w - - 0 22"},
    {"tactical", "2b1ka3/4a1r2/9/5R2p/3n5/7N1/P3P1P1P/2r1B2R1/9/3AKAB2 w - - 0 27"},
    {"tactical", "3akab2/9/9/9/9/9/9/9/R8/1R1K5 w - - 0 30"},
    {"endgame", "3aka3/9/2n2R3/p1N6/8p/4r4/9/9/5K3/3c1A3 w - - 0 37"},
    {"endgame", "3k5/4a4/5a3/9/2P6/9/9/4N4/9/4K4 w - - 0 50"},
    {"endgame", "4k4/4a4/4ba3/9/6n2/9/9/9/4A4/3AK1R2 w - - 0 60"},
    {"endgame", "3k5/9/4b4/9/2p3p2/9/4P4/4C4/4A4/3AK4 w - - 0 45"},
    {"endgame", "5k3/9/9/9/9/4p4/2P3P2/9/4A4/4K4 w - - 0 70"},
};
const int BenchPositionCount = int(sizeof BenchPositions / sizeof BenchPositions[0]);
