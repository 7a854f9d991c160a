#include "BenchSuite.h"

const BenchPosition BenchPositions[] = {
    {"opening", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"},
};
const int BenchPositionCount = int(sizeof BenchPositions / sizeof BenchPositions[0]);
