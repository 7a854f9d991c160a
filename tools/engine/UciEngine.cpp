#include "UciEngine.h"

#include "BenchSuite.h"
#include "ai/OpeningBook.h"
#include "game/ComputerPlayer.h"
#include "rules/Fen.h"
#include "rules/Perft.h"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <sstream>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this thread: on a shared machine the fair measure of search speed.
double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long long perSecond(long long count, double seconds) {
    return seconds > 0 ? (long long)(double(count) / seconds) : 0;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A whole number in [lo, hi], nothing else.
bool parseNumber(const std::string& text, int lo, int hi, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return value >= lo && value <= hi;
}

// Plays one move the way a player would: a piece of the side to move whose rule reaches the
// target, and a move the referee accepts.
bool playMove(Board& board, MoveWord move) {
    const Piece* p = board.grid[move.fromSquare()];
    if (!p || p->side != board.sideToMove) return false;
    if (!p->canMoveTo(move.toFile(), move.toRank())) return false;
    return board.makeMove(move);
}

} // namespace

std::string moveToText(MoveWord move) {
    std::string s(4, ' ');
    s[0] = char('a' + move.fromFile());
    s[1] = char('0' + (RankCount - 1 - move.fromRank()));
    s[2] = char('a' + move.toFile());
    s[3] = char('0' + (RankCount - 1 - move.toRank()));
    return s;
}

bool moveFromText(const std::string& text, MoveWord& move) {
    if (text.size() != 4) return false;
    auto fileOf = [](char c) { return c >= 'a' && c <= 'i' ? c - 'a' : -1; };
    auto rankOf = [](char c) { return c >= '0' && c <= '9' ? RankCount - 1 - (c - '0') : -1; };
    const int ff = fileOf(text[0]), fr = rankOf(text[1]), tf = fileOf(text[2]),
              tr = rankOf(text[3]);
    if (ff < 0 || fr < 0 || tf < 0 || tr < 0) return false;
    move = MoveWord(ff, fr, tf, tr);
    return true;
}

// The game's computer player, telling the engine about every finished iteration.
class UciEngine::Searcher : public ComputerPlayer {
  public:
    Searcher(Game* game_, UciEngine* engine_) : ComputerPlayer(game_), engine(engine_) {}
    Clock::time_point start;

  protected:
    void iterationDone(int score) override {
        if (!engine->printingInfo) return;
        const double seconds = secondsSince(start);
        std::string line;
        for (int j = 0; j < pvLength[0]; ++j) line += " " + moveToText(pv[0][j]);
        engine->printf("info depth %d score cp %d nodes %d nps %lld pv%s\n", iteration, score,
                       nodes, perSecond(nodes, seconds), line.c_str());
    }

  private:
    UciEngine* engine;
};

UciEngine::UciEngine(std::FILE* out_)
    : out(out_), game(new Game(this)), searcher(new Searcher(game.get(), this)),
      scratch(new Board()) {
    // The engine only ever asks its own player; neither side waits for a human.
    game->players[Red] = game->players[Blue] = searcher.get();
    game->paused = false;
}

UciEngine::~UciEngine() = default;

void UciEngine::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}

bool UciEngine::humanMove(int) {
    return false;
}

bool UciEngine::computerMove(int side, int pieceIndex, int toFile, int toRank) {
    const Piece* p = game->pieces[side][pieceIndex];
    chosenMove = MoveWord(p->file, p->rank, toFile, toRank);
    moveChosen = true;
    return true;
}

void UciEngine::showMessage(const char* text) {
    // Progress texts are for the status line; only the book's word is worth passing on.
    if (printingInfo && std::string(text) == "Book move") printf("info string Book move\n");
}

bool UciEngine::readBook(const char* path) { return game->book->readBook(path); }

bool UciEngine::handle(const std::string& line) {
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "uci") {
        printf("id name Quendar 1.0\n");
        printf("option name OwnBook type check default false\n");
        printf("uciok\n");
    } else if (command == "isready") {
        printf("readyok\n");
    } else if (command == "ucinewgame") {
        game->reset();
    } else if (command == "position") {
        commandPosition(words);
    } else if (command == "go") {
        commandGo(words);
    } else if (command == "setoption") {
        commandSetOption(words);
    } else if (command == "d") {
        commandDisplay();
    } else if (command == "bench") {
        int level = DefaultLevel;
        if (words.size() > 1 && !parseNumber(words[1], 1, MaxLevel, level))
            printf("info string bench takes a level from 1 to %d\n", MaxLevel);
        else
            commandBench(level);
    } else if (command == "quit") {
        std::fflush(out);
        return false;
    } else {
        printf("info string unknown command '%s'\n", command.c_str());
    }
    std::fflush(out);
    return true;
}

bool UciEngine::setPosition(const std::string& fen, const std::vector<std::string>& moves,
                            std::string& error) {
    // Everything is tried on the scratch board first, so that a fault changes nothing.
    for (int pass = 0; pass < 2; ++pass) {
        Board& board = pass == 0 ? *scratch : *game;
        if (fen.empty()) {
            board.reset();
        } else if (!setPositionFromFen(board, fen, &error)) {
            error = "bad fen: " + error;
            return false;
        }
        // The moves are held to the basic repetition rule only, like moves played by hand.
        board.extendedRepetitionCheck = false;
        for (const std::string& text : moves) {
            MoveWord move;
            if (!moveFromText(text, move)) {
                error = "bad move '" + text + "'";
                return false;
            }
            if (!playMove(board, move)) {
                error = "illegal move '" + text + "'";
                return false;
            }
        }
        board.extendedRepetitionCheck = true;
    }
    return true;
}

