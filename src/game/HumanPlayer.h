// The human player: hands over the move the user picked with the mouse.
#pragma once

#include "game/Player.h"

class HumanPlayer : public Player {
  public:
    explicit HumanPlayer(Game* game);
    bool play() override;
};
