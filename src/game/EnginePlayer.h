// A side played by an engine program the player configured: the game asks it for moves, it
// asks the engine and waits without holding the window, and every answer is judged by the
// rules before it is played. An engine that fails is stopped, the player is told why, and
// the built-in computer takes its seats.
#pragma once

#include "game/EngineClient.h"
#include "game/Player.h"
#include "rules/Perft.h"

#include <string>

class EnginePlayer : public Player {
  public:
    // The time an engine thinks about each move.
    static constexpr int DefaultMoveMillis = 2000;

    EngineClient client;
    int moveMillis = DefaultMoveMillis;

    EnginePlayer(Game* game, const std::string& commandLine, EngineDialect dialect,
                 bool dialectGiven);

    // Asks the engine for the side to move's move, and plays its answer once it has come.
    bool play() override;
    bool waiting() const override;
    // Drops a question whose position or turn has gone (Pause, Back, New, a player switch):
    // the engine is told to stop and its answer is thrown away. Reads the engine's output.
    void update();
    // "Engine 'X' <why>" for the status line.
    std::string failureMessage() const;

  private:
    void ask();
    // The built-in computer takes every seat this engine held; the player is told why.
    void handOverSeats();

    bool asked = false;
    int askedSide = 0, askedHistory = 0, askedPly = 0;
    MoveWord allowed[MaxLegalMoves];
    MoveWord banned[MaxLegalMoves];
};

// Milliseconds of the steady clock, the engines' time base.
long long engineClockMillis();
