#include "game/EnginePlayer.h"

#include "game/ComputerPlayer.h"
#include "game/Game.h"
#include "rules/Legality.h"

#include <chrono>

long long engineClockMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

EnginePlayer::EnginePlayer(Game* game_, const std::string& commandLine, EngineDialect dialect,
                           bool dialectGiven)
    : Player(PlayerKind::Engine, game_), client(commandLine, dialect, dialectGiven) {}

bool EnginePlayer::waiting() const {
    return asked && !client.answerReady && !client.failed();
}

std::string EnginePlayer::failureMessage() const {
    return "Engine '" + client.name() + "' " + client.failure();
}

void EnginePlayer::ask() {
    Game& g = *game;
    // The engine is held to the rules a human is held to: the basic repetition rule. Moves
    // that rule refuses although an engine would think them possible are left out of its
    // choice, so that it does not lose its seat over a repetition.
    int count = legalMoves(g, allowed);
    g.repetitionCheck = false;
    MoveWord unrestricted[MaxLegalMoves];
    const int all = legalMoves(g, unrestricted);
    g.repetitionCheck = true;
    int bannedCount = 0;
    for (int i = 0; i < all; ++i) {
        bool found = false;
        for (int j = 0; j < count && !found; ++j) found = allowed[j] == unrestricted[i];
        if (!found) banned[bannedCount++] = unrestricted[i];
    }
    const bool restrict = bannedCount > 0;
    client.requestMove(g, moveMillis, restrict ? allowed : nullptr, restrict ? count : 0,
                       restrict ? banned : nullptr, bannedCount, engineClockMillis());
    asked = true;
    askedSide = g.sideToMove;
    askedHistory = g.historyCount;
    askedPly = g.plyCount;
}

void EnginePlayer::update() {
    Game& g = *game;
    if (asked &&
        (g.paused || g.gameOver || g.sideToMove != askedSide || g.historyCount != askedHistory ||
         g.plyCount != askedPly || g.players[askedSide] != this)) {
        client.cancel(engineClockMillis());
        asked = false;
    }
    client.poll(engineClockMillis());
}

bool EnginePlayer::play() {
    Game& g = *game;
    g.extendedRepetitionCheck = false;
    if (!asked || g.sideToMove != askedSide || g.historyCount != askedHistory ||
        g.plyCount != askedPly) {
        if (asked) client.cancel(engineClockMillis());
        asked = false;
        if (client.failed()) {
            handOverSeats();
            return false;
        }
        ask();
        if (client.failed()) handOverSeats();
        return false;
    }
    client.poll(engineClockMillis());
    if (client.answerReady) {
        client.answerReady = false;
        asked = false;
        const MoveWord move = client.answerMove;
        switch (client.answerKind) {
        case BestMoveKind::Move:
            if (isLegalMove(g, move)) {
                const Piece* piece = g.pieceAt(move.fromFile(), move.fromRank());
                g.listener->computerMove(g.sideToMove, piece->index, move.toFile(), move.toRank());
                return true;
            }
            client.fail("sent an illegal move: " + client.answerText);
            break;
        case BestMoveKind::NoMove:
            client.fail("sent no move although it has legal moves");
            break;
        default:
            client.fail("sent a move that cannot be read: " + client.answerText);
            break;
        }
    }
    if (client.failed()) handOverSeats();
    return false;
}

void EnginePlayer::handOverSeats() {
    Game& g = *game;
    asked = false;
    const std::string text = failureMessage() + "; the built-in computer plays on";
    for (int side = 0; side < 2; ++side) {
        if (g.players[side] != this) continue;
        g.players[side] = g.computerPlayer;
        g.listener->seatTakenOver(side);
    }
    g.listener->showMessage(text.c_str());
}
