// The engine tool's command loop: the game's rules and computer player behind the text
// protocols of Xiangqi engines, UCI and UCCI.
#pragma once

#include "game/ComputerPlayer.h"
#include "game/Game.h"
#include "game/GameListener.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class InputQueue;

// Moves are read and written in engine coordinates (rules/MoveText.h).
class UciEngine : public GameListener {
  public:
    static constexpr int DefaultLevel = 4;
    static constexpr int MaxLevel = 8;
    // The deepest nominal depth `go depth` searches; deeper requests are clamped. The search's
    // ply arrays bound the depth it can reach with its extensions and quiescence.
    static constexpr int MaxSearchDepth = ComputerPlayer::MaxPly / 2;
    // A record longer than this is cut back before another move is played, keeping the moves
    // the repetition rules look at, so that any game length leaves the search its room.
    static constexpr int RecordLimit = RecordSize - ComputerPlayer::MaxPly - 20;
    static constexpr int RecordKeep = 20;

    // `input`, when given, is read during searches (stop, isready, ponderhit, quit); without
    // it every command is handled in turn.
    UciEngine(std::FILE* out, InputQueue* input = nullptr);
    ~UciEngine() override;

    // Handles one command line; false once the command was "quit".
    bool handle(const std::string& line);
    // Reads this opening book in place of the one found at start; false if it cannot be read.
    // Says nothing on standard output, which belongs to the protocol.
    bool useBookFile(const std::string& path);

    // What one search found.
    struct SearchResult {
        bool found = false; // false: no move to play (mated, or no legal move)
        MoveWord move;
        MoveWord ponder; // the expected reply, when `hasPonder`
        bool hasPonder = false;
        long long nodes = 0;
        double seconds = 0;    // wall clock
        double cpuSeconds = 0; // processor time of the searching thread
    };

    // How long a `go` may search; nothing set means the configured level.
    struct Limits {
        int depth = 0;                // nominal depth, 0 = none
        long long nodes = 0;          // 0 = none
        long long moveTime = -1;      // milliseconds, -1 = none
        long long time[2] = {-1, -1}; // clock of Red and Blue in milliseconds, -1 = none
        long long increment[2] = {0, 0};
        int movesToGo = 0; // 0 = sudden death
        bool infinite = false;
        bool ponder = false;
    };

    // Runs the game's computer player at a level on the current position. The position is
    // left as it was; with `printInfo` one info line per finished iteration is written.
    // Speeds are reported per second of processor time, which other work on the machine
    // does not distort.
    SearchResult think(int atLevel, bool withInfo);

    // Sets the position. A bad position changes nothing; moves are played up to the first
    // one the rules of movement and check refuse. False with `error` set on either fault.
    bool setPosition(const std::string& fen, const std::vector<std::string>& moves,
                     std::string& error);

    // GameListener: the engine has no window; the computer's move is noted, not made.
    bool humanMove(int side) override;
    bool computerMove(int side, int pieceIndex, int toFile, int toRank) override;
    void syncModels() override {}
    void announceWinner(int) override {}
    void showMessage(const char* text) override;
    int maxDepth() override { return level; }
    bool useBook() override { return ownBook; }
    // Called at every node of the search: reads commands and ends the search on time.
    void pumpMessage() override;

  private:
    class Searcher;
    using Clock = std::chrono::steady_clock;

    void commandUci(bool asUcci);
    void commandPosition(const std::vector<std::string>& words, size_t first);
    void commandBanMoves(const std::vector<std::string>& words);
    // False once a quit arrived during the search.
    bool commandGo(const std::vector<std::string>& words);
    void commandSetOption(const std::vector<std::string>& words);
    void commandDisplay();
    void commandPerft(int depth);
    void commandBench(int benchLevel);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool parseGo(const std::vector<std::string>& words, Limits& limits);
    void goDepth(const std::string& value, Limits& limits);
    void goValue(const std::string& word, const std::string& value, Limits& limits);
    void banAllMovesBut(const MoveWord* allowed, int allowedCount);
    void planTime(const Limits& limits);
    SearchResult search(const Limits& limits, bool withInfo);
    // One finished iteration: its info line, its best line kept, the time checked.
    void iterationDone(int score);
    // Reads the commands that matter while searching; the rest waits for the search's end.
    void pollInput();
    // After a search that must not answer yet (infinite, pondering): waits for the word.
    void waitForStop();
    // Whether the side to move has a move that movement and check allow.
    bool hasLegalMove();
    long long totalNodes() const;
    double elapsedMs() const;
    void setBookFile(const std::string& path);
    void seedRandom(unsigned seed);

    std::FILE* out;
    InputQueue* input;
    std::unique_ptr<Game> game;
    std::unique_ptr<Searcher> searcher;
    bool ucci = false;
    int level = DefaultLevel;
    int configuredLevel = DefaultLevel;
    bool ownBook = false;
    bool ponderOption = false;
    unsigned seedOption = 0;
    std::string bookFile; // the book read, empty when none was found
    bool printInfo = false;
    bool moveChosen = false;
    MoveWord chosen;

    // The search under way.
    bool searching = false;
    bool infinite = false;  // answers only after stop (or ponderhit when pondering)
    bool pondering = false; // the clock does not run until ponderhit
    bool stopRequested = false;
    bool quitRequested = false;
    bool inputBlocked = false; // a command waits that only the end of the search handles
    long long nodeLimit = 0;
    bool depthLimited = false;    // go depth N: the search ends by itself
    double softMs = -1;           // no new iteration once this is spent, -1 = no clock
    double hardMs = -1;           // the search ends here whatever it is doing
    bool timedByClock = false;    // a game clock (not a fixed time per move) set the limits
    Clock::time_point start;      // of the search
    Clock::time_point clockStart; // of the time the clock counts (ponderhit moves it)
    double cpuStart = 0;
    double lastIterationEnd = 0; // ms since clockStart
    double lastIterationMs = 0;
    int iterationsDone = 0;
    int pollCount = 0;
    long long nodeBase = 0; // nodes moved out of the player's int counter
    MoveWord bestLine[ComputerPlayer::MaxPly];
    int bestLength = 0;
    std::string pendingLine; // reused buffer for the command looked at during the search
};
