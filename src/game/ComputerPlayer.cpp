// The computer player: a book move when the opening book knows the position, otherwise an
// iterative-deepening alpha-beta search in negamax form on the live game, with the previous
// iteration's line searched first, history-ordered quiet moves, captures ordered by victim
// and attacker, a check extension and a capture-only quiescence search.
#include "game/ComputerPlayer.h"

#include "ai/OpeningBook.h"
#include "game/Game.h"
#include "game/TimeSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

inline int historyIndex(MoveWord m) {
    return m.fromSquare() * SquareCount + m.toSquare();
}

} // namespace

ComputerPlayer::ComputerPlayer(Game* game_)
    : Player(PlayerKind::Computer, game_), maxIteration(0), iteration(0), nodes(0), ply(0),
      selDepth(0), bannedMoves(), bannedCount(0), stopSearch(false), fixedIterations(0),
      moveStack(), firstMove(), lastMove(), pv(), pvLength(), followPv(false), historyScores(),
      evaluation(*game_), keptRedoMoves(), masterClock(), master(*game_, masterClock),
      finishedLine() {
    // The window is asked often enough to answer within a frame or two.
    master.pollEvery = 64;
}

namespace {

// The game's window during a strong search: events go through, a pause stops it, and the
// status line shows each finished iteration.
class GameSearchObserver : public SearchObserver {
  public:
    GameSearchObserver(Game& game, MasterSearch& search) : game(game), search(search) {}
    void poll() override {
        game.listener->pumpMessage();
        if (game.paused) search.stop();
    }
    void iterationDone(const SearchReport& r) override {
        if (r.multiPv != 1 || r.bound != 0) return;
        char text[100];
        std::snprintf(text, sizeof text, "Iteration: %d  Nodes: %lld  Score:%d", r.depth, r.nodes,
                      r.score);
        game.listener->showMessage(text);
    }

  private:
    Game& game;
    MasterSearch& search;
};

} // namespace

void ComputerPlayer::limitTime(TimeSource& source, ThinkingTime time) {
    timeLimited = true;
    timeSource = &source;
    limit = time;
}

long long ComputerPlayer::elapsed() const {
    return timeSource->nowMillis() - searchStart;
}

void ComputerPlayer::checkTime() {
    if (timeLimited && iteration > 1 && elapsed() >= limit.hard) timeUp = true;
}

bool ComputerPlayer::play() {
    Game& g = *game;
    GameListener* listener = g.listener;

    // The book's lines begin at the standard start: a set-up position never asks it.
    MoveWord bookMove;
    if (listener->useBook() && g.fromStandardStart() && g.book->findMove(g, bookMove) &&
        !isBanned(bookMove)) {
        listener->showMessage("Book move");
        handOver(bookMove);
        return true;
    }

    // On a clock the clock sets each move's time, the strong search's too: a share of what is
    // left, keeping back for every move still to come what a move costs besides thinking.
    GameClock& clock = g.clock;
    const int side = g.sideToMove;
    const bool onClock = clock.enabled && !timeLimited;
    const int movesLeft = (Game::DrawMoveCount + 2 - g.historyCount) / 2;
    long long reserve = 0;
    if (onClock) {
        // What this turn took before the search (frames, the window's events) is what a move
        // costs the clock besides thinking; a high cost fades over a few moves.
        overheadMillis = std::max(clock.runningFor(), overheadMillis * 3 / 4);
        reserve = reservePerMove(overheadMillis);
    }

    const int masterMs = listener->masterMoveTimeMs();
    if (masterMs > 0) {
        SearchLimits limits;
        if (onClock) {
            limits.time[side] = usableTime(clock.left(side), movesLeft, reserve);
            limits.increment[side] = clock.incrementMillis;
            if (movesLeft < ExpectedMovesLeft) limits.movesToGo = movesLeft;
        } else {
            limits.moveTime = masterMs;
        }
        // The search's trial moves are written over the record entries past the current
        // position, where the moves taken back wait for Forward: kept aside while it runs.
        const int kept = g.redoCount;
        std::memcpy(keptRedoMoves, g.history + g.historyCount, sizeof(HistoryEntry) * size_t(kept));
        MoveWord move;
        bool found = false;
        const bool finished = searchMasterMove(limits, move, found);
        std::memcpy(g.history + g.historyCount, keptRedoMoves, sizeof(HistoryEntry) * size_t(kept));
        if (!finished) return false; // paused: the board is back as it was
        if (found) handOver(move);
        return true;
    }
    if (onClock)
        limitTime(*clock.source,
                  thinkingTime(clock.left(side), clock.incrementMillis, movesLeft, reserve));
    int score = 0;
    if (!think(score)) return false; // interrupted: the board is back as it was

    // Mated, or no move at all that the rules accept: nothing to hand over.
    if (score == -Infinity || score == Infinity || pvLength[0] == 0) return true;
    handOver(pv[0][0]);
    return true;
}

