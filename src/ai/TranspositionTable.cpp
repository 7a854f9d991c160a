#include "ai/TranspositionTable.h"

#include <cstring>

bool TranspositionTable::resize(size_t megabytes) {
    if (megabytes < 1) megabytes = 1;
    if (megabytes > MaxMegabytes) megabytes = MaxMegabytes;
    size_t count = 1;
    while (count * 2 * sizeof(Bucket) <= megabytes * 1024 * 1024) count *= 2;
    if (count == bucketCount) {
        clear();
        sizeMb = megabytes;
        return true;
    }
    Bucket* fresh = static_cast<Bucket*>(std::calloc(count, sizeof(Bucket)));
    if (!fresh) return false;
    buckets.reset(fresh);
    written = false;
    resident = false;
    bucketCount = count;
    sizeMb = megabytes;
    generation = 0;
    return true;
}

void TranspositionTable::clear() {
    if (buckets && written) {
        std::memset(static_cast<void*>(buckets.get()), 0, bucketCount * sizeof(Bucket));
        resident = true;
    }
    written = false;
    generation = 0;
}

void TranspositionTable::makeResident() {
    if (!buckets || resident || written) return;
    std::memset(static_cast<void*>(buckets.get()), 0, bucketCount * sizeof(Bucket));
    resident = true;
}

const TTEntry* TranspositionTable::probe(uint64_t key) const {
    if (!bucketCount) return nullptr;
    const uint64_t check = key;
    const Bucket* b = bucketFor(key);
    for (const TTEntry& e : b->entries)
        if (e.check == check && e.bound() != Bound::None) return &e;
    return nullptr;
}

void TranspositionTable::store(uint64_t key, MoveWord move, int score, int eval, int depth,
                               Bound::Value bound) {
    if (!bucketCount) return;
    written = true;
    const uint64_t check = key;
    Bucket* b = bucketFor(key);
    // The entry of this position if there is one, else the least worth keeping: from an older
    // search, then the shallowest.
    TTEntry* target = nullptr;
    int worst = 1 << 30;
    for (TTEntry& e : b->entries) {
        if (e.check == check || e.bound() == Bound::None) {
            target = &e;
            break;
        }
        const int age = (generation - e.age()) & 63;
        const int worth = e.depth - 8 * age;
        if (worth < worst) {
            worst = worth;
            target = &e;
        }
    }
    // A shallower result does not replace a deeper one of this search, unless it is exact.
    if (target->check == check && target->age() == generation && bound != Bound::Exact &&
        depth + 2 < target->depth) {
        return;
    }
    if (move.word == 0 && target->check == check) move = target->bestMove();
    target->check = check;
    target->move = uint16_t(move.word);
    target->score = int16_t(score);
    target->eval = int16_t(eval);
    target->depth = int8_t(depth < -1 ? -1 : depth > 127 ? 127 : depth);
    target->boundAndAge = uint8_t(bound | generation << 2);
}

int TranspositionTable::hashfull() const {
    if (!bucketCount) return 0;
    const size_t sample = bucketCount < 250 ? bucketCount : 250;
    int used = 0;
    for (size_t i = 0; i < sample; ++i)
        for (const TTEntry& e : buckets.get()[i].entries)
            if (e.bound() != Bound::None && e.age() == generation) ++used;
    return int(used * 1000 / (sample * BucketSize));
}
