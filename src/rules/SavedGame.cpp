// Saved games: the moves of the record as saved-game words ("B7E7", rules/MoveText.h), a tab
// after Red's moves and a line break after Blue's.
#include "ai/ComputerPlayer.h"
#include "rules/Game.h"
#include "rules/Legality.h"
#include "rules/MoveText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A loaded game leaves room in the record for the search's trial moves. A game the program
// saved holds at most one move more than the draw count, so it always loads whole.
constexpr int MaxLoadedMoves = RecordSize - ComputerPlayer::MaxPly;
static_assert(MaxLoadedMoves > Game::DrawMoveCount, "a finished game must load whole");

// Room for the longest path the system accepts and the words around it.
constexpr int MessageSize = PATH_MAX + 64;

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the next word (after skipping white space) of any length and keeps its first four
// characters; `length` is the word's length, counted up to 5. False at the end of the file.
bool readWord(FILE* in, char head[4], int& length) {
    int c;
    do c = std::getc(in);
    while (c != EOF && isSpace(c));
    if (c == EOF) return false;
    length = 0;
    for (; c != EOF && !isSpace(c); c = std::getc(in)) {
        if (length < 4) head[length] = char(c);
        if (length < 5) ++length;
    }
    return true;
}

// Only the first four characters of a word count; a shorter word is a fault.
bool parseMove(const char head[4], int length, MoveWord& move) {
    return length >= MoveTextLength && parseSavedGameWord(std::string_view(head, 4), move);
}

// Keeps the path as the game's file name, or forgets the file name when the path is too long
// to keep whole (so the next Save asks for a path instead of using a wrong one).
void rememberPath(char* fileName, const char* path) {
    const size_t length = std::strlen(path);
    if (length >= size_t(Game::FileNameSize))
        fileName[0] = '\0';
    else
        std::memmove(fileName, path, length + 1); // path may be fileName itself
}

// Writes the record's words to an open file; false when any write fails.
bool writeRecord(FILE* out, const HistoryEntry* history, int count) {
    for (int i = 0; i < count; ++i) {
        char word[MoveTextLength + 1];
        writeSavedGameWord(history[i].move, word);
        word[MoveTextLength] = i % 2 == 0 ? '\t' : '\n';
        if (std::fwrite(word, 1, sizeof word, out) != sizeof word) return false;
    }
    return true;
}

} // namespace

bool Game::saveGame(const char* path) {
    char message[MessageSize];
    // A game goes to "<path>.part" first and replaces the file only once it is complete,
    // so a failed save (a full disk) never destroys a game saved there before. Anything but
    // a plain file (a device, a link), or a place where nothing can be created beside it,
    // is written directly.
    char partPath[MessageSize];
    struct stat status;
    const bool plainOrNew = ::lstat(path, &status) != 0 ? errno == ENOENT : S_ISREG(status.st_mode);
    const bool havePart = plainOrNew && std::snprintf(partPath, sizeof partPath, "%s.part", path) <
                                            int(sizeof partPath);
    FILE* out = havePart ? std::fopen(partPath, "w") : nullptr;
    const bool viaPart = out != nullptr;
    if (!out) out = std::fopen(path, "w");
    bool ok = out != nullptr && writeRecord(out, history, historyCount);
    if (out && std::fflush(out) != 0) ok = false;
    if (out && viaPart && ::fsync(fileno(out)) != 0) ok = false;
    if (out && std::fclose(out) != 0) ok = false; // a full disk shows here at the latest
    if (ok && viaPart && std::rename(partPath, path) != 0) ok = false;
    if (!ok) {
        if (viaPart) std::remove(partPath);
        std::snprintf(message, sizeof message, "Error in saving '%s'", path);
        listener->showMessage(message);
        return false;
    }
    std::snprintf(message, sizeof message, "game saved in '%s' successfully", path);
    rememberPath(fileName, path);
    listener->showMessage(message);
    return true;
}

bool Game::loadGame(const char* path) {
    FILE* in = std::fopen(path, "r");
    if (!in) return false;
    // Something that opens but cannot be read (a directory) counts as not opened: the
    // current game must not be lost to it.
    const int first = std::getc(in);
    if (first == EOF && std::ferror(in)) {
        std::fclose(in);
        return false;
    }
    std::ungetc(first, in);

    // newGame() empties fileName, which may be the path itself.
    char pathCopy[FileNameSize];
    if (path == fileName) path = std::strcpy(pathCopy, fileName);
    newGame();
    extendedRepetitionCheck = false;
    bool failed = false;
    char head[4];
    int length;
    while (readWord(in, head, length)) {
        MoveWord move;
        if (historyCount >= MaxLoadedMoves || !parseMove(head, length, move)) {
            failed = true;
            break;
        }
        // makeMove does not apply the movement rules; a file must not move an empty square,
        // the other side's piece, or a piece against its rule (which could take a king).
        if (!isPseudoLegal(*this, move)) {
            failed = true;
            break;
        }
        makeMove(move); // a move the referee refuses is skipped
    }
    if (std::ferror(in)) failed = true;
    char message[MessageSize];
    if (failed) {
        std::snprintf(message, sizeof message, "Error in loading '%s' record %d", path,
                      historyCount);
        listener->showMessage(message);
    }
    std::fclose(in);
    listener->syncModels();
    if (failed) return false;
    std::snprintf(message, sizeof message, "game '%s' loaded successfully", path);
    rememberPath(fileName, path);
    listener->showMessage(message);
    return true;
}
