// Replays the opening lines of a text file through the rules and collects the book records.
#pragma once

#include "ai/OpeningBook.h"

#include <array>
#include <set>
#include <string>
#include <vector>

class BookCompiler {
  public:
    // Print every variation's moves in notation and its last position (for checking by eye).
    bool show = false;

    // Reads and replays every variation of the file, collecting its records. False on the
    // first fault, with `error` naming the file, the line and the move.
    bool compileFile(const char* path, std::string& error);
    // Writes the collected records; the file appears whole or not at all.
    bool writeBook(const char* path, std::string& error) const;

    // Copies the file to standard output, turning every line written in traditional notation
    // alone ("炮二平五 馬8進7") into its move words followed by the numbered notation as the
    // comment (an aid for writing new lines). False on a fault, with `error` set.
    static bool translateFile(const char* path, std::string& error);

    const std::vector<BookEntry>& records() const { return entries; }
    int variationCount() const { return variations; }
    int positionCount() const { return int(positions.size()); }

    // One move of a variation as written in the file.
    struct SourceMove {
        std::string word;     // the move word, e.g. "H7E7"
        std::string notation; // its traditional notation, or empty when not given
        int line;             // the line of the file it stands on
    };

  private:
    using Key = std::array<uint8_t, PositionSnapshot::ImageSize + 4>;
    std::vector<BookEntry> entries;
    std::set<Key> seen;
    std::set<std::array<uint8_t, PositionSnapshot::ImageSize>> positions;
    int variations = 0;

    bool compileVariation(const std::string& path, const std::vector<SourceMove>& moves,
                          std::string& error);
    void addRecord(const PositionSnapshot& before, int side, MoveWord move);
};
