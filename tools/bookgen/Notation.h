// Traditional move notation ("炮二平五", "馬8進7"), written and compared.
#pragma once

#include "rules/Types.h"

#include <string>

class Board;

// The traditional notation of a move of the side to move, in the position on the board
// (before the move is made). Red's pieces are 帥 仕 相 馬 車 炮 兵 with files counted from
// Red's right in Chinese numerals; Blue's are 將 士 象 馬 車 炮 卒 with files counted from
// Blue's right in Arabic digits. Two or three pieces of one kind on one file are told apart
// by 前/中/後 in place of the file.
std::string moveNotation(const Board& board, MoveWord move);

// The canonical spelling of a notation word: simplified and variant characters become the
// ones moveNotation writes (车→車, 马→馬, 进→進, 后→後, 帅→帥, 将→將, 砲/包→炮, 俥→車,
// 傌→馬) and full-width digits become ASCII digits.
std::string canonicalNotation(const std::string& word);
