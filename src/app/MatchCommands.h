// The commands of a match played in the window: resigning, offering a draw and asking for a
// hint. Each works for the human whose turn it is and refuses with a message otherwise.
#pragma once

class ChessApp;

void resignGame(ChessApp& app);
void offerDraw(ChessApp& app);
