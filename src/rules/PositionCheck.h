// Whether a position can occur in play: what a position set up by hand or read from a file
// must pass before a game is played from it.
#pragma once

#include <string>

class Board;

// True when the position can occur in play: one king on each side, inside its palace; every
// piece on a square a piece of its kind can reach (advisors on the five points of their
// palace, elephants on their seven points, soldiers on their own side only on their start
// points and the points in front of them); the kings not facing each other on an open file;
// the side not to move not in check. Otherwise false, and `reason` says why in one line
// ("Blue has no king").
bool checkPosition(const Board& board, std::string& reason);

// Whether a piece of this kind and side can ever stand on the square in play: the king in its
// palace, advisors on its five points, elephants on their seven points, soldiers on their
// own side only on their start points and the points in front of them; the others anywhere.
bool canEverStand(int type, int side, int file, int rank);
