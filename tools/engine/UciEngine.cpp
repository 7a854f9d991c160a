#include "UciEngine.h"

#include "BenchSuite.h"
#include "InputQueue.h"
#include "ai/OpeningBook.h"
#include "platform/DataFolders.h"
#include "rules/Fen.h"
#include "rules/Legality.h"
#include "rules/MoveText.h"
#include "rules/Perft.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <time.h>
#include <unistd.h>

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

std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A whole number in [lo, hi], nothing else.
bool parseNumber(const std::string& text, int lo, int hi, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return value >= lo && value <= hi;
}

// A whole number with an optional sign (GUIs send negative clocks once time is out).
bool parseLong(const std::string& text, long long& value) {
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (text.size() <= i || text.size() > 18) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    value = std::atoll(text.c_str());
    return true;
}

bool parseSwitch(const std::string& text, bool& value) {
    const std::string t = lowerCase(text);
    if (t == "true" || t == "on" || t == "yes" || t == "1") return value = true, true;
    if (t == "false" || t == "off" || t == "no" || t == "0") return value = false, true;
    return false;
}

// The first word of a line is `word` (compared without building any string).
bool startsWithWord(const std::string& line, const char* word) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t n = std::strlen(word);
    if (line.compare(i, n, word) != 0) return false;
    return i + n == line.size() || line[i + n] == ' ' || line[i + n] == '\t';
}

bool blankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Scores this close to the search's infinity are mates, the distance counted in plies.
bool isMateScore(int score) {
    return score >= ComputerPlayer::Infinity - ComputerPlayer::MaxPly ||
           score <= -ComputerPlayer::Infinity + ComputerPlayer::MaxPly;
}

// Mate in moves of the side to move: positive when it mates, negative when it is mated.
int mateMoves(int score) {
    return score > 0 ? (ComputerPlayer::Infinity - score + 1) / 2
                     : -(ComputerPlayer::Infinity + score) / 2;
}

} // namespace

// The game's computer player, telling the engine about every finished iteration.
class UciEngine::Searcher : public ComputerPlayer {
  public:
    Searcher(Game* game_, UciEngine* engine_) : ComputerPlayer(game_), engine(engine_) {}

  protected:
    void iterationDone(int score) override { engine->iterationDone(score); }

  private:
    UciEngine* engine;
};

UciEngine::UciEngine(std::FILE* out_, InputQueue* input_)
    : out(out_), input(input_), game(new Game(this)), searcher(new Searcher(game.get(), this)) {
    // The engine only ever asks its own player; neither side waits for a human.
    game->players[Red] = game->players[Blue] = searcher.get();
    game->paused = false;
    // Standard output carries the protocol: the book's count goes out as an info string.
    game->book->printCandidateCount = false;
    setBookFile(std::string());
    seedRandom(0);
    pendingLine.reserve(4096);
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
    chosen = MoveWord(p->file, p->rank, toFile, toRank);
    moveChosen = true;
    return true;
}

void UciEngine::showMessage(const char* text) {
    // Progress texts are for the status line; only the book's word is worth passing on.
    if (printInfo && std::strcmp(text, "Book move") == 0) {
        printf("info string Total book moves: %d\n", game->book->lastCandidateCount);
        printf("info string Book move\n");
    }
}

void UciEngine::seedRandom(unsigned seed) {
    // The book's choice among its moves: from the clock and the process unless a seed is set.
    if (seed == 0)
        seed = unsigned(Clock::now().time_since_epoch().count()) ^ unsigned(getpid()) * 2654435761u;
    std::srand(seed);
}

bool UciEngine::useBookFile(const std::string& path) {
    if (!game->book->readBook(path.c_str())) return false;
    bookFile = path;
    return true;
}

void UciEngine::setBookFile(const std::string& path) {
    OpeningBook& book = *game->book;
    bookFile.clear();
    if (!path.empty() && path != "<empty>") {
        if (book.readBook(path.c_str()))
            bookFile = path;
        else
            printf("info string cannot read book file '%s'; no book\n", path.c_str());
        return;
    }
    // The book in the working folder, else the installed one, else the build's.
    std::vector<std::string> candidates = {"books.dat"};
    char installed[DataPathSize];
    if (dataFolder()[0]) candidates.push_back(dataFile("books.dat", installed, sizeof installed));
#ifdef QUENDAR_BUILD_BOOK
    candidates.push_back(QUENDAR_BUILD_BOOK);
#endif
    for (const std::string& c : candidates)
        if (access(c.c_str(), R_OK) == 0 && book.readBook(c.c_str())) {
            bookFile = c;
            return;
        }
    book.clear();
}

