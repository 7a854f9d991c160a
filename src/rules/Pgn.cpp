#include "rules/Pgn.h"

#include "rules/Board.h"
#include "rules/Fen.h"
#include "rules/PositionCheck.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Characters that end a word of the move text.
bool endsWord(int c) {
    return c < 0 || isBlank(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == '(' ||
           c == ')' || c == ';';
}

bool isResult(const std::string& w) {
    return w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*";
}

// "14.", "14...", "...": a move number without a move.
bool isMoveNumber(const std::string& w) {
    size_t i = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
    if (i == w.size()) return i > 0; // digits alone also number moves in some files
    for (size_t k = i; k < w.size(); ++k)
        if (w[k] != '.') return false;
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isXiangqiVariant(const std::string& value) {
    const std::string v = lower(value);
    return v.empty() || v.find("xiangqi") != std::string::npos ||
           v.find("chinese") != std::string::npos || v == "cchess";
}

} // namespace

std::string GameRecord::tag(const std::string& name) const {
    for (const auto& t : tags)
        if (t.first == name) return t.second;
    return {};
}

std::string GameFault::describe() const {
    switch (kind) {
    case None:
        return {};
    case BadMove:
        return "move " + std::to_string(moveNumber) + ": " + text;
    case BadPosition:
        return "bad FEN: " + text;
    case NotXiangqi:
        return "not a Xiangqi game (" + text + ")";
    case TooLong:
        return "more than " + text + " moves";
    }
    return {};
}

bool looksLikeFenPlacement(const std::string& text) {
    int slashes = 0;
    for (char c : text) {
        if (c == '/')
            ++slashes;
        else if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return slashes == 9;
}

int GameTextReader::get() {
    const int c = in.get();
    lineStart = c == '\n';
    return c;
}

void GameTextReader::skipTo(int end) {
    for (int c = get(); c >= 0 && c != end; c = get()) {
    }
}

void GameTextReader::skipVariation() {
    int depth = 1;
    for (int c = get(); c >= 0; c = get()) {
        if (c == '{')
            skipTo('}');
        else if (c == ';')
            skipTo('\n');
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return;
    }
}

// After '[': the tag's name and quoted value up to ']'.
bool GameTextReader::readTag(GameText* out) {
    std::string name, value;
    int c = get();
    while (c >= 0 && isBlank(c)) c = get();
    while (c >= 0 && !isBlank(c) && c != '"' && c != ']') {
        if (name.size() < MaxWordLength) name += char(c);
        c = get();
    }
    while (c >= 0 && isBlank(c)) c = get();
    if (c == '"') {
        for (c = get(); c >= 0 && c != '"' && c != '\n'; c = get()) {
            if (c == '\\') {
                c = get();
                if (c < 0) break;
            }
            if (value.size() < 4096) value += char(c);
        }
        c = get();
    }
    while (c >= 0 && c != ']' && c != '\n') c = get();
    if (out && !name.empty()) out->tags.emplace_back(name, value);
    return true;
}

std::string GameTextReader::readWord(int first) {
    std::string w(1, char(first));
    while (!endsWord(in.peek())) {
        const int c = get();
        if (w.size() < MaxWordLength) w += char(c);
    }
    return w;
}

bool GameTextReader::next(GameText* out) {
    if (out) *out = GameText();
    bool any = false, inMoves = false;
    size_t moveCount = 0;
    for (;;) {
        const int c = in.peek();
        if (c < 0) break;
        if (isBlank(c)) {
            get();
            continue;
        }
        if (c == '%' && lineStart) {
            skipTo('\n');
            continue;
        }
        if (c == '[') {
            if (inMoves) break; // the tags of the next game
            get();
            readTag(out);
            any = true;
            continue;
        }
        get();
        if (c == '{') {
            skipTo('}');
            continue;
        }
        if (c == ';') {
            skipTo('\n');
            continue;
        }
        if (c == '(') {
            skipVariation();
            continue;
        }
        if (c == ')' || c == ']' || c == '}') continue;
        if (c == '$') {
            while (std::isdigit(in.peek())) get();
            continue;
        }
        std::string w = readWord(c);
        any = true;
        if (isResult(w)) {
            if (out) out->result = w;
            return true;
        }
        if (!inMoves && moveCount == 0 && looksLikeFenPlacement(w)) {
            // A FEN line: its fields up to the end of the line or "moves"; moves may follow.
            std::string fen = w, rest;
            while (in.peek() >= 0 && in.peek() != '\n') {
                const int d = get();
                if (rest.size() < 1024) rest += char(d);
            }
            std::istringstream fields(rest);
            bool moves = false;
            for (std::string f; fields >> f;) {
                if (f == "moves") {
                    moves = true;
                    continue;
                }
                if (!moves) {
                    fen += ' ' + f;
                } else if (out && moveCount < MaxMoves + 1) {
                    out->moves.push_back(f);
                    ++moveCount;
                }
            }
            if (out) {
                out->fenLine = true;
                out->tags.emplace_back("FEN", fen);
            }
            inMoves = true;
            continue;
        }
        inMoves = true;
        if (isMoveNumber(w)) continue;
        if (out && moveCount <= MaxMoves) out->moves.push_back(std::move(w));
        ++moveCount;
    }
    return any;
}

bool readGame(const GameText& text, GameRecord& record, GameFault& fault, int maxMoves) {
    record = GameRecord();
    fault = GameFault();
    record.tags = text.tags;
    record.result = text.result;
    for (const auto& t : text.tags)
        if (t.first == "Variant" && !isXiangqiVariant(t.second)) {
            fault.kind = GameFault::NotXiangqi;
            fault.text = t.second;
            return false;
        }

    static Board board;
    board.reset();
    const std::string fen = record.tag("FEN");
    if (!fen.empty()) {
        std::string error;
        if (!setPositionFromFen(board, fen, &error) || !checkPosition(board, error)) {
            fault.kind = GameFault::BadPosition;
            fault.text = error;
            return false;
        }
        record.startFen = positionToFen(board);
        if (record.startFen == StartFen) record.startFen.clear();
    }
    // Other programs judge repetitions their own way: the file's moves are taken as played.
    board.repetitionCheck = false;
    const int firstNumber = board.plyCount / 2 + 1;
    const int firstSide = board.sideToMove;

    for (size_t i = 0; i < text.moves.size(); ++i) {
        const int number = firstNumber + (firstSide + int(i)) / 2;
        if (int(i) >= maxMoves) {
            fault.kind = GameFault::TooLong;
            fault.moveNumber = number;
            fault.text = std::to_string(maxMoves);
            return false;
        }
        MoveWord move;
        if (board.historyCount >= RecordSize - 1) board.forgetOldMoves(0);
        if (readMove(board, text.moves[i], move) != MoveReading::Read) {
            fault.kind = GameFault::BadMove;
            fault.moveNumber = number;
            fault.text = text.moves[i];
            return false;
        }
        board.makeMove(move);
        record.moves.push_back(move);
    }
    return true;
}

std::string clockText(long long millis) {
    const long long seconds = millis > 0 ? millis / 1000 : 0; // the whole seconds left
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string writePgn(const GameRecord& game, Notation notation) {
    static const char* const Standard[7][2] = {
        {"Event", "?"}, {"Site", "?"},  {"Date", "????.??.??"}, {"Round", "?"},
        {"White", "?"}, {"Black", "?"}, {"Result", "*"}};
    auto quoted = [](const std::string& v) {
        std::string q;
        for (char c : v) {
            if (c == '"' || c == '\\') q += '\\';
            if (c != '\n' && c != '\r') q += c;
        }
        return q;
    };
    std::string out;
    for (const auto& s : Standard) {
        std::string value = std::strcmp(s[0], "Result") == 0 ? game.result : game.tag(s[0]);
        if (value.empty()) value = s[1];
        out += std::string("[") + s[0] + " \"" + quoted(value) + "\"]\n";
    }
    if (!game.startFen.empty()) {
        out += "[SetUp \"1\"]\n";
        out += "[FEN \"" + quoted(game.startFen) + "\"]\n";
    }
    out += "[Variant \"xiangqi\"]\n";
    for (const auto& t : game.tags) {
        bool known = t.first == "SetUp" || t.first == "FEN" || t.first == "Variant";
        for (const auto& s : Standard) known = known || t.first == s[0];
        if (!known) out += "[" + t.first + " \"" + quoted(t.second) + "\"]\n";
    }
    out += '\n';

    static Board board;
    board.reset();
    if (!game.startFen.empty()) setPositionFromFen(board, game.startFen, nullptr);
    board.repetitionCheck = false;
    const bool chinese = notation == Notation::Chinese || notation == Notation::Simplified;
    std::string line;
    auto add = [&](const std::string& word) {
        // Lines of at most 79 columns, counted in characters (a Chinese one as one).
        auto width = [](const std::string& s) {
            size_t n = 0;
            for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            return n;
        };
        if (!line.empty() && width(line) + 1 + width(word) > 79) {
            out += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    };
    bool first = true;
    size_t index = 0;
    for (MoveWord m : game.moves) {
        if (board.historyCount >= RecordSize - 1) board.forgetOldMoves(0);
        const int number = board.plyCount / 2 + 1;
        if (board.sideToMove == Red)
            add(std::to_string(number) + ".");
        else if (first)
            add(std::to_string(number) + "...");
        first = false;
        add(writeMove(board, m, notation));
        if (!chinese) add("{" + writeMove(board, m, Notation::Chinese) + "}");
        if (index < game.clocks.size()) add("{[%clk " + clockText(game.clocks[index]) + "]}");
        ++index;
        board.makeMove(m);
    }
    add(game.result);
    out += line + '\n';
    return out;
}
