// The opening book: a fixed hash table of (position, move) records read from "books.dat".
#pragma once

#include "rules/Types.h"

#include <cstdint>
#include <cstdio>

class Board;

// One record, the same 188 bytes in memory and in the file.
struct BookEntry {
    uint8_t image[PositionSnapshot::ImageSize]; // types then sides per square, Red to move
    uint8_t move[4];                            // MoveWord, little-endian
    uint8_t used;                               // 1 when the slot holds an entry
    uint8_t spare[3];
};
static_assert(sizeof(BookEntry) == 188, "BookEntry is 188 bytes");

class PositionTable {
  public:
    BookEntry* entries;
    int capacity;

    explicit PositionTable(int capacity);
    virtual ~PositionTable();
    PositionTable(const PositionTable&) = delete;
    PositionTable& operator=(const PositionTable&) = delete;

    void clear();
    bool insertEntry(BookEntry entry);
    int hashPosition(const uint8_t* image) const;
};

class OpeningBook : public PositionTable {
  public:
    static constexpr int Capacity = 4000;
    static constexpr int MaxCandidates = 96;

    OpeningBook();

    // How many moves the last findMove had to choose from; printed on standard output unless
    // the engine tool, which owns standard output, turns printing off.
    int lastCandidateCount = 0;
    bool printCandidateCount = true;

    bool readBook(); // reads "books.dat" from the data folder (the working folder in a build tree)
    bool readBook(const char* path);
    bool readBook(std::FILE* file); // reads records from an open file until it ends
    // A book move for the side to move; only moves that the rules accept in the current
    // position are offered.
    bool findMove(Board& game, MoveWord& out);

    static void flipRanksAndSides(uint8_t* image);
    static void mirrorFiles(uint8_t* image);
};
