// The weights of the strong search's evaluation, one middle-game and one endgame value per
// term, in centipawns. The evaluation counts how often each term occurs in a position; its
// score is the sum of count times weight, blended between the two values by how much attacking
// material (chariots, horses, cannons) is left. The table itself lives in MasterWeights.cpp,
// which quendar-tune (tools/tune) reads and rewrites.
#pragma once

struct MasterWeight {
    int mg;
    int eg;
};

namespace MasterTerm {
// Tables by square are folded on the middle file (every one is symmetric): 10 rows from the
// side's own view (0 the opposing back rank, 9 its own) by 5 columns (the file or its mirror).
constexpr int Rows = 10;
constexpr int Columns = 5;
constexpr int SquaresPerType = Rows * Columns;

enum : int {
    Material = 0,                               // by piece type, King .. Soldier
    Square = Material + 7,                      // by piece type, row and column
    ChariotReach = Square + 7 * SquaresPerType, // per empty square it sees
    HorseReach = ChariotReach + 1,              // per square it can go to
    CannonReach = HorseReach + 1,               // per move or capture
    CannonLine = CannonReach + 1,               // on the enemy king's line, by pieces between
    GuardAdvisor = CannonLine + 4,              // missing advisors times enemy attackers, by kind
    GuardElephant = GuardAdvisor + 4,           // missing elephants times enemy attackers
    Tempo = GuardElephant + 4,                  // the side to move
    Count = Tempo + 1
};

// The kinds of attacker the guard terms count: chariots, horses, cannons, soldiers across
// the river.
constexpr int AttackerKinds = 4;

// The blend: a chariot counts 4, a horse or cannon 1; 24 (all of them) is the full middle game.
constexpr int MaxPhase = 24;
} // namespace MasterTerm

extern const MasterWeight MasterWeights[MasterTerm::Count];
