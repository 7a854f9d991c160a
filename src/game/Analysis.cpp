#include "game/Analysis.h"

#include "game/EnginePlayer.h"
#include "game/Game.h"
#include "rules/Legality.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    figures = Figures();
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
    figures = Figures();
    seenReports = -1;
    client->requestAnalysis(*game, MaxLines, engineClockMillis());
}

Analysis::Figures Analysis::currentFigures(long long nowMillis) const {
    Figures now;
    if (!client || client->state() != EngineClient::State::Thinking || !samePosition()) return now;
    const EngineProgress& progress = client->progress;
    now.depth = progress.depth;
    now.nps = progress.nps;
    if (now.nps < 0 && progress.nodes >= 0 && progress.timeMillis > 0)
        now.nps = progress.nodes * 1000 / progress.timeMillis;
    now.elapsedMillis = std::max(0LL, nowMillis - client->searchStartMillis);
    now.running = !suspended;
    return now;
}

long long Analysis::millisUntilTick(long long nowMillis) const {
    if (!figures.running) return -1;
    // The second after the one shown: 0 once it has come and poll() has not shown it yet.
    const long long next = client->searchStartMillis + (figures.elapsedMillis / 1000 + 1) * 1000;
    return std::max(0LL, next - nowMillis);
}

bool Analysis::poll(long long now) {
    if (!client) return false;
    client->poll(now);
    if (client->failed()) {
        failure = "Engine '" + client->name() + "' " + client->failure();
        if (client == builtInClient.get()) {
            failure += "; analysis is off";
            client = nullptr;
            lineCount = 0;
            figures = Figures();
            return true;
        }
        failure += "; the built-in computer analyses on";
        client = &builtIn();
        analysedHistory = -1;
    }
    if (suspended) {
        figures.running = false; // the time stands while the engine does not think
        return false;
    }
    if (!samePosition() || client->state() == EngineClient::State::Idle) {
        // A new position, or the engine ended its search by itself (a mate found): it
        // thinks again, as long as the position has moves.
        if (samePosition() && client->state() == EngineClient::State::Idle) {
            figures.running = false;
            return false;
        }
        restart();
        return true;
    }
    const Figures latest = currentFigures(now);
    bool changed = latest != figures;
    figures = latest;
    if (client->reports != seenReports) {
        seenReports = client->reports;
        readLines();
        changed = true;
    }
    return changed;
}

void Analysis::figuresText(char* text, size_t size) const {
    int n = 0;
    if (figures.depth >= 0) n = std::snprintf(text, size, "d%d", figures.depth);
    if (n < 0 || size_t(n) >= size) n = 0;
    if (figures.nps >= 0)
        std::snprintf(text + n, size - size_t(n), "%s%lldk/s", n > 0 ? " " : "",
                      figures.nps / 1000);
    else if (n == 0 && size > 0)
        text[0] = 0;
}

void Analysis::timeText(char* text, size_t size) const {
    const long long seconds = figures.elapsedMillis / 1000;
    std::snprintf(text, size, "%lld:%02lld", seconds / 60, seconds % 60);
}

void Analysis::lineText(int index, char* text, size_t size) const {
    const Line& line = lines[index];
    if (line.mate)
        std::snprintf(text, size, "d%d %sM%d", line.depth, line.score < 0 ? "-" : "",
                      std::abs(line.score));
    else
        std::snprintf(text, size, "d%d %+.2f", line.depth, line.score / 100.0);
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
