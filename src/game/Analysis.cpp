#include "game/Analysis.h"

#include "game/EnginePlayer.h"
#include "game/Game.h"
#include "rules/Legality.h"

Analysis::Analysis(Game* game_, const std::string& builtInCommand)
    : game(game_), builtInCommandLine(builtInCommand), scratch(new Board()) {}

Analysis::~Analysis() {
    delete scratch;
}

EngineClient& Analysis::builtIn() {
    if (!builtInClient) {
        // The engine tool's strong search (no Level set), in UCI for its MultiPV lines; its
        // book would answer at once and show no line.
        builtInClient.reset(new EngineClient(builtInCommandLine, EngineDialect::Uci, true));
        builtInClient->startOptions = "setoption name OwnBook value false";
        builtInClient->displayName = "built-in computer";
    }
    return *builtInClient;
}

const std::string& Analysis::engineName() const {
    static const std::string none;
    return client ? client->name() : none;
}

std::string Analysis::takeFailure() {
    std::string taken;
    taken.swap(failure);
    return taken;
}

void Analysis::start(EngineClient* engine) {
    stop();
    client = engine && !engine->failed() ? engine : &builtIn();
    lineCount = 0;
    analysedHistory = -1;
    restart();
}

void Analysis::stop() {
    if (client) client->cancel(engineClockMillis());
    client = nullptr;
    lineCount = 0;
}

void Analysis::suspend(bool suspend_) {
    suspended = suspend_;
    if (!client) return;
    if (suspended)
        client->cancel(engineClockMillis());
    else
        analysedHistory = -1; // starts again at the next poll
}

void Analysis::quit() {
    if (builtInClient) builtInClient->quit();
}

bool Analysis::samePosition() const {
    return analysedHistory == game->historyCount && analysedSide == game->sideToMove &&
           analysedHash == game->imageHash;
}

void Analysis::restart() {
    analysedHistory = game->historyCount;
    analysedSide = game->sideToMove;
    analysedHash = game->imageHash;
    lineCount = 0;
    seenReports = -1;
    client->requestAnalysis(*game, MaxLines, engineClockMillis());
}

bool Analysis::poll() {
    if (!client) return false;
    const long long now = engineClockMillis();
    client->poll(now);
    if (client->failed()) {
        failure = "Engine '" + client->name() + "' " + client->failure();
        if (client == builtInClient.get()) {
            failure += "; analysis is off";
            client = nullptr;
            lineCount = 0;
            return true;
        }
        failure += "; the built-in computer analyses on";
        client = &builtIn();
        analysedHistory = -1;
    }
    if (suspended) return false;
    if (!samePosition() || client->state() == EngineClient::State::Idle) {
        // A new position, or the engine ended its search by itself (a mate found): it
        // thinks again, as long as the position has moves.
        if (samePosition() && client->state() == EngineClient::State::Idle) return false;
        restart();
        return true;
    }
    if (client->reports == seenReports) return false;
    seenReports = client->reports;
    readLines();
    return true;
}

void Analysis::readLines() {
    lineCount = 0;
    scratch->copyPositionFrom(*game);
    scratch->extendedRepetitionCheck = false;
    for (int i = 0; i < client->lineCount; ++i) {
        const EngineInfo& info = client->lines[i];
        if (info.lineLength == 0) continue;
        Line& line = lines[lineCount];
        line.depth = info.depth;
        line.mate = info.mate;
        const bool blue = game->sideToMove == Blue;
        line.score = blue ? -info.score : info.score;
        line.nps = info.nps;
        line.sideToMove = game->sideToMove;
        // The line as far as the rules accept it, with the position before each move.
        line.length = 0;
        for (int k = 0; k < info.lineLength && line.length < MaxMoves; ++k) {
            const MoveWord move = info.line[k];
            PositionSnapshot before;
            scratch->takeSnapshot(before);
            if (!playIfLegal(*scratch, move)) break;
            line.moves[line.length] = move;
            line.before[line.length] = before;
            ++line.length;
        }
        for (int k = 0; k < line.length; ++k) scratch->unmakeMove();
        if (line.length > 0) ++lineCount;
    }
    reports = client->reports;
}
