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
    if (buckets && written) zeroAll();
    written = false;
    generation = 0;
}

void TranspositionTable::makeResident() {
    if (buckets && !resident && !written) zeroAll();
}

void TranspositionTable::zeroAll() {
    std::memset(static_cast<void*>(buckets.get()), 0, bucketCount * sizeof(Bucket));
    resident = true;
}

uint64_t TranspositionTable::pack(const TTEntry& e) {
    return uint64_t(e.move) | uint64_t(uint16_t(e.score)) << 16 | uint64_t(uint16_t(e.eval)) << 32 |
           uint64_t(uint8_t(e.depth)) << 48 | uint64_t(e.boundAndAge) << 56;
}

TTEntry TranspositionTable::unpack(uint64_t key, uint64_t data) {
    TTEntry e;
    e.check = key;
    e.move = uint16_t(data);
    e.score = int16_t(uint16_t(data >> 16));
    e.eval = int16_t(uint16_t(data >> 32));
    e.depth = int8_t(uint8_t(data >> 48));
    e.boundAndAge = uint8_t(data >> 56);
    return e;
}

bool TranspositionTable::probe(uint64_t key, TTEntry& out) const {
    if (!bucketCount) return false;
    const Bucket* b = bucketFor(key);
    for (const Slot& s : b->slots) {
        const uint64_t data = s.data.load(std::memory_order_relaxed);
        if ((s.keyAndData.load(std::memory_order_relaxed) ^ data) != key) continue;
        out = unpack(key, data);
        if (out.bound() != Bound::None) return true;
    }
    return false;
}

void TranspositionTable::store(uint64_t key, MoveWord move, int score, int eval, int depth,
                               Bound::Value bound) {
    if (!bucketCount) return;
    if (!written.load(std::memory_order_relaxed)) written.store(true, std::memory_order_relaxed);
    const int age = generation.load(std::memory_order_relaxed);
    Bucket* b = bucketFor(key);
    // The entry of this position if there is one, else the least worth keeping: from an older
    // search, then the shallowest.
    Slot* target = nullptr;
    TTEntry old;
    int worst = 1 << 30;
    for (Slot& s : b->slots) {
        const uint64_t data = s.data.load(std::memory_order_relaxed);
        const uint64_t k = s.keyAndData.load(std::memory_order_relaxed) ^ data;
        const TTEntry e = unpack(k, data);
        if (k == key || e.bound() == Bound::None) {
            target = &s;
            old = e;
            break;
        }
        const int worth = e.depth - 8 * ((age - e.age()) & 63);
        if (worth < worst) {
            worst = worth;
            target = &s;
            old = e;
        }
    }
    // A shallower result does not replace a deeper one of this search, unless it is exact.
    if (old.check == key && old.age() == age && bound != Bound::Exact && depth + 2 < old.depth)
        return;
    if (move.word == 0 && old.check == key) move = old.bestMove();
    TTEntry e;
    e.move = uint16_t(move.word);
    e.score = int16_t(score);
    e.eval = int16_t(eval);
    e.depth = int8_t(depth < -1 ? -1 : depth > 127 ? 127 : depth);
    e.boundAndAge = uint8_t(bound | age << 2);
    const uint64_t data = pack(e);
    target->data.store(data, std::memory_order_relaxed);
    target->keyAndData.store(key ^ data, std::memory_order_relaxed);
}

int TranspositionTable::hashfull() const {
    if (!bucketCount) return 0;
    const size_t sample = bucketCount < 250 ? bucketCount : 250;
    const int age = generation.load(std::memory_order_relaxed);
    int used = 0;
    for (size_t i = 0; i < sample; ++i)
        for (const Slot& s : buckets.get()[i].slots) {
            const TTEntry e = unpack(0, s.data.load(std::memory_order_relaxed));
            if (e.bound() != Bound::None && e.age() == age) ++used;
        }
    return int(used * 1000 / (sample * BucketSize));
}
