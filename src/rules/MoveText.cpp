#include "rules/MoveText.h"

namespace {

// The four characters of a move, given the letter of file 0 and whether the rank digits
// count from Red's back rank.
void write(MoveWord move, char fileA, bool fromRed, char out[MoveTextLength]) {
    auto digit = [fromRed](int rank) {
        return char('0' + (fromRed ? RankCount - 1 - rank : rank));
    };
    out[0] = char(fileA + move.fromFile());
    out[1] = digit(move.fromRank());
    out[2] = char(fileA + move.toFile());
    out[3] = digit(move.toRank());
}

bool parse(std::string_view text, char fileA, bool fromRed, MoveWord& move) {
    if (text.size() != size_t(MoveTextLength)) return false;
    auto file = [fileA](char c) { return c >= fileA && c < fileA + FileCount ? c - fileA : -1; };
    auto rank = [fromRed](char c) {
        if (c < '0' || c > '9') return -1;
        return fromRed ? RankCount - 1 - (c - '0') : c - '0';
    };
    const int fromFile = file(text[0]), fromRank = rank(text[1]);
    const int toFile = file(text[2]), toRank = rank(text[3]);
    if (fromFile < 0 || fromRank < 0 || toFile < 0 || toRank < 0) return false;
    move = MoveWord(fromFile, fromRank, toFile, toRank);
    return true;
}

} // namespace

void writeSavedGameWord(MoveWord move, char out[MoveTextLength]) {
    write(move, 'A', false, out);
}

void writeEngineMove(MoveWord move, char out[MoveTextLength]) {
    write(move, 'a', true, out);
}

std::string savedGameWord(MoveWord move) {
    char text[MoveTextLength];
    writeSavedGameWord(move, text);
    return std::string(text, MoveTextLength);
}

std::string engineMoveText(MoveWord move) {
    char text[MoveTextLength];
    writeEngineMove(move, text);
    return std::string(text, MoveTextLength);
}

bool parseSavedGameWord(std::string_view text, MoveWord& move) {
    return parse(text, 'A', false, move);
}

bool parseEngineMove(std::string_view text, MoveWord& move) {
    return parse(text, 'a', true, move);
}
