// Prints how long the game codec takes on files made at run time in a scratch folder:
//   - opening a 50 MB PGN database: its first game read and played, then all games counted
//     (what Open does before it says "game 1 of N");
//   - counting the games of a 10,000-game file;
//   - writing and reading back 1,000 random games in each notation.
#include "rules/Board.h"
#include "rules/Fen.h"
#include "rules/Perft.h"
#include "rules/Pgn.h"
#include "rules/TextStream.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<MoveWord> randomGame(uint64_t& seed, int plies) {
    static Board board;
    board.reset();
    std::vector<MoveWord> moves;
    MoveWord legal[MaxLegalMoves];
    for (int i = 0; i < plies; ++i) {
        const int n = legalMoves(board, legal);
        if (n == 0) break;
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const MoveWord m = legal[(seed >> 33) % uint64_t(n)];
        board.makeMove(m);
        moves.push_back(m);
    }
    return moves;
}

std::vector<GameRecord> randomGames(int count, uint64_t seed) {
    std::vector<GameRecord> games(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        games[size_t(i)].moves = randomGame(seed, 60 + i % 100);
        games[size_t(i)].tags = {{"Event", "Bench " + std::to_string(i)}};
    }
    return games;
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Opens the file as the game does: the first game read and played, the others counted.
void openDatabase(const std::string& path, const char* what) {
    const auto start = std::chrono::steady_clock::now();
    TextStream in;
    if (in.open(path.c_str()) != TextStream::Opening::Opened) {
        std::printf("%s: cannot open %s\n", what, path.c_str());
        return;
    }
    GameTextReader reader(in);
    GameText text;
    reader.next(&text);
    GameRecord record;
    GameFault fault;
    readGame(text, record, fault, 400);
    const double first = seconds(start);
    long games = 1;
    while (reader.next(nullptr)) ++games;
    const double all = seconds(start);
    std::printf("%-34s first game (%zu moves) %8.2f ms; %ld games counted in %8.1f ms "
                "(%.0f MB/s)\n",
                what, record.moves.size(), first * 1e3, games, all * 1e3,
                double(in.bytesRead()) / 1e6 / all);
}

} // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50;
    char folder[] = "/tmp/quendar-codec-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder;

    // 1,000 games, written and read in each notation.
    const std::vector<GameRecord> games = randomGames(1000, 2024);
    size_t plies = 0;
    for (const GameRecord& g : games) plies += g.moves.size();
    const struct {
        Notation notation;
        const char* name;
    } notations[] = {{Notation::Coordinates, "coordinates"},
                     {Notation::Iccs, "ICCS"},
                     {Notation::Wxf, "WXF"},
                     {Notation::Chinese, "Chinese"},
                     {Notation::Simplified, "simplified Chinese"}};
    std::string coordinates;
    for (const auto& n : notations) {
        auto start = std::chrono::steady_clock::now();
        std::string file;
        for (const GameRecord& g : games) file += writePgn(g, n.notation) + "\n";
        const double written = seconds(start);
        if (n.notation == Notation::Coordinates) coordinates = file;
        start = std::chrono::steady_clock::now();
        TextStream in;
        in.openText(file);
        GameTextReader reader(in);
        GameText text;
        size_t read = 0, faults = 0;
        while (reader.next(&text)) {
            GameRecord record;
            GameFault fault;
            faults += !readGame(text, record, fault, 1000);
            read += record.moves.size();
        }
        const double readTime = seconds(start);
        std::printf("1,000 games, %-19s write %7.1f ms, read %7.1f ms (%zu of %zu moves, "
                    "%zu faults, %.2f MB)\n",
                    n.name, written * 1e3, readTime * 1e3, read, plies, faults,
                    double(file.size()) / 1e6);
    }

    // 10,000 games: the file of 1,000 ten times over.
    std::string tenThousand;
    for (int i = 0; i < 10; ++i) tenThousand += coordinates;
    const std::string countPath = dir + "/ten-thousand.pgn";
    writeFile(countPath, tenThousand);
    openDatabase(countPath, "10,000-game file:");

    // A database of the wanted size.
    std::string big;
    big.reserve(size_t(megabytes) * 1000000 + tenThousand.size());
    while (big.size() < size_t(megabytes) * 1000000) big += tenThousand;
    const std::string bigPath = dir + "/database.pgn";
    writeFile(bigPath, big);
    char what[64];
    std::snprintf(what, sizeof what, "%.0f MB database:", double(big.size()) / 1e6);
    openDatabase(bigPath, what);

    unlink(countPath.c_str());
    unlink(bigPath.c_str());
    rmdir(folder);
    return 0;
}
