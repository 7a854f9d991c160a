#include "game/DrawDecision.h"

#include "game/ComputerPlayer.h"
#include "game/Game.h"

#include <cstdlib>

namespace {

// Stands in for the game's listener while the short search runs: it asks for the short
// depth and keeps the status line and the window out of it.
class QuietListener : public GameListener {
  public:
    bool humanMove(int) override { return false; }
    bool computerMove(int, int, int, int) override { return true; }
    void syncModels() override {}
    void announceWinner(int) override {}
    void showMessage(const char*) override {}
    int maxDepth() override { return DrawSearchDepth; }
    bool useBook() override { return false; }
    void pumpMessage() override {}
};

} // namespace

bool acceptsDraw(int score) {
    return std::abs(score) <= DrawMargin;
}

DrawVerdict judgeDrawOffer(Game& game) {
    QuietListener quiet;
    GameListener* listener = game.listener;
    const bool extended = game.extendedRepetitionCheck;
    // Nothing can pause the game while no window event comes in; a game paused already is
    // judged all the same.
    const bool paused = game.paused;
    game.listener = &quiet;
    game.paused = false;
    int score = 0;
    const bool finished = game.computerPlayer->think(score);
    game.listener = listener;
    game.paused = paused;
    game.extendedRepetitionCheck = extended;
    if (!finished) return DrawVerdict::Interrupted;
    return acceptsDraw(score) ? DrawVerdict::Accept : DrawVerdict::Decline;
}
