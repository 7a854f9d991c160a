#include "app/MatchCommands.h"

#include "app/ChessApp.h"
#include "game/DrawDecision.h"
#include "game/Game.h"

#include <cstdio>

namespace {

const char* sideName(int side) {
    return side == Red ? "Red" : "Blue";
}

// True when a human is to move in a game that goes on; otherwise says why not. `what` names
// the command for the message.
bool humanTurn(ChessApp& app, const char* what) {
    const Game& game = *app.game;
    char text[128];
    if (game.gameOver) {
        app.showMessage("The game is over");
        return false;
    }
    if (game.players[game.sideToMove]->kind != PlayerKind::Human || app.searching) {
        std::snprintf(text, sizeof text, "%s is for the human to move", what);
        app.showMessage(text);
        return false;
    }
    return true;
}

} // namespace

void resignGame(ChessApp& app) {
    if (!humanTurn(app, "Resign")) return;
    app.dropChosenMove();
    app.game->resign();
}

void offerDraw(ChessApp& app) {
    if (!humanTurn(app, "Offer draw")) return;
    Game& game = *app.game;
    const int side = game.sideToMove;
    const int other = side ^ 1;
    char text[128];
    if (game.players[other]->kind == PlayerKind::Computer) {
        switch (judgeDrawOffer(game)) {
        case DrawVerdict::Accept:
            app.dropChosenMove();
            std::snprintf(text, sizeof text, "%s accepts the draw", sideName(other));
            game.finish(GameResult::AgreedDraw, -1, text);
            break;
        case DrawVerdict::Decline:
            std::snprintf(text, sizeof text, "%s declines the draw", sideName(other));
            app.showMessage(text);
            break;
        case DrawVerdict::Interrupted:
            break;
        }
        return;
    }
    switch (game.offerDraw()) {
    case Game::DrawOffer::Made:
        std::snprintf(text, sizeof text,
                      "%s offers a draw: %s agrees with Offer draw before moving", sideName(side),
                      sideName(other));
        app.showMessage(text);
        break;
    case Game::DrawOffer::AlreadyMade:
        std::snprintf(text, sizeof text, "%s's draw offer stands", sideName(side));
        app.showMessage(text);
        break;
    case Game::DrawOffer::Agreed:
        app.dropChosenMove();
        break;
    }
}
