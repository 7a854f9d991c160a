// Game::saveGame and Game::loadGame, kept apart from the game's flow in Game.cpp.
// Saved games: the moves of the record as saved-game words ("B7E7", rules/MoveText.h), a tab
// after Red's moves and a line break after Blue's.
#include "game/ComputerPlayer.h"
#include "game/Game.h"
#include "game/GameExchange.h"
#include "platform/AtomicFile.h"
#include "rules/Legality.h"
#include "rules/MoveText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A loaded game leaves room in the record for the search's trial moves. A game the program
// saved holds at most one move more than the draw count, so it always loads whole.
constexpr int MaxLoadedMoves = RecordSize - ComputerPlayer::MaxPly;
static_assert(MaxLoadedMoves > Game::DrawMoveCount, "a finished game must load whole");

// Room for the longest path the system accepts and the words around it.
constexpr int MessageSize = PATH_MAX + 128;
// Four characters and a separator per move.
constexpr int WordBytes = 5;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The most a saved game can take: every move of a full record with ample room for spacing
// and line ends. Anything longer is not a game this program wrote, and reading stops there,
// so an endless or huge file (a device, a disk image) is answered at once.
constexpr size_t MaxFileBytes = 64 * 1024;
// A word longer than this is not a move with a trailing remark: the file is not a game.
constexpr size_t MaxWordLength = 64;
char fileBytes[MaxFileBytes + 1];

// Reads the start of the file into fileBytes; its length, or -1 when the file cannot be
// opened or read as a file (a directory). `cutShort` tells that the file goes on past
// MaxFileBytes, or that reading failed part way.
long readSavedFile(const char* path, bool& cutShort) {
    cutShort = false;
    // Not blocking on opening: a named pipe without a writer must not hang the window.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_t length = 0;
    while (length < sizeof fileBytes) {
        const ssize_t n = ::read(fd, fileBytes + length, sizeof fileBytes - length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (length == 0) {
                ::close(fd);
                return -1;
            }
            cutShort = true;
            break;
        }
        if (n == 0) break;
        length += size_t(n);
    }
    ::close(fd);
    if (length > MaxFileBytes) {
        cutShort = true;
        length = MaxFileBytes;
    }
    return long(length);
}

// Only the first four characters of a word count; a shorter word is a fault.
bool parseMove(const char* word, size_t length, MoveWord& move) {
    return length >= size_t(MoveTextLength) &&
           parseSavedGameWord(std::string_view(word, MoveTextLength), move);
}

// Plays the words of fileBytes[0 .. size) on `board` from the start position, without the
// extended repetition rule. Only the first four characters of a word count. A move that
// makeMove refuses is skipped; a word that is not a move, a move against the piece's rule,
// a word cut off by the end of what was read, or more moves than a loaded game may hold
// stop the replay: true is then returned (an error), with the moves before it applied.
bool replayWords(Board& board, size_t size, bool cutShort) {
    board.extendedRepetitionCheck = false;
    size_t at = 0;
    for (;;) {
        while (at < size && isSpace(fileBytes[at])) ++at;
        if (at == size) return cutShort;
        const size_t start = at;
        while (at < size && !isSpace(fileBytes[at])) ++at;
        if (at == size && cutShort) return true; // the rest of this word was never read
        MoveWord move;
        if (at - start > MaxWordLength || board.historyCount >= MaxLoadedMoves ||
            !parseMove(fileBytes + start, at - start, move))
            return true;
        // makeMove does not apply the movement rules; a file must not move an empty square,
        // the other side's piece, or a piece against its rule (which could take a king).
        if (!isPseudoLegal(board, move)) return true;
        board.makeMove(move); // a move the referee refuses is skipped
    }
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

// The record's first `count` words as the file holds them; returns the length.
size_t formatRecord(const HistoryEntry* history, int count, char* out) {
    size_t length = 0;
    for (int i = 0; i < count; ++i) {
        writeSavedGameWord(history[i].move, out + length);
        length += MoveTextLength;
        out[length++] = i % 2 == 0 ? '\t' : '\n';
    }
    return length;
}

} // namespace

