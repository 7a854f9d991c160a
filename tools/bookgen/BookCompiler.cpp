#include "BookCompiler.h"

#include "rules/Board.h"
#include "rules/Fen.h"
#include "rules/Legality.h"
#include "rules/MoveNotation.h"
#include "rules/MoveText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

const char* const SideNames[2] = {"Red", "Blue"};
const char* const TypeNames[7] = {"king",    "advisor", "elephant", "horse",
                                  "chariot", "cannon",  "soldier"};

std::vector<std::string> splitBlanks(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One line of the file: whether it continues the variation above ('+'), the move words
// before '#', and the notation words after it, with move numbers such as "3." dropped.
struct SourceLine {
    bool continued = false;
    std::vector<std::string> words;
    std::vector<std::string> notation;
};

SourceLine splitLine(std::string text) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    SourceLine line;
    const size_t hash = text.find('#');
    line.words = splitBlanks(text.substr(0, hash));
    if (!line.words.empty() && line.words[0][0] == '+') {
        line.continued = true;
        line.words[0].erase(0, 1);
        if (line.words[0].empty()) line.words.erase(line.words.begin());
    }
    if (hash == std::string::npos) return line;
    for (std::string w : splitBlanks(text.substr(hash + 1))) {
        size_t digits = 0;
        while (digits < w.size() && std::isdigit(static_cast<unsigned char>(w[digits]))) ++digits;
        if (digits > 0 && digits < w.size() && w[digits] == '.') w.erase(0, digits + 1);
        if (!w.empty()) line.notation.push_back(w);
    }
    return line;
}

// Why the move cannot be played, or an empty text when it can (it is then made).
std::string playMove(Board& board, MoveWord m) {
    const std::string word = savedGameWord(m);
    const std::string from = word.substr(0, 2), to = word.substr(2);
    const Piece* p = board.pieceAt(m.fromFile(), m.fromRank());
    switch (movementFault(board, m)) {
    case MoveFault::None:
        break;
    case MoveFault::OffBoard: // the words name squares on the board only
    case MoveFault::NoPiece:
        return "no piece on " + from;
    case MoveFault::NotToMove:
        return "the " + std::string(TypeNames[p->type]) + " on " + from + " is " +
               SideNames[p->side] + "'s but " + SideNames[board.sideToMove] + " is to move";
    case MoveFault::AgainstRule:
        return "the " + std::string(TypeNames[p->type]) + " on " + from + " cannot move to " + to;
    }
    if (!board.makeMove(m))
        return board.lastRefusal == Refusal::LoopMove ? "it repeats a position"
               : board.lastRefusal == Refusal::RecordFull
                   ? "the game record is full"
                   : "it leaves the king attacked or the kings facing";
    return "";
}

void printBoard(const Board& board) {
    static const char Letters[7] = {'K', 'A', 'E', 'H', 'R', 'C', 'P'};
    std::cout << "    A B C D E F G H I\n";
    for (int r = 0; r < RankCount; ++r) {
        std::cout << "  " << r;
        for (int f = 0; f < FileCount; ++f) {
            const Piece* p = board.grid[squareIndex(f, r)];
            char c = p ? Letters[p->type] : '.';
            if (p && p->side == Blue) c = char(std::tolower(c));
            std::cout << ' ' << c;
        }
        std::cout << '\n';
    }
    std::cout << "  " << positionToFen(board) << "\n\n";
}

} // namespace

void BookCompiler::addRecord(const PositionSnapshot& before, int side, MoveWord move) {
    BookEntry e{};
    std::memcpy(e.image, before.bytes, sizeof e.image);
    if (side == Blue) {
        // The book holds every position with Red to move.
        OpeningBook::flipRanksAndSides(e.image);
        move = MoveWord(move.fromFile(), 9 - move.fromRank(), move.toFile(), 9 - move.toRank());
    }
    for (int i = 0; i < 4; ++i) e.move[i] = uint8_t(move.word >> (8 * i));
    e.used = 1;

    Key key;
    std::memcpy(key.data(), e.image, sizeof e.image);
    std::memcpy(key.data() + sizeof e.image, e.move, sizeof e.move);
    if (!seen.insert(key).second) return;
    entries.push_back(e);
    std::array<uint8_t, PositionSnapshot::ImageSize> image;
    std::memcpy(image.data(), e.image, sizeof e.image);
    positions.insert(image);
}

