// The analysis board: an engine thinks about the position on the board without end, and
// its best lines, judged by the rules and scored from Red's view, are kept for the window to
// show. It follows the board by itself: whenever the position differs from the one being
// analysed (a move, Back, Forward, Open, a set-up), it starts again on the new one.
#pragma once

#include "game/EngineClient.h"
#include "rules/Types.h"

#include <memory>
#include <string>

class Game;

class Analysis {
  public:
    static constexpr int MaxLines = EngineClient::MaxLines;
    static constexpr int MaxMoves = EngineInfo::MaxLine;

    // One line of the engine, from the position on the board.
    struct Line {
        int depth = 0;
        bool mate = false; // `score` is a mate in that many moves (Red mates when positive)
        int score = 0;     // centipawns from Red's view
        long long nps = -1;
        int sideToMove = 0; // who makes the first move of the line
        MoveWord moves[MaxMoves];
        PositionSnapshot before[MaxMoves]; // the position before each move
        int length = 0;                    // the leading moves the rules accept
    };

    // `builtInCommand` starts the project's own engine, which analyses with the built-in
    // search when no engine of the player's is configured.
    Analysis(Game* game, const std::string& builtInCommand);
    ~Analysis();

    // Analysis on with this engine (null: the built-in strong search), or off.
    void start(EngineClient* engine);
    void stop();
    bool on() const { return client != nullptr; }
    // The engine that analyses (null while off).
    const EngineClient* engine() const { return client; }
    // While suspended (a file dialog runs) the engine does not think.
    void suspend(bool suspended);
    // The search's figures as of the latest poll: the deepest depth the engine has reported,
    // its latest speed (worked out from nodes and time when it gives none), and how long it
    // has searched this position by our own clock, which runs on while the engine is silent.
    struct Figures {
        int depth = -1;
        long long nps = -1;
        long long elapsedMillis = 0;
        bool running = false; // the engine searches this position: the time runs
        bool operator==(const Figures& o) const {
            return depth == o.depth && nps == o.nps && running == o.running &&
                   elapsedMillis / 1000 == o.elapsedMillis / 1000;
        }
        bool operator!=(const Figures& o) const { return !(*this == o); }
    };

    // Reads the engine; starts again when the position has changed. True when what the
    // panel shows changed (the lines, or the figures, the time in whole seconds included)
    // and the window should draw it.
    bool poll(long long nowMillis);
    bool poll() { return poll(engineClockMillis()); }
    // Milliseconds until the time shown moves on to its next second, when poll() should run
    // again (0 once that second has come); -1 while it stands (off, suspended, no search).
    long long millisUntilTick(long long nowMillis) const;

    // The panel's texts: the figures ("d21 350k/s"), the time searched ("1:05"), and the
    // head of line `index` ("d20 +0.43": its depth and score from Red's view in pawns, or
    // "M3"/"-M3" for a mate in that many moves).
    void figuresText(char* text, size_t size) const;
    void timeText(char* text, size_t size) const;
    void lineText(int index, char* text, size_t size) const;
    // The position on the board is not the one analysed: poll() should run soon.
    bool behind() const { return client && !suspended && !samePosition(); }
    // Ends the built-in engine's process (the program ends).
    void quit();
    // The project's own engine, once it has been needed (null before).
    EngineClient* builtInEngine() { return builtInClient.get(); }

    const std::string& engineName() const;
    // Why the chosen engine was stopped, for the status line; empty while it works. Taken
    // (and cleared) by the caller.
    std::string takeFailure();

    Line lines[MaxLines];
    int lineCount = 0;
    Figures figures;
    long long reports = 0; // info lines taken, all positions together

  private:
    void restart();
    bool samePosition() const;
    void readLines();
    Figures currentFigures(long long nowMillis) const;
    EngineClient& builtIn();

    Game* game;
    std::string builtInCommandLine;
    std::unique_ptr<EngineClient> builtInClient;
    EngineClient* client = nullptr;
    bool suspended = false;
    std::string failure;
    // The position being analysed.
    uint64_t analysedHash = 0;
    int analysedSide = -1;
    int analysedHistory = -1;
    long long seenReports = -1;
    Board* scratch;
};
