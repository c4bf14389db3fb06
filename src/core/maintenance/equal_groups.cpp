#include "maintenance/equal_groups.h"

#include <functional>

namespace kb::maintenance {

EqualGroups GroupEqualTexts(std::span<const std::string_view> items) {
    const size_t n = items.size();
    EqualGroups out;
    out.groupOf.assign(n, EqualGroups::kAlone);
    out.positionInGroup.assign(n, 0);
    out.start.push_back(0);
    if (n < 2)
        return out;

    // Open addressing, at most two thirds full: each slot holds the first item seen with its
    // text beside 32 more bits of that text's hash, in one word so that a probe touches one cache
    // line, and most probes need no text comparison.
    size_t capacity = 16;
    while (capacity < n + n / 2) capacity <<= 1;
    const size_t mask = capacity - 1;
    constexpr uint64_t kEmptySlot = UINT64_MAX;
    std::vector<uint64_t> table(capacity, kEmptySlot);  // tag << 32 | item
    std::vector<uint32_t> first(n);                     // item -> first item with the same text
    std::vector<uint32_t> count(n, 0);  // first item -> number of items with its text

    // Hashes first, so that the table slot of an item some places ahead can be fetched while
    // this one is placed: the table is far larger than a cache, and its loads dominate otherwise.
    const std::hash<std::string_view> hasher;
    std::vector<uint64_t> hashes(n);
    for (uint32_t i = 0; i < n; ++i) hashes[i] = hasher(items[i]);
    constexpr size_t kAhead = 16;
    for (uint32_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(&table[static_cast<size_t>(hashes[i + kAhead]) & mask]);
        const uint64_t h = hashes[i];
        const uint64_t tag = h >> 32;
        size_t slot = static_cast<size_t>(h) & mask;
        while (true) {
            const uint64_t entry = table[slot];
            if (entry == kEmptySlot) {
                table[slot] = tag << 32 | i;
                first[i] = i;
                count[i] = 1;
                break;
            }
            const uint32_t t = static_cast<uint32_t>(entry);
            if ((entry >> 32) == tag && items[t] == items[i]) {
                first[i] = t;
                ++count[t];
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    table = {};
    hashes = {};

    // `count` of a first item becomes its group number; members are placed by counting sort,
    // so each group keeps ascending item order.
    uint32_t groups = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (first[i] != i)
            continue;
        if (count[i] < 2) {
            count[i] = EqualGroups::kAlone;
            continue;
        }
        out.start.push_back(out.start.back() + count[i]);
        count[i] = groups++;
    }
    out.members.resize(out.start.back());
    std::vector<uint32_t> filled(groups, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t g = count[first[i]];
        if (g == EqualGroups::kAlone)
            continue;
        const uint32_t position = filled[g]++;
        out.members[out.start[g] + position] = i;
        out.groupOf[i] = g;
        out.positionInGroup[i] = position;
    }
    return out;
}

}  // namespace kb::maintenance
