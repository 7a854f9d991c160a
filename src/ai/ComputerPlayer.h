// The computer player: opening book first, then iterative-deepening alpha-beta search.
#pragma once

#include "rules/Player.h"
#include "rules/Types.h"

struct ScoredMove {
    MoveWord move;
    int score;
};

class ComputerPlayer : public Player {
  public:
    static constexpr int MoveStackSize = 16384;
    static constexpr int MaxPly = 100;
    static constexpr int HistorySize = 8100;
    static constexpr int NoScore = -999999999;
    static constexpr int Infinity = 10000;

    int maxIteration;
    int iteration;
    int nodes;
    int ply;
    ScoredMove moveStack[MoveStackSize];
    int firstMove[MaxPly];
    int lastMove[MaxPly];
    MoveWord pv[MaxPly][MaxPly];
    int pvLength[MaxPly];
    bool followPv;
    int historyScores[HistorySize];

    explicit ComputerPlayer(Game* game);
    bool play() override;

    int search(int alpha, int beta, int depth);
    int quiesce(int alpha, int beta);
    void collectMoves();
    void collectCaptures();
    void pickMove(int index);
    void sortPv();
    void reportProgress(int score);
};
