// The strong search's memory of positions already searched: score, bound, depth and best
// move per position key, in buckets of four entries. Its size is set once (the engine's
// Hash option, the game's start); nothing is allocated while a search runs.
//
// Several search threads may share one table. Each entry is two 64-bit words written and read
// whole (the data, and the key mixed with the data), so a probe that meets an entry half
// written by another thread finds a key that does not match and takes it for a miss.
#pragma once

#include "rules/Types.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Bound {
enum Value : uint8_t { None = 0, Upper = 1, Lower = 2, Exact = 3 };
}

// One entry as a probe reads it.
struct TTEntry {
    uint64_t check = 0; // the whole key: tells apart the positions of one bucket
    uint16_t move = 0;  // the low half of a MoveWord
    int16_t score = 0;
    int16_t eval = 0;
    int8_t depth = 0;
    uint8_t boundAndAge = 0; // bits 0-1 the bound, bits 2-7 the search generation

    Bound::Value bound() const { return Bound::Value(boundAndAge & 3); }
    int age() const { return boundAndAge >> 2; }
    MoveWord bestMove() const { return MoveWord(move); }
};

class TranspositionTable {
  public:
    static constexpr int BucketSize = 4;
    static constexpr size_t DefaultMegabytes = 64;
    static constexpr size_t MaxMegabytes = 4096;

    TranspositionTable() = default;
    // Allocates the table anew (the contents are lost); false when the memory is not there,
    // and the table then keeps its old size. Sizes round down to a power of two buckets.
    bool resize(size_t megabytes);
    void clear();
    // Takes the table's memory from the system now, so that a search does not pay for it page
    // by page (a fresh 64 MiB table slows the first search to about a quarter of its speed).
    // Done once per table; a table that a search has written to is resident already.
    void makeResident();
    // A new search: older entries give way first.
    void newSearch() { generation = uint8_t((generation + 1) & 63); }

    // The entry of this key into `out`; false when there is none.
    bool probe(uint64_t key, TTEntry& out) const;
    void store(uint64_t key, MoveWord move, int score, int eval, int depth, Bound::Value bound);
    // Per mille of the entries of a sample used by the current search.
    int hashfull() const;
    size_t megabytes() const { return sizeMb; }
    size_t entryCount() const { return bucketCount * BucketSize; }

  private:
    // An entry as stored: the data packed in one word, and the key mixed with it in another.
    struct Slot {
        std::atomic<uint64_t> keyAndData;
        std::atomic<uint64_t> data;
    };
    static_assert(sizeof(Slot) == 16, "four entries fill a cache line");
    struct Bucket {
        Slot slots[BucketSize];
    };
    Bucket* bucketFor(uint64_t key) const {
        return buckets.get() + (size_t(key) & (bucketCount - 1));
    }
    // Writes zeros over the whole table, which also takes all of its memory.
    void zeroAll();
    static uint64_t pack(const TTEntry& e);
    static TTEntry unpack(uint64_t key, uint64_t data);

    struct Release {
        void operator()(Bucket* b) const { std::free(b); }
    };
    // Zeroed memory from calloc: the system hands out zero pages without touching them. An
    // all-zero slot reads as an empty entry.
    std::unique_ptr<Bucket, Release> buckets;
    size_t bucketCount = 0;
    size_t sizeMb = 0;
    // Something was stored since the table was last made or cleared: clearing a fresh table
    // would only touch (and so take) memory that no search has used yet. Set by the search
    // threads, read between searches.
    std::atomic<bool> written{false};
    // All of the table's memory has been touched since it was made.
    bool resident = false;
    std::atomic<uint8_t> generation{0};
};
