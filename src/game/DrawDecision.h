// The computer's answer to a draw offer: a short search of the position, and the draw taken
// when the game is within half a pawn of level.
#pragma once

class Game;

// Half a pawn in the evaluation's units (a soldier at home is worth 20).
constexpr int DrawMargin = 10;
// How deep the short search looks (the evaluation's extra depth for thin endgames comes on
// top, as in any search).
constexpr int DrawSearchDepth = 3;

// True when a position of this score (for either side) is level enough to agree a draw.
bool acceptsDraw(int score);

enum class DrawVerdict { Accept, Decline, Interrupted };

// The computer's verdict on a draw offered in the game's position: its search, to
// DrawSearchDepth, without the book, without progress messages and without letting window
// events in. Interrupted when the game was paused meanwhile.
DrawVerdict judgeDrawOffer(Game& game);
