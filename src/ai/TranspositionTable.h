// The strong search's memory of positions already searched: score, bound, depth and best
// move per position key, in buckets of four entries. Its size is set once (the engine's
// Hash option, the game's start); nothing is allocated while a search runs.
#pragma once

#include "rules/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Bound {
enum Value : uint8_t { None = 0, Upper = 1, Lower = 2, Exact = 3 };
}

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
static_assert(sizeof(TTEntry) == 16, "four entries fill a cache line");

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

    // The entry of this key, or null.
    const TTEntry* probe(uint64_t key) const;
    void store(uint64_t key, MoveWord move, int score, int eval, int depth, Bound::Value bound);
    // Per mille of the entries of a sample used by the current search.
    int hashfull() const;
    size_t megabytes() const { return sizeMb; }
    size_t entryCount() const { return bucketCount * BucketSize; }

  private:
    struct Bucket {
        TTEntry entries[BucketSize];
    };
    Bucket* bucketFor(uint64_t key) const {
        return buckets.get() + (size_t(key) & (bucketCount - 1));
    }

    struct Release {
        void operator()(Bucket* b) const { std::free(b); }
    };
    // Zeroed memory from calloc: the system hands out zero pages without touching them.
    std::unique_ptr<Bucket, Release> buckets;
    size_t bucketCount = 0;
    size_t sizeMb = 0;
    // Something was stored since the table was last made or cleared: clearing a fresh table
    // would only touch (and so take) memory that no search has used yet.
    bool written = false;
    // All of the table's memory has been touched since it was made.
    bool resident = false;
    uint8_t generation = 0;
};
