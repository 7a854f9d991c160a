// Which kind of file a name asks Save to write.
#pragma once

enum class SaveFormat {
    SavedGame, // saved-game words: ".qdr", and any name that is not one of the others
    Pgn,       // ".pgn"
    Fen        // ".fen": the position on the board
};

// By the extension of the name's last part, in any case.
SaveFormat saveFormatOf(const char* path);