bool ComputerPlayer::think(int& score) {
    Game& g = *game;
    // The search's trial moves are written over the record entries past the current position,
    // where the moves taken back wait for Forward: they are kept aside while it runs.
    const int kept = g.redoCount;
    std::memcpy(keptRedoMoves, g.history + g.historyCount, sizeof(HistoryEntry) * size_t(kept));
    score = 0;
    timeUp = false;
    if (timeLimited) searchStart = timeSource->nowMillis();
    const bool finished = searchBestMove(score);
    timeLimited = false;
    timeUp = false;
    std::memcpy(g.history + g.historyCount, keptRedoMoves, sizeof(HistoryEntry) * size_t(kept));
    return finished;
}

bool ComputerPlayer::searchBestMove(int& score) {
    Game& g = *game;
    g.extendedRepetitionCheck = true;
    if (!iterate(score)) return false;
    // No move at all although the side is not mated: every move would bring back a position
    // of 11 to 18 half-moves ago. The game goes on under the basic repetition rule (the one
    // its end-of-game test applies), so choose among the moves that rule allows.
    if (pvLength[0] == 0 && score != -Infinity) {
        g.extendedRepetitionCheck = false;
        if (!iterate(score)) return false;
    }
    return true;
}

bool ComputerPlayer::searchMasterMove(const SearchLimits& limits, MoveWord& move, bool& found) {
    Game& g = *game;
    GameSearchObserver observer(g, master);
    // The root's moves are those the game's rules allow the computer; when the extended
    // repetition rule leaves none, those of the basic rule (as the levels do).
    g.extendedRepetitionCheck = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        MoveWord allowed[MasterSearch::MaxMoves];
        int allowedCount = 0;
        for (Piece* p : g.pieces[g.sideToMove]) {
            if (!p->alive) continue;
            p->generateMoves();
            for (int k = 0; k < p->moveCount && allowedCount < MasterSearch::MaxMoves; ++k)
                if (!isBanned(p->moves[k])) allowed[allowedCount++] = p->moves[k];
        }
        const MasterResult r = master.think(limits, &observer, allowed, allowedCount);
        if (g.paused) return false;
        if (r.found) {
            move = r.move;
            found = true;
            return true;
        }
        g.extendedRepetitionCheck = false;
    }
    return true;
}

bool ComputerPlayer::iterate(int& score) {
    Game& g = *game;
    nodes = 0;
    ply = 0;
    selDepth = 0;
    firstMove[0] = 0;
    maxIteration = fixedIterations > 0 ? fixedIterations
                                       : g.listener->maxDepth() + evaluation.extraSearchDepth();
    std::memset(historyScores, 0, sizeof historyScores);
    // The line of the previous move's search says nothing about this position: start clean,
    // so that a position and a level always give the same search.
    std::memset(pv, 0, sizeof pv);
    std::memset(pvLength, 0, sizeof pvLength);

    score = 0;
    int finished = 0;
    for (iteration = 1; iteration <= maxIteration; ++iteration) {
        // On a time limit a new iteration would not finish in the time that is left.
        if (timeLimited && iteration > 1 && elapsed() >= limit.soft) break;
        followPv = true;
        score = search(-Infinity, Infinity, iteration);
        if (interrupted()) return false;
        if (timeUp) {
            // Given up: the last finished iteration's line and score stand.
            std::memcpy(pv[0], finishedLine, sizeof(MoveWord) * size_t(finishedLength));
            pvLength[0] = finishedLength;
            score = finishedScore;
            timeUp = false;
            break;
        }
        finished = iteration;
        finishedLength = pvLength[0];
        std::memcpy(finishedLine, pv[0], sizeof(MoveWord) * size_t(finishedLength));
        finishedScore = score;
        reportProgress(NoScore);
        iterationDone(score);
    }
    iteration = finished;
    reportProgress(score);
    return true;
}

void ComputerPlayer::handOver(MoveWord move) {
    Game& g = *game;
    const Piece* p = g.grid[move.fromSquare()];
    if (!p) return;
    g.listener->computerMove(g.sideToMove, p->index, move.toFile(), move.toRank());
}

void ComputerPlayer::iterationDone(int) {}

bool ComputerPlayer::isBanned(MoveWord move) const {
    for (int i = 0; i < bannedCount; ++i)
        if (bannedMoves[i] == move) return true;
    return false;
}

bool ComputerPlayer::interrupted() const {
    return game->paused || stopSearch;
}

bool ComputerPlayer::atLimit() const {
    return ply >= MaxPly - 1 || firstMove[ply] + MaxMovesPerPly > MoveStackSize ||
           game->historyCount >= RecordSize;
}

int ComputerPlayer::search(int alpha, int beta, int depth) {
    if (depth == 0) return quiesce(alpha, beta);

    Game& g = *game;
    g.listener->pumpMessage();
    if (interrupted() || timeUp) return 0;

    if (++nodes % 1000 == 0) {
        reportProgress(NoScore);
        checkTime();
    }
    pvLength[ply] = ply;
    if (ply > selDepth) selDepth = ply;
    if (atLimit()) return evaluation.evaluate();

    const bool inCheck = g.isInCheck(g.sideToMove);
    if (inCheck) ++depth;

    collectMoves();
    if (followPv) sortPv();

    bool legal = false;
    const int best = searchMoves(alpha, beta, depth, false, legal);
    if (legal) return best;
    return inCheck ? ply - Infinity : 0;
}