bool UciEngine::handle(const std::string& line) {
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    bool goOn = true;
    if (command == "uci") {
        commandUci(false);
    } else if (command == "ucci") {
        commandUci(true);
    } else if (command == "isready") {
        printf("readyok\n");
    } else if (command == "ucinewgame") {
        game->reset();
        searcher->bannedCount = 0;
    } else if (command == "position") {
        commandPosition(words, 1);
    } else if (command == "fen" || command == "startpos") {
        commandPosition(words, 0); // the form some UCCI front ends send
    } else if (command == "banmoves") {
        commandBanMoves(words);
    } else if (command == "go") {
        goOn = commandGo(words);
    } else if (command == "stop" || command == "ponderhit") {
        // Nothing is searched: nothing to stop.
    } else if (command == "setoption") {
        commandSetOption(words);
    } else if (command == "d") {
        commandDisplay();
    } else if (command == "bench") {
        int benchLevel = DefaultLevel;
        if (words.size() > 1 && !parseNumber(words[1], 1, MaxLevel, benchLevel))
            printf("info string bench takes a level from 1 to %d\n", MaxLevel);
        else
            commandBench(benchLevel);
    } else if (command == "quit") {
        goOn = false;
    } else {
        printf("info string unknown command '%s'\n", command.c_str());
    }
    if (!goOn && ucci) printf("bye\n");
    std::fflush(out);
    return goOn;
}

void UciEngine::commandUci(bool asUcci) {
    ucci = asUcci;
    const char* book = bookFile.empty() ? "<empty>" : bookFile.c_str();
    printf("id name Quendar 1.0\n");
    printf("id author The Quendar developers\n");
    if (ucci) {
        printf("option usebook type check default %s\n", ownBook ? "true" : "false");
        printf("option bookfiles type string default %s\n", book);
        printf("option level type spin min 1 max %d default %d\n", MaxLevel, configuredLevel);
        printf("option seed type spin min 0 max 2147483647 default 0\n");
        printf("option ponder type check default false\n");
        printf("ucciok\n");
    } else {
        printf("option name OwnBook type check default %s\n", ownBook ? "true" : "false");
        printf("option name BookFile type string default %s\n", book);
        printf("option name Level type spin default %d min 1 max %d\n", configuredLevel, MaxLevel);
        printf("option name Seed type spin default 0 min 0 max 2147483647\n");
        printf("option name Ponder type check default false\n");
        printf("option name UCI_Variant type combo default xiangqi var xiangqi\n");
        printf("uciok\n");
    }
}

bool UciEngine::setPosition(const std::string& fen, const std::vector<std::string>& moves,
                            std::string& error) {
    Game& g = *game;
    if (fen.empty()) {
        g.reset();
    } else if (!setPositionFromFen(g, fen, &error)) { // a bad position changes nothing
        error = "bad fen: " + error;
        return false;
    }
    searcher->bannedCount = 0;
    // The front end judges repetitions: every move that movement and check allow is played.
    g.repetitionCheck = false;
    bool ok = true;
    for (const std::string& text : moves) {
        // A long game keeps only the tail of its record that the repetition rules look at.
        if (g.historyCount >= RecordLimit) g.forgetOldMoves(RecordKeep);
        MoveWord move;
        if (!parseEngineMove(text, move) || !playIfLegal(g, move)) {
            error = "illegal move '" + text + "'; the position stands before it";
            ok = false;
            break;
        }
    }
    if (g.historyCount >= RecordLimit) g.forgetOldMoves(RecordKeep);
    g.repetitionCheck = true;
    g.extendedRepetitionCheck = true;
    return ok;
}

void UciEngine::commandPosition(const std::vector<std::string>& words, size_t first) {
    size_t i = first;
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

void UciEngine::commandBanMoves(const std::vector<std::string>& words) {
    ComputerPlayer& s = *searcher;
    s.bannedCount = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        MoveWord move;
        if (!parseEngineMove(words[i], move)) {
            printf("info string banmoves: bad move '%s'\n", words[i].c_str());
            continue;
        }
        if (s.bannedCount < ComputerPlayer::MaxBannedMoves) s.bannedMoves[s.bannedCount++] = move;
    }
}

