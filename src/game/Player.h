// A player: what the game asks for the next move of one side.
#pragma once

class Game;

class Player {
  public:
    enum Kind { HumanKind = 0, ComputerKind = 1 };

    int kind;
    Game* game;

    Player(int kind_, Game* game_) : kind(kind_), game(game_) {}
    virtual ~Player() = default;
    // True once the side to move has moved (or the computer found no move at all);
    // false when nothing happened in this cycle.
    virtual bool play() = 0;
};