bool BookCompiler::compileVariation(const std::string& path, const std::vector<SourceMove>& moves,
                                    std::string& error) {
    if (moves.size() >= size_t(RecordSize)) {
        error = path + ":" + std::to_string(moves.front().line) + ": more than " +
                std::to_string(RecordSize - 1) + " moves";
        return false;
    }
    Board board;
    std::string written;
    for (size_t i = 0; i < moves.size(); ++i) {
        const SourceMove& s = moves[i];
        const std::string at = path + ":" + std::to_string(s.line) + ": move " +
                               std::to_string(i + 1) + " '" + s.word + "': ";
        MoveWord m;
        if (!parseSavedGameWord(s.word, m)) {
            error = at + "not a move word (file A-I, rank 0-9, file A-I, rank 0-9)";
            return false;
        }
        const Piece* mover = board.grid[m.fromSquare()];
        const std::string name = mover ? writeMove(board, m, Notation::Chinese) : "";
        MoveWord named;
        const bool notationFits =
            s.notation.empty() ||
            (readMove(board, s.notation, named) == MoveReading::Read && named == m);
        PositionSnapshot before;
        board.takeSnapshot(before);
        const int side = board.sideToMove;
        const std::string why = playMove(board, m);
        if (!why.empty()) {
            error = at + why;
            return false;
        }
        if (!notationFits) {
            error = at + "the notation says " + s.notation + " but the move is " + name;
            return false;
        }
        addRecord(before, side, m);
        written += (i ? " " : "") + name;
    }
    ++variations;
    if (show) {
        std::cout << path << ":" << moves.front().line << ": " << written << '\n';
        printBoard(board);
    }
    return true;
}

bool BookCompiler::compileFile(const char* path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = std::string(path) + ": cannot open the file";
        return false;
    }
    std::vector<SourceMove> variation;
    auto finish = [&]() {
        if (variation.empty()) return true;
        const bool ok = compileVariation(path, variation, error);
        variation.clear();
        if (ok && entries.size() > size_t(OpeningBook::Capacity)) {
            error = std::string(path) + ": the book needs more than its " +
                    std::to_string(OpeningBook::Capacity) + " slots";
            return false;
        }
        return ok;
    };
    int number = 0;
    bool open = false; // the line before holds moves that a '+' line may continue
    for (std::string text; std::getline(in, text);) {
        ++number;
        const SourceLine line = splitLine(text);
        const std::string where = std::string(path) + ":" + std::to_string(number);
        if (line.words.empty() && !line.continued) {
            // A blank line or a remark ends the variation above.
            if (!finish()) return false;
            open = false;
            continue;
        }
        if (line.continued && !open) {
            error = where + ": '+' continues no variation";
            return false;
        }
        if (!line.continued && !finish()) return false;
        if (!line.notation.empty() && line.notation.size() != line.words.size()) {
            error = where + ": the notation has " + std::to_string(line.notation.size()) +
                    " moves but the line has " + std::to_string(line.words.size());
            return false;
        }
        for (size_t i = 0; i < line.words.size(); ++i)
            variation.push_back(
                {line.words[i], line.notation.empty() ? "" : line.notation[i], number});
        open = true;
    }
    return finish();
}

bool BookCompiler::writeBook(const char* path, std::string& error) const {
    const std::string temp = std::string(path) + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = std::string(path) + ": cannot write the file";
        return false;
    }
    bool ok = entries.empty() ||
              std::fwrite(entries.data(), sizeof(BookEntry), entries.size(), f) == entries.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        error = std::string(path) + ": cannot write the file";
        return false;
    }
    return true;
}

bool BookCompiler::translateFile(const char* path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = std::string(path) + ": cannot open the file";
        return false;
    }
    Board board;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        const SourceLine line = splitLine(text);
        const std::string where = std::string(path) + ":" + std::to_string(number);
        if (!line.continued) board.reset();
        MoveWord m;
        if (line.words.empty() || parseSavedGameWord(line.words[0], m)) {
            // Moves already written: replay them so that a '+' line below can follow on.
            for (const std::string& w : line.words)
                if (!parseSavedGameWord(w, m) || !playMove(board, m).empty()) {
                    error = where + ": '" + w + "' cannot be played";
                    return false;
                }
            std::cout << text << '\n';
            continue;
        }
        std::string words, notation;
        for (const std::string& token : line.words) {
            MoveWord found;
            const MoveReading reading = readMove(board, token, found);
            if (reading != MoveReading::Read) {
                error = where + ": '" + token +
                        (reading == MoveReading::Ambiguous ? "' names several moves"
                                                           : "' is no legal move");
                return false;
            }
            if (!notation.empty()) notation += ' ';
            if (board.sideToMove == Red) notation += std::to_string(board.plyCount / 2 + 1) + '.';
            notation += writeMove(board, found, Notation::Chinese);
            board.makeMove(found);
            words += (words.empty() ? "" : " ") + savedGameWord(found);
        }
        // Comments line up when a line holds at most six moves.
        std::string code = (line.continued ? "+ " : "") + words;
        code.resize(std::max<size_t>(code.size() + 2, 33), ' ');
        std::cout << code << "# " << notation << '\n';
    }
    return true;
}
