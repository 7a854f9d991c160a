// Which kind of file a name asks Save to write.
#pragma once

#include <cstddef>

enum class SaveFormat {
    SavedGame, // saved-game words: ".qdr", and any name that is not one of the others
    Pgn,       // ".pgn"
    Fen        // ".fen": the position on the board
};

// By the extension of the name's last part, in any case.
SaveFormat saveFormatOf(const char* path);

// Adds to the message of a load where an earlier save of the file, killed while it wrote the
// file in place, left the file's contents from before (SavedGame.cpp).
void noteLeftOverCopy(char* message, size_t size, const char* path);

// Whether the start of a file (`head`, up to 64 KiB) is another program's game file (PGN, a
// FEN line, moves in another notation) rather than saved-game words, which a file named
// ".qdr" is taken to hold unless it plainly starts as PGN or FEN. A regular file's zero
// bytes make it no saved game unless it is so named (`path` is looked at for that).
bool holdsOtherFormat(const char* head, size_t size, const char* path);