void UciEngine::commandSetOption(const std::vector<std::string>& words) {
    std::string name, value;
    if (words.size() >= 2 && lowerCase(words[1]) == "name") {
        // setoption name <name words> [value <value words>]
        size_t i = 2;
        for (; i < words.size() && lowerCase(words[i]) != "value"; ++i)
            name += (name.empty() ? "" : " ") + words[i];
        for (++i; i < words.size(); ++i) value += (value.empty() ? "" : " ") + words[i];
    } else if (words.size() >= 2) {
        // UCCI: setoption <name> <value words>
        name = words[1];
        for (size_t i = 2; i < words.size(); ++i) value += (value.empty() ? "" : " ") + words[i];
    }
    const std::string key = lowerCase(name);
    bool flag = false;
    int number = 0;
    if (key == "ownbook" || key == "usebook") {
        if (parseSwitch(value, flag)) return void(ownBook = flag);
    } else if (key == "bookfile" || key == "bookfiles") {
        return setBookFile(value);
    } else if (key == "level") {
        if (parseNumber(value, 1, MaxLevel, number)) return void(configuredLevel = number);
    } else if (key == "seed") {
        if (parseNumber(value, 0, 2147483647, number)) {
            seedOption = unsigned(number);
            return seedRandom(seedOption);
        }
    } else if (key == "ponder") {
        if (parseSwitch(value, flag)) return void(ponderOption = flag);
    } else if (key == "uci_variant") {
        if (lowerCase(value) == "xiangqi") return;
        printf("info string only the variant xiangqi is played\n");
        return;
    } else if (key == "newgame") { // UCCI's word for a new game
        game->reset();
        searcher->bannedCount = 0;
        return;
    } else {
        printf("info string unknown option '%s'; known: OwnBook (usebook), BookFile, Level, "
               "Seed, Ponder, UCI_Variant\n",
               name.c_str());
        return;
    }
    printf("info string option %s: bad value '%s'\n", name.c_str(), value.c_str());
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

namespace {

// The words of `go` that stand alone; true when `w` was one of them.
bool goFlag(const std::string& w, UciEngine::Limits& limits) {
    if (w == "infinite")
        limits.infinite = true;
    else if (w == "ponder")
        limits.ponder = true;
    else if (w != "draw") // UCCI: the opponent offers a draw; the engine plays on
        return false;
    return true;
}

// The words of `go` that take a value.
bool goTakesValue(const std::string& w) {
    static const char* const Valued[] = {
        "depth", "nodes",     "movetime", "wtime",        "btime",        "winc", "binc",
        "time",  "increment", "opptime",  "oppincrement", "oppmovestogo", "mate", "movestogo"};
    return std::find_if(std::begin(Valued), std::end(Valued),
                        [&w](const char* k) { return w == k; }) != std::end(Valued);
}

} // namespace

bool UciEngine::parseGo(const std::vector<std::string>& words, Limits& limits) {
    bool searchMoves = false;
    MoveWord allowed[ComputerPlayer::MaxBannedMoves];
    int allowedCount = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        MoveWord move;
        if (searchMoves && parseEngineMove(w, move)) {
            if (allowedCount < ComputerPlayer::MaxBannedMoves) allowed[allowedCount++] = move;
            continue;
        }
        searchMoves = w == "searchmoves";
        if (searchMoves || goFlag(w, limits)) continue;
        if (!goTakesValue(w)) {
            printf("info string go: unknown word '%s'\n", w.c_str());
        } else if (i + 1 >= words.size()) {
            printf("info string go: '%s' without a value\n", w.c_str());
        } else if (w == "depth") {
            goDepth(words[++i], limits);
        } else {
            goValue(w, words[i + 1], limits);
            ++i;
        }
    }
    if (allowedCount == 0) return false;
    banAllMovesBut(allowed, allowedCount);
    return true;
}

void UciEngine::goDepth(const std::string& v, Limits& limits) {
    long long d = 0;
    if (v == "infinite") {
        limits.infinite = true;
    } else if (!parseLong(v, d)) {
        printf("info string go depth: '%s' is not a number\n", v.c_str());
    } else if (d < 1) {
        printf("info string go depth %s is searched as depth 1\n", v.c_str());
        limits.depth = 1;
    } else if (d > MaxSearchDepth) {
        printf("info string go depth %s is searched as depth %d, the deepest\n", v.c_str(),
               MaxSearchDepth);
        limits.depth = MaxSearchDepth;
    } else {
        limits.depth = int(d);
    }
}

