#include "maintenance/equal_groups.h"

#include <functional>

namespace kb::maintenance {

EqualGroups GroupEqualTexts(std::span<const std::string_view> items) {
    constexpr uint32_t kEmpty = UINT32_MAX;
    const size_t n = items.size();
    EqualGroups out;
    out.groupOf.assign(n, EqualGroups::kAlone);
    out.positionInGroup.assign(n, 0);
    out.start.push_back(0);
    if (n < 2)
        return out;

    // Open addressing, at most half full: each slot holds the first item seen with its text,
    // beside 32 more bits of that text's hash so that most probes need no text comparison.
    size_t capacity = 16;
    while (capacity < 2 * n) capacity <<= 1;
    const size_t mask = capacity - 1;
    std::vector<uint32_t> table(capacity, kEmpty);
    std::vector<uint32_t> tableHash(capacity, 0);
    std::vector<uint32_t> first(n);     // item -> first item with the same text
    std::vector<uint32_t> count(n, 0);  // first item -> number of items with its text

    const std::hash<std::string_view> hasher;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t h = hasher(items[i]);
        const uint32_t tag = static_cast<uint32_t>(h >> 32);
        size_t slot = static_cast<size_t>(h) & mask;
        while (true) {
            const uint32_t t = table[slot];
            if (t == kEmpty) {
                table[slot] = i;
                tableHash[slot] = tag;
                first[i] = i;
                count[i] = 1;
                break;
            }
            if (tableHash[slot] == tag && items[t] == items[i]) {
                first[i] = t;
                ++count[t];
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    table = {};
    tableHash = {};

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
