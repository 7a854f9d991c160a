// A player: what the game asks for the next move of one side.
#pragma once

class Game;

// Who plays a side; the numbers are also the values of the RedPlayer and BluePlayer settings.
enum class PlayerKind : int { Human = 0, Computer = 1 };

class Player {
  public:
    PlayerKind kind;
    Game* game;

    Player(PlayerKind kind_, Game* game_) : kind(kind_), game(game_) {}
    virtual ~Player() = default;
    // True once the side to move has moved (or the computer found no move at all);
    // false when nothing happened in this cycle.
    virtual bool play() = 0;
};
