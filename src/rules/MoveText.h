// The two ways a move is written as four characters of text.
//
// Saved-game words, "B7E7": from-file letter 'A'..'I', from-rank digit, to-file letter,
// to-rank digit, with the ranks as the board counts them (0 is Blue's back rank, 9 Red's).
// Saved games and the sources of the opening book are written in them.
//
// Engine coordinates, "b2e2": file letters 'a'..'i' and rank digits counted from Red's back
// rank (digit 0 is the board's rank 9), as Xiangqi engines and their protocols write moves.
// The engine tool and the tests use them.
//
// Both spell the same move with the same file letters; the case tells them apart, and in
// engine coordinates the rank digit is 9 minus the board's rank.
#pragma once

#include "rules/Types.h"

#include <string>
#include <string_view>

constexpr int MoveTextLength = 4;

// Writes the four characters (no terminating zero). The move's squares must be on the board.
void writeSavedGameWord(MoveWord move, char out[MoveTextLength]);
void writeEngineMove(MoveWord move, char out[MoveTextLength]);

std::string savedGameWord(MoveWord move);
std::string engineMoveText(MoveWord move);

// Reads a move from exactly four characters; false (and `move` unchanged) for any other
// length or a character out of range.
bool parseSavedGameWord(std::string_view text, MoveWord& move);
bool parseEngineMove(std::string_view text, MoveWord& move);
