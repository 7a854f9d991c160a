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
    // The time an engine thinks about each move, unless the game is on a clock (the clock
    // then sets it, as for the built-in computer) or the Master time is set (the listener's
    // masterMoveTimeMs), which then holds for engines too.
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
    // A question is out whose position or turn has gone: update() should run soon.
    bool questionGone() const;
    // "Engine 'X' <why>" for the status line.
    std::string failureMessage() const;

    // Asks the engine for a move for the side to move in the board's position (a human's
    // hint), searched for `millis`; false when the engine has failed. The question is dropped
    // when the position changes or the engine's own turn comes.
    bool askHint(int millis);
    bool hintPending() const { return hintAsked; }
    // The hint's move once it has come and the rules accept it in the position it was asked
    // for, which is still on the board; taken once. An unacceptable answer stops the engine
    // like one on its own turn.
    bool takeHint(MoveWord& move);

  private:
    void ask();
    // The milliseconds the engine gets for the move to make now.
    int moveTime();
    // Puts the side to move's legal moves (and those the repetition rule alone refuses) to
    // the engine with a search of `millis`.
    void requestMoveFor(int millis);
    bool positionUnchanged(int side, int history, int ply) const;
    // The built-in computer takes every seat this engine held; the player is told why.
    void handOverSeats();

    bool asked = false;
    int askedSide = 0, askedHistory = 0, askedPly = 0;
    bool hintAsked = false, hintReady = false;
    int hintSide = 0, hintHistory = 0, hintPly = 0;
    MoveWord hintMove;
    MoveWord allowed[MaxLegalMoves];
    MoveWord banned[MaxLegalMoves];
};
