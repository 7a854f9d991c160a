// A player: what the game asks for the next move of one side.
#pragma once

class Game;

// Who plays a side: a human, the built-in computer or an engine program.
enum class PlayerKind : int { Human = 0, Computer = 1, Engine = 2 };

class Player {
  public:
    PlayerKind kind;
    Game* game;

    Player(PlayerKind kind_, Game* game_) : kind(kind_), game(game_) {}
    virtual ~Player() = default;
    // True once the side to move has moved (or the computer found no move at all);
    // false when nothing happened in this cycle.
    virtual bool play() = 0;
    // True while the player waits on something outside the game (an engine's answer): asking
    // again before that has come achieves nothing, so the caller may ask at its leisure.
    virtual bool waiting() const { return false; }
};