// Plays this ply's moves in order and searches each reply: the main search one ply less deep
// (a move that raises alpha earns a history bonus of that depth), or the capture search. Returns
// beta at a cut-off, else the best score above alpha (alpha when none was); `legal` tells
// whether the referee accepted any move.
int ComputerPlayer::searchMoves(int alpha, int beta, int depth, bool capturesOnly, bool& legal) {
    Game& g = *game;
    for (int i = firstMove[ply]; i < lastMove[ply]; ++i) {
        pickMove(i);
        const MoveWord move = moveStack[i].move;
        if (!g.makeMove(move)) continue;
        ++ply;
        const int score =
            capturesOnly ? -quiesce(-beta, -alpha) : -search(-beta, -alpha, depth - 1);
        g.unmakeMove();
        --ply;
        legal = true;
        if (score > alpha) {
            if (!capturesOnly) historyScores[historyIndex(move)] += depth;
            if (score >= beta) return beta;
            alpha = score;
            extendPv(move);
        }
    }
    return alpha;
}

// The best line from this ply: the move, then the line found below it.
void ComputerPlayer::extendPv(MoveWord move) {
    MoveWord* line = pv[ply];
    const MoveWord* childLine = pv[ply + 1];
    line[ply] = move;
    for (int j = ply + 1; j < pvLength[ply + 1]; ++j) line[j] = childLine[j];
    pvLength[ply] = pvLength[ply + 1];
}

int ComputerPlayer::quiesce(int alpha, int beta) {
    Game& g = *game;
    // Paused or stopped: the search unwinds and neither counts nor reports any more (a report
    // now would put the search back on the status line that the pause has cleared).
    if (interrupted()) return 0;
    if (++nodes % 1000 == 0) {
        reportProgress(NoScore);
        checkTime();
    }
    // Capture sequences can run long between two nodes of the main search: the pump is asked
    // here too, now and then, and once paused every node returns at once.
    if ((nodes & 255) == 0) g.listener->pumpMessage();
    if (interrupted() || timeUp) return 0;
    pvLength[ply] = ply;
    if (ply > selDepth) selDepth = ply;
    if (atLimit()) return evaluation.evaluate();

    const bool inCheck = g.isInCheck(g.sideToMove);
    if (inCheck) {
        // No standing pat in check: every reply is looked at.
        collectMoves();
    } else {
        const int stand = evaluation.evaluate();
        if (stand >= beta) return beta;
        if (stand > alpha) alpha = stand;
        collectCaptures();
    }
    if (followPv) sortPv();

    bool legal = false;
    alpha = searchMoves(alpha, beta, 0, true, legal);
    if (inCheck && !legal) return ply - Infinity;
    return alpha;
}

// Appends the moves (or only the captures) of the side to move to this ply's part of the
// move stack. A capture is ordered by the value of its victim, then by the cheapness of its
// attacker; a quiet move by how often it raised alpha so far.
void ComputerPlayer::collect(bool capturesOnly) {
    const Game& g = *game;
    int n = firstMove[ply];
    for (Piece* p : g.pieces[g.sideToMove]) {
        if (!p->alive) continue;
        if (capturesOnly)
            p->generateCaptures();
        else
            p->generateMoves();
        for (int k = 0; k < p->moveCount; ++k) {
            const MoveWord m = p->moves[k];
            if (ply == 0 && bannedCount > 0 && isBanned(m)) continue;
            const Piece* victim = g.grid[m.toSquare()];
            moveStack[n].move = m;
            moveStack[n].score = victim ? 1000000 + 10 * victim->baseValue - p->baseValue
                                        : historyScores[historyIndex(m)];
            ++n;
        }
    }
    lastMove[ply] = n;
    firstMove[ply + 1] = n;
}

void ComputerPlayer::collectMoves() {
    collect(false);
}

void ComputerPlayer::collectCaptures() {
    collect(true);
}

void ComputerPlayer::pickMove(int index) {
    int best = index;
    int bestScore = moveStack[index].score;
    const int end = lastMove[ply];
    for (int i = index + 1; i < end; ++i)
        if (moveStack[i].score > bestScore) {
            bestScore = moveStack[i].score;
            best = i;
        }
    if (best != index) {
        const ScoredMove t = moveStack[index];
        moveStack[index] = moveStack[best];
        moveStack[best] = t;
    }
}

void ComputerPlayer::sortPv() {
    followPv = false;
    const MoveWord wanted = pv[0][ply];
    for (int i = firstMove[ply]; i < lastMove[ply]; ++i) {
        if (moveStack[i].move == wanted) {
            followPv = true;
            moveStack[i].score += 10000000;
            return;
        }
    }
}

void ComputerPlayer::reportProgress(int score) {
    char text[100];
    if (score == NoScore)
        std::snprintf(text, sizeof text, "Iteration: %d  Nodes: %d", iteration, nodes);
    else
        std::snprintf(text, sizeof text, "Iteration: %d  Nodes: %d  Score:%d", iteration, nodes,
                      score);
    game->listener->showMessage(text);
}
