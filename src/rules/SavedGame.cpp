// Provisional: replaced by the saved-game reader and writer.
#include "rules/Game.h"

bool Game::saveGame(const char*) {
    return false;
}
bool Game::loadGame(const char*) {
    return false;
}
