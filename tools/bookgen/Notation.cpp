#include "Notation.h"

#include "rules/Board.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const char* const RedNames[7] = {"帥", "仕", "相", "馬", "車", "炮", "兵"};
const char* const BlueNames[7] = {"將", "士", "象", "馬", "車", "炮", "卒"};
const char* const RedNumbers[10] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// A side's own number for a file: Red counts from its right (file 8 is one), Blue from
// its right (file 0 is 1).
std::string fileNumber(int side, int file) {
    if (side == Red) return RedNumbers[9 - file];
    return std::string(1, char('1' + file));
}

std::string count(int side, int n) {
    return side == Red ? RedNumbers[n] : std::string(1, char('0' + n));
}

} // namespace

std::string moveNotation(const Board& board, MoveWord move) {
    const Piece* p = board.grid[move.fromSquare()];
    if (!p) return "?";
    const int side = p->side;
    const std::string name = side == Red ? RedNames[p->type] : BlueNames[p->type];

    // Pieces of the same kind on the mover's file, from the front (nearest the enemy) back.
    std::vector<int> ranks;
    for (int r = 0; r < RankCount; ++r) {
        const Piece* q = board.grid[squareIndex(p->file, r)];
        if (q && q->side == side && q->type == p->type) ranks.push_back(r);
    }
    if (side == Blue) std::reverse(ranks.begin(), ranks.end());

    std::string text;
    if (ranks.size() == 1) {
        text = name + fileNumber(side, p->file);
    } else {
        const int place = int(std::find(ranks.begin(), ranks.end(), p->rank) - ranks.begin());
        static const char* const Two[2] = {"前", "後"};
        static const char* const Three[3] = {"前", "中", "後"};
        if (ranks.size() == 2)
            text = std::string(Two[place]) + name;
        else if (ranks.size() == 3)
            text = std::string(Three[place]) + name;
        else
            text = RedNumbers[place + 1] + name;
    }

    const int forward = side == Red ? p->rank - move.toRank() : move.toRank() - p->rank;
    const bool diagonal = p->type == PieceType::Horse || p->type == PieceType::Elephant ||
                          p->type == PieceType::Advisor;
    if (forward == 0) return text + "平" + fileNumber(side, move.toFile());
    text += forward > 0 ? "進" : "退";
    if (diagonal) return text + fileNumber(side, move.toFile());
    return text + count(side, std::abs(forward));
}

std::string canonicalNotation(const std::string& word) {
    static const char* const Variants[][2] = {
        {"车", "車"}, {"俥", "車"}, {"马", "馬"}, {"傌", "馬"}, {"进", "進"},
        {"后", "後"}, {"帅", "帥"}, {"将", "將"}, {"砲", "炮"}, {"包", "炮"},
        {"０", "0"},  {"１", "1"},  {"２", "2"},  {"３", "3"},  {"４", "4"},
        {"５", "5"},  {"６", "6"},  {"７", "7"},  {"８", "8"},  {"９", "9"}};
    std::string out = word;
    for (const auto& v : Variants) {
        const std::string from = v[0], to = v[1];
        for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at))
            out.replace(at, from.size(), to), at += to.size();
    }
    return out;
}