// A limit with a number: the clocks of UCI by colour, those of UCCI by the side to move.
void UciEngine::goValue(const std::string& w, const std::string& v, Limits& limits) {
    const int us = game->sideToMove, them = us ^ 1;
    long long n = 0;
    if (!parseLong(v, n)) {
        printf("info string go %s: '%s' is not a number\n", w.c_str(), v.c_str());
        return;
    }
    const long long t = std::max(0LL, n);
    if (w == "nodes")
        limits.nodes = std::max(1LL, n);
    else if (w == "movetime")
        limits.moveTime = t;
    else if (w == "wtime" || w == "btime")
        limits.time[w == "wtime" ? Red : Blue] = t;
    else if (w == "winc" || w == "binc")
        limits.increment[w == "winc" ? Red : Blue] = t;
    else if (w == "time" || w == "opptime")
        limits.time[w == "time" ? us : them] = t;
    else if (w == "increment" || w == "oppincrement")
        limits.increment[w == "increment" ? us : them] = t;
    else if (w == "movestogo")
        limits.movesToGo = int(std::min(n, 1000LL));
    // oppmovestogo and mate: nothing the search can use.
}

// searchmoves: every other move of the side to move is banned for this search.
void UciEngine::banAllMovesBut(const MoveWord* allowed, int allowedCount) {
    ComputerPlayer& s = *searcher;
    s.bannedCount = 0;
    MoveWord legal[MaxLegalMoves];
    const int legalCount = legalMoves(*game, legal);
    for (int k = 0; k < legalCount; ++k) {
        const MoveWord m = legal[k];
        if (std::find(allowed, allowed + allowedCount, m) == allowed + allowedCount &&
            s.bannedCount < ComputerPlayer::MaxBannedMoves)
            s.bannedMoves[s.bannedCount++] = m;
    }
}

// The clock: a share of the remaining time per move (the moves to the next control, or an
// assumed 30 when the clock runs to the end of the game) plus most of the increment; a part
// of the clock is never touched so that the answer always arrives in time.
void UciEngine::planTime(const Limits& limits) {
    softMs = hardMs = -1;
    timedByClock = false;
    const int us = game->sideToMove;
    if (limits.time[us] >= 0) {
        const double left = double(limits.time[us]), inc = double(limits.increment[us]);
        const double reserve = std::min(left / 2, 50.0);
        const double available = left - reserve;
        const int moves = limits.movesToGo > 0 ? limits.movesToGo : 30;
        double target = available / moves + (inc < available ? 0.75 * inc : 0);
        const double ceiling = available * (moves == 1 ? 0.9 : 0.5);
        hardMs = std::max(1.0, std::min(3 * target, ceiling));
        softMs = std::max(1.0, std::min(target, hardMs));
        timedByClock = true;
    }
    if (limits.moveTime >= 0) {
        const double m = double(limits.moveTime);
        const double limit = std::max(1.0, m - std::min(m / 5, 20.0));
        hardMs = hardMs < 0 ? limit : std::min(hardMs, limit);
        softMs = softMs < 0 ? hardMs : std::min(softMs, hardMs);
    }
}

bool UciEngine::commandGo(const std::vector<std::string>& words) {
    if (words.size() >= 2 && words[1] == "perft") {
        int depth = 0;
        if (words.size() != 3 || !parseNumber(words[2], 1, 20, depth)) {
            printf("info string go perft takes a depth from 1 to 20\n");
            return true;
        }
        commandPerft(depth);
        return true;
    }
    const int savedBans = searcher->bannedCount;
    MoveWord savedBanned[ComputerPlayer::MaxBannedMoves];
    std::copy(searcher->bannedMoves, searcher->bannedMoves + savedBans, savedBanned);
    Limits limits;
    const bool restricted = parseGo(words, limits);
    const SearchResult result = search(limits, true);
    if (restricted) {
        std::copy(savedBanned, savedBanned + savedBans, searcher->bannedMoves);
        searcher->bannedCount = savedBans;
    }
    if (quitRequested) return false;
    if (!result.found)
        printf(ucci ? "nobestmove\n" : "bestmove (none)\n");
    else if (result.hasPonder)
        printf("bestmove %s ponder %s\n", engineMoveText(result.move).c_str(),
               engineMoveText(result.ponder).c_str());
    else
        printf("bestmove %s\n", engineMoveText(result.move).c_str());
    return true;
}

