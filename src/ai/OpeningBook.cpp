// The opening book: a fixed hash table of (position, move) records with open addressing.
// Positions are stored with Red to move; a Blue-to-move position is looked up with its ranks
// reversed and its colours swapped, and each position is also looked up mirrored left-right.
#include "ai/OpeningBook.h"

#include "platform/DataFolders.h"
#include "platform/RegularFile.h"
#include "rules/Board.h"
#include "rules/Legality.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int SideOffset = PositionSnapshot::SideOffset;
constexpr uint8_t Empty = PositionSnapshot::Empty;

uint8_t otherSide(uint8_t side) {
    return side == Red ? uint8_t(Blue) : side == Blue ? uint8_t(Red) : side;
}

void swapSquares(uint8_t* image, int a, int b) {
    uint8_t t = image[a];
    image[a] = image[b];
    image[b] = t;
    t = image[SideOffset + a];
    image[SideOffset + a] = image[SideOffset + b];
    image[SideOffset + b] = t;
}

MoveWord entryMove(const BookEntry& e) {
    uint32_t word = uint32_t(e.move[0]) | uint32_t(e.move[1]) << 8;
    return MoveWord(word); // only the low 16 bits are a move
}

} // namespace

PositionTable::PositionTable(int capacity_)
    : entries(new BookEntry[capacity_]), capacity(capacity_) {
    clear();
}

PositionTable::~PositionTable() {
    delete[] entries;
}

void PositionTable::clear() {
    std::memset(entries, 0, sizeof(BookEntry) * capacity);
}

bool PositionTable::insertEntry(BookEntry entry) {
    entry.used = 1;
    const int h = hashPosition(entry.image);
    for (int k = 0; k < capacity; ++k) {
        BookEntry& slot = entries[(h + k) % capacity];
        if (!slot.used) {
            slot = entry;
            return true;
        }
    }
    return false;
}

int PositionTable::hashPosition(const uint8_t* image) const {
    int sum = 0;
    for (int rank = 0; rank < RankCount; ++rank)
        for (int file = 0; file < FileCount; ++file) {
            const int i = rank * FileCount + file;
            const int t = int8_t(image[squareIndex(file, rank)]); // empty (0xFF) reads as -1
            sum += (t + 1) * i * 97;
        }
    // A damaged record may hold type bytes above 127, which read negative.
    const int h = sum % capacity;
    return h < 0 ? h + capacity : h;
}

OpeningBook::OpeningBook() : PositionTable(Capacity) {}

bool OpeningBook::readBook() {
    char path[DataPathSize];
    return readBook(dataFile("books.dat", path, sizeof path));
}

bool OpeningBook::readBook(const char* path) {
    clear();
    // Never waits on opening (a named pipe), and reads nothing but a plain file.
    std::FILE* file = openRegularFileStream(path, "rb");
    if (!file) return false;
    readBook(file);
    std::fclose(file);
    return true;
}

bool OpeningBook::readBook(std::FILE* file) {
    clear();
    BookEntry entry;
    // A trailing partial record is ignored; once the table is full the rest is dropped.
    while (std::fread(&entry, sizeof entry, 1, file) == 1)
        if (!insertEntry(entry)) break;
    return true;
}

void OpeningBook::flipRanksAndSides(uint8_t* image) {
    for (int file = 0; file < FileCount; ++file)
        for (int rank = 0; rank < RankCount / 2; ++rank)
            swapSquares(image, squareIndex(file, rank), squareIndex(file, RankCount - 1 - rank));
    for (int sq = 0; sq < SquareCount; ++sq)
        image[SideOffset + sq] = otherSide(image[SideOffset + sq]);
}

void OpeningBook::mirrorFiles(uint8_t* image) {
    for (int rank = 0; rank < RankCount; ++rank)
        for (int file = 0; file < FileCount / 2; ++file)
            swapSquares(image, squareIndex(file, rank), squareIndex(FileCount - 1 - file, rank));
}

bool OpeningBook::findMove(Board& game, MoveWord& out) {
    PositionSnapshot snapshot;
    game.takeSnapshot(snapshot);
    uint8_t* image = snapshot.bytes;
    const bool blueToMove = game.sideToMove == Blue;
    if (blueToMove) flipRanksAndSides(image);

    // Every stored move for the position, then for its mirror image; the first ones found
    // are kept when there are more than the list holds.
    struct Candidate {
        MoveWord move;
        bool mirrored;
    };
    Candidate found[MaxCandidates];
    int foundCount = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) mirrorFiles(image);
        const int h = hashPosition(image);
        for (int k = 0; k < capacity && foundCount < MaxCandidates; ++k) {
            const BookEntry& e = entries[(h + k) % capacity];
            if (!e.used) break;
            if (std::memcmp(e.image, image, PositionSnapshot::ImageSize) == 0)
                found[foundCount++] = {entryMove(e), pass == 1};
        }
    }

    // Back to the game's orientation; a record that cannot be played here is dropped, so a
    // damaged book or a move the rules refuse never stops the computer from moving.
    MoveWord moves[MaxCandidates];
    int count = 0;
    for (int i = 0; i < foundCount; ++i) {
        const MoveWord c = found[i].move;
        int fromFile = c.fromFile(), fromRank = c.fromRank();
        int toFile = c.toFile(), toRank = c.toRank();
        if (blueToMove) {
            fromRank = RankCount - 1 - fromRank;
            toRank = RankCount - 1 - toRank;
        }
        if (found[i].mirrored) {
            fromFile = FileCount - 1 - fromFile;
            toFile = FileCount - 1 - toFile;
        }
        if (!onBoard(fromFile, fromRank) || !onBoard(toFile, toRank)) continue;
        const MoveWord move(fromFile, fromRank, toFile, toRank);
        if (isLegalMove(game, move)) moves[count++] = move;
    }
    if (count == 0) return false;

    lastCandidateCount = count;
    if (printCandidateCount) std::printf("Total book moves: %d\n", count);
    const int r = std::rand() & 0x7FFF; // 0..32767 on every C library
    out = moves[r * count / 32768];
    return true;
}
