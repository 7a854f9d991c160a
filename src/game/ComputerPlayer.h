// The computer player: opening book first, then iterative-deepening alpha-beta search.
#pragma once

#include "ai/Evaluation.h"
#include "ai/MasterSearch.h"
#include "ai/TimeManager.h"
#include "game/Player.h"
#include "game/ThinkingTime.h"
#include "rules/Types.h"

struct ScoredMove {
    MoveWord move;
    int score;
};

class TimeSource;

class ComputerPlayer : public Player {
  public:
    static constexpr int MoveStackSize = 16384;
    static constexpr int MaxPly = 100;
    static constexpr int HistorySize = 8100;
    static constexpr int NoScore = -999999999;
    static constexpr int Infinity = 10000;
    // Room one ply may need on the move stack: 16 pieces with a full move list each.
    static constexpr int MaxMovesPerPly = 16 * 20;

    int maxIteration;
    int iteration;
    int nodes;
    int ply;
    int selDepth; // the deepest ply the current search has reached, quiescence included
    // Moves the search must not play from the root (and the book must not offer); set by the
    // engine tool, empty in the game.
    static constexpr int MaxBannedMoves = 16 * 20;
    MoveWord bannedMoves[MaxBannedMoves];
    int bannedCount;
    // Set by whoever runs the search without a window (the engine tool): ends it as the game's
    // pause does; it clears it before each search.
    bool stopSearch;
    // When above 0, exactly this many iterations run, whatever the level and the material.
    int fixedIterations;
    ScoredMove moveStack[MoveStackSize];
    int firstMove[MaxPly];
    int lastMove[MaxPly];
    MoveWord pv[MaxPly][MaxPly];
    int pvLength[MaxPly];
    bool followPv;
    int historyScores[HistorySize];
    Evaluation evaluation; // scores the positions of the game it plays in
    // The moves taken back (waiting for Forward) while a search runs over their record entries.
    HistoryEntry keptRedoMoves[RecordSize];
    // The strong search, used instead of the levels when the listener gives it a time.
    SteadySearchClock masterClock;
    MasterSearch master;

    // A time limit for the next think() only (without one, the level alone bounds it).
    bool timeLimited = false;
    TimeSource* timeSource = nullptr;
    ThinkingTime limit{0, 0};
    long long searchStart = 0;
    // The running iteration is past the hard limit and is being given up.
    bool timeUp = false;
    // The line and score of the last finished iteration.
    MoveWord finishedLine[MaxPly];
    int finishedLength = 0;
    int finishedScore = 0;
    // On a clock: what a move has lately cost the computer's clock besides thinking.
    long long overheadMillis = 0;

    explicit ComputerPlayer(Game* game);
    bool play() override;
    // The search of play() without handing a move over: the score for the side to move and
    // the best line in pv[0]; false when the game was paused meanwhile (the position is
    // then as it was).
    bool think(int& score);
    // Limits the next think() to `time`, read from `source`: no iteration starts after the
    // soft limit, and at the hard one the running iteration is given up, the last finished
    // iteration's move standing. The first iteration always finishes.
    void limitTime(TimeSource& source, ThinkingTime time);

    int search(int alpha, int beta, int depth);
    int quiesce(int alpha, int beta);
    int searchMoves(int alpha, int beta, int depth, bool capturesOnly, bool& legal);
    void collectMoves();
    void collectCaptures();
    void pickMove(int index);
    void sortPv();
    void reportProgress(int score);
    bool isBanned(MoveWord move) const;
    // The search was told to end: the game paused, or stopSearch set.
    bool interrupted() const;

  protected:
    // Called after every completed iteration with its score; the engine tool prints it.
    virtual void iterationDone(int score);

  private:
    // The search for the move to play, under the extended repetition rule unless it leaves no
    // move; false when the game was paused meanwhile.
    bool searchBestMove(int& score);
    // The same with the strong search within `limits`; `found` is false when there is no move
    // to play.
    bool searchMasterMove(const SearchLimits& limits, MoveWord& move, bool& found);
    // The iterative deepening: every iteration up to maxIteration; false when the game was
    // paused meanwhile. `score` is the last iteration's.
    bool iterate(int& score);
    // True when this node may not go deeper: the ply arrays, the move stack or the game
    // record have no room left for another level.
    bool atLimit() const;
    void handOver(MoveWord move);
    // Milliseconds since think() started.
    long long elapsed() const;
    // Sets timeUp once the hard limit has passed (never in the first iteration).
    void checkTime();
    // Fills this ply's part of the move stack: every move, or the captures only.
    void collect(bool capturesOnly);
    // Makes `move` followed by the next ply's line the best line of this ply.
    void extendPv(MoveWord move);
};