UciEngine::SearchResult UciEngine::search(const Limits& limits, bool withInfo) {
    Game& g = *game;
    const int extra = searcher->evaluation.extraSearchDepth();
    const bool bounded = limits.infinite || limits.ponder || limits.nodes > 0 ||
                         limits.moveTime >= 0 || limits.time[g.sideToMove] >= 0;
    // The player searches `maxDepth() + extraSearchDepth()` iterations.
    if (limits.depth > 0)
        level = limits.depth - extra;
    else if (bounded)
        level = MaxSearchDepth - extra;
    else
        level = configuredLevel;
    infinite = limits.infinite;
    pondering = limits.ponder;
    nodeLimit = limits.nodes;
    depthLimited = limits.depth > 0;
    planTime(limits);
    return think(level, withInfo);
}

UciEngine::SearchResult UciEngine::think(int atLevel, bool withInfo) {
    Game& g = *game;
    level = atLevel;
    printInfo = withInfo;
    moveChosen = false;
    searching = true;
    stopRequested = quitRequested = inputBlocked = false;
    iterationsDone = 0;
    bestLength = 0;
    nodeBase = 0;
    pollCount = 0;
    lastIterationEnd = lastIterationMs = 0;
    start = clockStart = Clock::now();
    cpuStart = threadSeconds();

    g.paused = false;
    searcher->play();
    g.paused = false;
    if (!moveChosen && bestLength > 0) {
        // Stopped: the best move of the last finished iteration.
        chosen = bestLine[0];
        moveChosen = true;
    }
    if (!moveChosen && !quitRequested && hasLegalMove()) {
        // Every move brings back a position the game's repetition rules refuse; the front end
        // judges repetitions, so the engine picks among the moves that are merely legal.
        g.repetitionCheck = false;
        iterationsDone = 0;
        searcher->play();
        g.paused = false;
        g.repetitionCheck = true;
        if (!moveChosen && bestLength > 0) {
            chosen = bestLine[0];
            moveChosen = true;
        }
    }
    if ((infinite || pondering) && !stopRequested && !quitRequested) waitForStop();

    SearchResult result;
    result.seconds = secondsSince(start);
    result.cpuSeconds = threadSeconds() - cpuStart;
    result.found = moveChosen;
    result.move = chosen;
    if (moveChosen && bestLength >= 2 && bestLine[0] == chosen) {
        result.hasPonder = true;
        result.ponder = bestLine[1];
    }
    result.nodes = totalNodes();
    searching = false;
    infinite = pondering = depthLimited = false;
    nodeLimit = 0;
    softMs = hardMs = -1;
    printInfo = false;
    return result;
}

bool UciEngine::hasLegalMove() {
    Game& g = *game;
    const bool saved = g.repetitionCheck;
    g.repetitionCheck = false;
    const bool found = ::hasLegalMove(g);
    g.repetitionCheck = saved;
    return found;
}

long long UciEngine::totalNodes() const {
    return nodeBase + searcher->nodes;
}

double UciEngine::elapsedMs() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - clockStart).count();
}

void UciEngine::pumpMessage() {
    if (!searching) return;
    if (input && !inputBlocked && input->pending()) pollInput();
    // A search that only a command would end ends when no command can come any more.
    if ((infinite || pondering) && input && input->finished()) stopRequested = true;
    if ((++pollCount & 15) == 0) {
        // The player counts in an int; long analyses move its count over here in time.
        if (searcher->nodes > 1000000000) {
            nodeBase += searcher->nodes;
            searcher->nodes = 0;
        }
        if (!pondering && hardMs >= 0 && elapsedMs() >= hardMs) stopRequested = true;
    }
    if (nodeLimit > 0 && totalNodes() >= nodeLimit) stopRequested = true;
    // A move is always at hand: the search ends only after its first iteration.
    if (quitRequested || (stopRequested && iterationsDone > 0)) game->paused = true;
}

void UciEngine::pollInput() {
    while (input->tryFront(pendingLine)) {
        const std::string& line = pendingLine;
        if (startsWithWord(line, "stop")) {
            stopRequested = true;
        } else if (startsWithWord(line, "isready")) {
            printf("readyok\n");
            std::fflush(out);
        } else if (startsWithWord(line, "ponderhit")) {
            if (pondering) {
                pondering = false;
                clockStart = Clock::now(); // the clock runs from here
                // With nothing else to end it, the search ends now.
                if (softMs < 0 && nodeLimit == 0 && !infinite && !depthLimited)
                    stopRequested = true;
            }
        } else if (startsWithWord(line, "quit")) {
            quitRequested = true;
            input->pop();
            return;
        } else if (!blankLine(line)) {
            // Anything else waits for the end of the search; a search that would only end
            // on command ends now.
            if (infinite || pondering) stopRequested = true;
            inputBlocked = true;
            return;
        }
        input->pop();
    }
}

