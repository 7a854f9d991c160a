#include "game/HumanPlayer.h"

#include "game/Game.h"

HumanPlayer::HumanPlayer(Game* game_) : Player(PlayerKind::Human, game_) {}

bool HumanPlayer::play() {
    // A human's moves are held only to the basic repetition rule.
    game->extendedRepetitionCheck = false;
    return game->listener->humanMove(game->sideToMove);
}
