// Finding and reading the opening book, and asking it for a move.
#include "UciEngine.h"

#include "ai/OpeningBook.h"
#include "platform/DataFolders.h"
#include "rules/Legality.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a regular file is read: a folder, a named pipe or a device would fail or block.
bool regularFile(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

} // namespace

bool UciEngine::useBookFile(const std::string& path) {
    if (!regularFile(path) || !game->book->readBook(path.c_str())) return false;
    bookFile = path;
    return true;
}

void UciEngine::setBookFile(const std::string& path) {
    OpeningBook& book = *game->book;
    bookFile.clear();
    if (!path.empty() && path != "<empty>") {
        struct stat s;
        if (stat(path.c_str(), &s) == 0 && !S_ISREG(s.st_mode)) {
            printf("info string book file '%s' is not a regular file; no book\n", path.c_str());
            book.clear();
        } else if (book.readBook(path.c_str())) {
            bookFile = path;
        } else {
            printf("info string cannot read book file '%s'; no book\n", path.c_str());
        }
        return;
    }
    // The book in the working folder, else the installed one, else the build's.
    std::vector<std::string> candidates = {"books.dat"};
    char installed[DataPathSize];
    if (dataFolder()[0]) candidates.push_back(dataFile("books.dat", installed, sizeof installed));
#ifdef QUENDAR_BUILD_BOOK
    candidates.push_back(QUENDAR_BUILD_BOOK);
#endif
    for (const std::string& c : candidates)
        if (access(c.c_str(), R_OK) == 0 && regularFile(c) && book.readBook(c.c_str())) {
            bookFile = c;
            return;
        }
    book.clear();
}

bool UciEngine::bookMove(MoveWord& move) {
    if (!ownBook || !game->book->findMove(*game, move) || searcher->isBanned(move)) return false;
    const bool savedRule = game->repetitionCheck;
    game->repetitionCheck = false;
    const bool legal = isLegalMove(*game, move);
    game->repetitionCheck = savedRule;
    if (!legal) return false;
    if (printInfo) {
        printf("info string Total book moves: %d\n", game->book->lastCandidateCount);
        printf("info string Book move\n");
    }
    return true;
}