void UciEngine::commandPosition(const std::vector<std::string>& words) {
    size_t i = 1;
    std::string fen;
    if (i < words.size() && words[i] == "startpos") {
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        for (++i; i < words.size() && words[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + words[i];
        if (fen.empty()) {
            printf("info string position fen needs a position\n");
            return;
        }
    } else {
        printf("info string position needs startpos or fen\n");
        return;
    }
    std::vector<std::string> moves;
    if (i < words.size()) {
        if (words[i] != "moves") {
            printf("info string unexpected '%s' in position\n", words[i].c_str());
            return;
        }
        moves.assign(words.begin() + long(i) + 1, words.end());
    }
    std::string error;
    if (!setPosition(fen, moves, error)) printf("info string %s\n", error.c_str());
}

void UciEngine::commandSetOption(const std::vector<std::string>& words) {
    if (words.size() == 5 && words[1] == "name" && words[2] == "OwnBook" && words[3] == "value") {
        if (words[4] == "true") {
            ownBook = true;
            return;
        }
        if (words[4] == "false") {
            ownBook = false;
            return;
        }
    }
    printf("info string unknown option; known: setoption name OwnBook value true|false\n");
}

void UciEngine::commandDisplay() {
    const Game& g = *game;
    static const char Letters[7] = {'K', 'A', 'B', 'N', 'R', 'C', 'P'};
    for (int rank = 0; rank < RankCount; ++rank) {
        std::string row;
        for (int file = 0; file < FileCount; ++file) {
            const Piece* p = g.grid[squareIndex(file, rank)];
            char c = '.';
            if (p) c = p->side == Red ? Letters[p->type] : char(Letters[p->type] - 'A' + 'a');
            row += ' ';
            row += c;
        }
        printf("%d%s\n", RankCount - 1 - rank, row.c_str());
    }
    printf("  a b c d e f g h i\n");
    printf("Fen: %s\n", positionToFen(g).c_str());
}

void UciEngine::commandGo(const std::vector<std::string>& words) {
    if (words.size() >= 2 && words[1] == "perft") {
        int depth = 0;
        if (words.size() != 3 || !parseNumber(words[2], 1, 20, depth)) {
            printf("info string go perft takes a depth from 1 to 20\n");
            return;
        }
        commandPerft(depth);
        return;
    }
    int level = DefaultLevel;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] != "depth") continue;
        if (i + 1 >= words.size() || !parseNumber(words[i + 1], 1, MaxLevel, level)) {
            printf("info string go depth takes a level from 1 to %d\n", MaxLevel);
            return;
        }
    }
    const SearchResult result = think(level, true);
    if (result.found)
        printf("bestmove %s\n", moveToText(result.move).c_str());
    else
        printf("bestmove (none)\n");
}

UciEngine::SearchResult UciEngine::think(int level, bool printInfo) {
    searchLevel = level;
    printingInfo = printInfo;
    moveChosen = false;
    game->paused = false;
    searcher->start = Clock::now();
    const double cpuStart = threadSeconds();
    searcher->play();
    SearchResult result;
    result.seconds = secondsSince(searcher->start);
    result.cpuSeconds = threadSeconds() - cpuStart;
    result.found = moveChosen;
    result.move = chosenMove;
    result.nodes = searcher->nodes;
    printingInfo = false;
    return result;
}

void UciEngine::commandPerft(int depth) {
    const auto start = Clock::now();
    const double cpuStart = threadSeconds();
    const uint64_t total = perftDivide(*game, depth, [this](MoveWord move, uint64_t count) {
        printf("%s: %llu\n", moveToText(move).c_str(), (unsigned long long)count);
    });
    const double seconds = secondsSince(start), cpu = threadSeconds() - cpuStart;
    printf("info string perft %d time %.3f s cpu %.3f s leaves per second %lld\n", depth, seconds,
           cpu, perSecond((long long)total, cpu));
    printf("Nodes searched: %llu\n", (unsigned long long)total);
}

void UciEngine::commandBench(int level) {
    const bool savedBook = ownBook;
    ownBook = false;
    long long totalNodes = 0;
    double totalSeconds = 0, totalCpu = 0;
    for (int i = 0; i < BenchPositionCount; ++i) {
        std::string error;
        if (!setPosition(BenchPositions[i].fen, {}, error)) {
            printf("info string bench position %d: %s\n", i + 1, error.c_str());
            continue;
        }
        const SearchResult r = think(level, false);
        totalNodes += r.nodes;
        totalSeconds += r.seconds;
        totalCpu += r.cpuSeconds;
        printf("bench %2d %-10s nodes %9d time %7.3f s cpu %7.3f s nps %9lld bestmove %s\n", i + 1,
               BenchPositions[i].kind, r.nodes, r.seconds, r.cpuSeconds,
               perSecond(r.nodes, r.cpuSeconds), r.found ? moveToText(r.move).c_str() : "(none)");
        std::fflush(out);
    }
    printf("bench total nodes %lld time %.3f s cpu %.3f s nps %lld\n", totalNodes, totalSeconds,
           totalCpu, perSecond(totalNodes, totalCpu));
    printf("bench signature %lld\n", totalNodes);
    ownBook = savedBook;
    game->reset();
}
