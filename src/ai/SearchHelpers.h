// The helper threads of a parallel search ("lazy SMP"): each searches the main search's
// position on a board of its own, sharing the main search's transposition table, so that what
// one thread finds out the others read instead of searching it again. The main search alone
// keeps time, reports and chooses the move; the helpers start with it and stop when it ends.
//
// Everything (threads, boards, searches) is made with the helpers, before any search: a search
// allocates nothing.
#pragma once

#include "ai/MasterSearch.h"
#include "rules/Board.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SearchHelpers {
  public:
    // `count` helpers for `main`, each with its own thread; throws std::system_error when
    // the system will not start a thread.
    SearchHelpers(MasterSearch& main, int count);
    ~SearchHelpers(); // stops any search and ends the threads
    SearchHelpers(const SearchHelpers&) = delete;
    SearchHelpers& operator=(const SearchHelpers&) = delete;

    int count() const { return int(helpers.size()); }
    // Copies `position` (the main search's board at its root) to every helper and starts them
    // searching it without limit, over the main search's root moves.
    void start(const Board& position, const MoveWord* rootMoves, int rootCount);
    // Asks every helper to stop and waits until all have.
    void stop();
    // The nodes the helpers have searched since they were started (read while they run).
    long long nodes() const;
    // Forgets what the helpers learnt about move order (a new game).
    void clearHistory();

  private:
    struct Helper {
        Board board;
        MasterSearch search;
        std::thread thread;
        Helper(MasterSearch& main, int index);
    };
    void run(Helper& helper);

    MasterSearch& main;
    std::vector<std::unique_ptr<Helper>> helpers;
    MoveWord rootMoves[MasterSearch::MaxMoves];
    int rootCount = 0;

    std::mutex mutex;
    std::condition_variable wake; // a search to start, or the end
    std::condition_variable done; // a helper finished its search
    int generation = 0;           // searches started so far
    int running = 0;              // helpers still searching the current one
    bool quitting = false;
};
