// The commands of a match played in the window: resigning, offering a draw and asking for a
// hint. Each works for the human whose turn it is and refuses with a message otherwise.
#pragma once

class ChessApp;

#include "rules/Types.h"

void resignGame(ChessApp& app);
void offerDraw(ChessApp& app);
// Finds a move for the human to move (the book, else a search at the level for at most
// HintSeconds) and shows it on the board and the status line; plays nothing.
void showHint(ChessApp& app);

constexpr long long HintMillis = 3000;

// A move as the hint names it: "炮二平五 (C2.5)", the traditional notation and the WXF one.
void hintNotation(int side, MoveWord move, const PositionSnapshot& before, char* text, int size);
