// Basic value types shared by the rules, the computer player and the interface.
#pragma once

#include <cstdint>
#include <cstring>

// Sides: Red moves first and stands on ranks 5..9; Blue stands on ranks 0..4.
enum Side : int { Red = 0, Blue = 1 };

// Piece types; the numbers are also the digits of the engraving file names. They live in
// their own namespace because the piece classes carry the same names.
namespace PieceType {
enum Value : int {
    King = 0,
    Advisor = 1,
    Elephant = 2,
    Horse = 3,
    Chariot = 4,
    Cannon = 5,
    Soldier = 6
};
}

constexpr int FileCount = 9;
constexpr int RankCount = 10;
constexpr int SquareCount = 90;
constexpr int PiecesPerSide = 16;
constexpr int RecordSize = 500;

// A square stored as one number: file * 10 + rank.
constexpr int squareIndex(int file, int rank) {
    return file * 10 + rank;
}
constexpr bool onBoard(int file, int rank) {
    return file >= 0 && file < FileCount && rank >= 0 && rank < RankCount;
}

// The rank as seen from a side: 9 is the side's own back rank, 0..4 lie across the river.
constexpr int relativeRank(int side, int rank) {
    return side == Red ? rank : 9 - rank;
}

// A move: four 4-bit fields in the low 16 bits of a 32-bit word (from-file lowest),
// the upper half zero, so that equal moves have equal words.
struct MoveWord {
    uint32_t word = 0;

    constexpr MoveWord() = default;
    constexpr explicit MoveWord(uint32_t w) : word(w) {}
    constexpr MoveWord(int fromFile, int fromRank, int toFile, int toRank)
        : word(uint32_t(fromFile) | uint32_t(fromRank) << 4 | uint32_t(toFile) << 8 |
               uint32_t(toRank) << 12) {}

    constexpr int fromFile() const { return int(word & 15); }
    constexpr int fromRank() const { return int(word >> 4 & 15); }
    constexpr int toFile() const { return int(word >> 8 & 15); }
    constexpr int toRank() const { return int(word >> 12 & 15); }
    constexpr int fromSquare() const { return squareIndex(fromFile(), fromRank()); }
    constexpr int toSquare() const { return squareIndex(toFile(), toRank()); }

    constexpr bool operator==(MoveWord o) const { return word == o.word; }
    constexpr bool operator!=(MoveWord o) const { return word != o.word; }
};
static_assert(sizeof(MoveWord) == 4, "MoveWord is one 32-bit word");

// What a move captured: bits 0-1 the captured side (NothingCaptured for a move that took
// nothing), bits 2-5 its index.
struct CaptureInfo {
    static constexpr int NothingCaptured = 2;

    uint32_t word = NothingCaptured;

    constexpr CaptureInfo() = default;
    constexpr CaptureInfo(int side, int index) : word(uint32_t(side) | uint32_t(index) << 2) {}
    static constexpr CaptureInfo none() { return CaptureInfo(NothingCaptured, 0); }

    constexpr int capturedSide() const { return int(word & 3); }
    constexpr int capturedIndex() const { return int(word >> 2 & 15); }
    constexpr bool capturedAPiece() const { return capturedSide() != NothingCaptured; }
};
static_assert(sizeof(CaptureInfo) == 4, "CaptureInfo is one 32-bit word");

struct HistoryEntry {
    MoveWord move;
    CaptureInfo capture;
};

// The 188-byte image of a position: bytes 0..89 the piece type per square (0xFF empty),
// bytes 90..179 the side per square (0xFF empty), bytes 180..187 zero.
struct alignas(4) PositionSnapshot {
    static constexpr int Size = 188;
    static constexpr int SideOffset = 90;
    static constexpr int ImageSize = 180; // the part the opening book compares
    static constexpr uint8_t Empty = 0xFF;

    uint8_t bytes[Size];

    bool operator==(const PositionSnapshot& o) const {
        return std::memcmp(bytes, o.bytes, Size) == 0;
    }
    bool operator!=(const PositionSnapshot& o) const { return !(*this == o); }
};
static_assert(sizeof(PositionSnapshot) == 188, "PositionSnapshot is 188 bytes");