bool Game::writeRecordFile(const char* path, int count) const {
    // The file is replaced in one step once the new game is safely on the disk, so a failed
    // save (a full disk) never destroys a game saved there before.
    static char text[RecordSize * WordBytes];
    const size_t length = formatRecord(history, count, text);
    return replaceFileContents(path, text, length);
}

bool Game::saveGame(const char* path) {
    char message[MessageSize];
    const SaveFormat format = saveFormatOf(path);
    if (format == SaveFormat::SavedGame && !fromStandardStart()) {
        listener->showMessage(SetUpGameNotSavedGame);
        return false;
    }
    const bool written = format == SaveFormat::SavedGame
                             ? writeRecordFile(path, historyCount)
                             : writeOtherFormat(path, format == SaveFormat::Pgn);
    if (!written) {
        std::snprintf(message, sizeof message, "Error in saving '%s'", path);
        listener->showMessage(message);
        return false;
    }
    unsavedMoves = false;
    std::snprintf(message, sizeof message, "game saved in '%s' successfully", path);
    rememberPath(fileName, path);
    listener->showMessage(message);
    return true;
}

Game::Keeping Game::keepUnsavedGame() {
    if (!unsavedMoves || historyCount + redoCount == 0) return Keeping::NothingToKeep;
    // The moves taken back belong to the game too: they go into the file as well.
    const int count = historyCount + redoCount;
    bool written;
    if (fromStandardStart()) {
        written = writeRecordFile(PreviousGameFile, count);
    } else {
        const std::string text = pgnText(count);
        written = replaceFileContents(PreviousSetUpGameFile, text.data(), text.size());
    }
    if (written) {
        unsavedMoves = false;
        return Keeping::Kept;
    }
    // The player is told once; the same command given again goes ahead.
    unsavedMoves = false;
    return Keeping::Failed;
}

bool Game::loadGame(const char* path) {
    bool cutShort = false;
    const long size = readSavedFile(path, cutShort);
    if (size < 0) return false; // cannot be opened or read as a file: nothing changes
    if (holdsOtherFormat(fileBytes, size_t(size), path))
        return loadOtherFormat(path, fileBytes, size_t(size));

    // A trial run on a board of its own shows whether the file holds a game at all; the game
    // on screen is replaced only when at least one move of the file can be applied.
    static Board trial;
    trial.reset();
    bool failed = replayWords(trial, size_t(size), cutShort);
    char message[MessageSize];
    if (failed && trial.historyCount == 0) {
        std::snprintf(message, sizeof message, "Error in loading '%s' record 0", path);
        listener->showMessage(message);
        return false;
    }

    const char* before = "";
    if (keepUnsavedGames) {
        const char* notKept = previousGameNotKept();
        const char* kept = previousGameKept();
        switch (keepUnsavedGame()) {
        case Keeping::Failed:
            listener->showMessage(notKept);
            return false;
        case Keeping::Kept:
            before = kept;
            break;
        case Keeping::NothingToKeep:
            break;
        }
    }
    const char* joiner = before[0] ? "; " : "";

    // newGame() empties fileName, which may be the path itself.
    char pathCopy[FileNameSize];
    if (path == fileName) path = std::strcpy(pathCopy, fileName);
    newGame();
    failed = replayWords(*this, size_t(size), cutShort);
    unsavedMoves = false;
    if (failed) {
        std::snprintf(message, sizeof message, "%s%sError in loading '%s' record %d", before,
                      joiner, path, historyCount);
        listener->showMessage(message);
    }
    listener->syncModels();
    if (failed) return false;
    std::snprintf(message, sizeof message, "%s%sgame '%s' loaded successfully", before, joiner,
                  path);
    rememberPath(fileName, path);
    listener->showMessage(message);
    return true;
}