void UciEngine::waitForStop() {
    if (!input) return;
    std::fflush(out);
    while (input->waitFront(pendingLine)) {
        const std::string& line = pendingLine;
        if (startsWithWord(line, "isready")) {
            printf("readyok\n");
            std::fflush(out);
        } else if (startsWithWord(line, "stop")) {
            input->pop();
            return;
        } else if (startsWithWord(line, "ponderhit")) {
            if (pondering) {
                input->pop();
                return;
            }
        } else if (startsWithWord(line, "quit")) {
            quitRequested = true;
            input->pop();
            return;
        } else if (!blankLine(line)) {
            return; // taken as the end of the search, then handled in turn
        }
        input->pop();
    }
}

void UciEngine::iterationDone(int score) {
    ComputerPlayer& s = *searcher;
    ++iterationsDone;
    const double searchMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double previousMs = lastIterationMs;
    lastIterationMs = searchMs - lastIterationEnd;
    lastIterationEnd = searchMs;
    if (s.pvLength[0] > 0) {
        bestLength = s.pvLength[0];
        std::copy(s.pv[0], s.pv[0] + bestLength, bestLine);
    }

    if (printInfo) {
        const long long nodes = totalNodes();
        const double cpu = threadSeconds() - cpuStart;
        char scoreText[32];
        if (ucci)
            std::snprintf(scoreText, sizeof scoreText, "score %d", score);
        else if (isMateScore(score))
            std::snprintf(scoreText, sizeof scoreText, "score mate %d", mateMoves(score));
        else
            std::snprintf(scoreText, sizeof scoreText, "score cp %d", score);
        char line[5 * ComputerPlayer::MaxPly + 1];
        int length = 0;
        for (int j = 0; j < bestLength; ++j) {
            line[length++] = ' ';
            writeEngineMove(bestLine[j], line + length);
            length += 4;
        }
        line[length] = 0;
        printf("info depth %d seldepth %d %s nodes %lld nps %lld time %lld%s%s\n", s.iteration,
               std::max(s.selDepth, s.iteration), scoreText, nodes, perSecond(nodes, cpu),
               (long long)searchMs, length ? " pv" : "", line);
        std::fflush(out);
    }

    // Between iterations: none is started that cannot be expected to finish in time.
    if (!pondering && softMs >= 0) {
        const double used = elapsedMs();
        double growth = previousMs > 0.5 ? lastIterationMs / previousMs : 3;
        growth = std::min(std::max(growth, 2.0), 6.0);
        if (used + growth * lastIterationMs > hardMs) stopRequested = true;
        if (timedByClock && used > 0.6 * softMs) stopRequested = true;
        // A mate found: more time changes nothing.
        if (isMateScore(score) && !infinite) stopRequested = true;
    }
}

void UciEngine::commandPerft(int depth) {
    const auto perftStart = Clock::now();
    const double perftCpuStart = threadSeconds();
    const uint64_t total = perftDivide(*game, depth, [this](MoveWord move, uint64_t count) {
        printf("%s: %llu\n", engineMoveText(move).c_str(), (unsigned long long)count);
    });
    const double seconds = secondsSince(perftStart), cpu = threadSeconds() - perftCpuStart;
    printf("info string perft %d time %.3f s cpu %.3f s leaves per second %lld\n", depth, seconds,
           cpu, perSecond((long long)total, cpu));
    printf("Nodes searched: %llu\n", (unsigned long long)total);
}

void UciEngine::commandBench(int benchLevel) {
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
        const SearchResult r = think(benchLevel, false);
        totalNodes += r.nodes;
        totalSeconds += r.seconds;
        totalCpu += r.cpuSeconds;
        printf("bench %2d %-10s nodes %9lld time %7.3f s cpu %7.3f s nps %9lld bestmove %s\n",
               i + 1, BenchPositions[i].kind, r.nodes, r.seconds, r.cpuSeconds,
               perSecond(r.nodes, r.cpuSeconds),
               r.found ? engineMoveText(r.move).c_str() : "(none)");
        std::fflush(out);
    }
    printf("bench total nodes %lld time %.3f s cpu %.3f s nps %lld\n", totalNodes, totalSeconds,
           totalCpu, perSecond(totalNodes, totalCpu));
    printf("bench signature %lld\n", totalNodes);
    ownBook = savedBook;
    game->reset();
}
