// Groups of equal texts found by hashing: what the duplicate scans need instead of comparing
// every item with every other.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kb::maintenance {

// Items are numbered by their position in the list given to GroupEqualTexts. Only texts that
// occur at least twice form a group; groups are numbered in the order of their first item.
struct EqualGroups {
    static constexpr uint32_t kAlone = UINT32_MAX;

    // Group of item i, or kAlone when no other item has the same text.
    std::vector<uint32_t> groupOf;
    // Position of item i among the members of its group (meaningless when alone).
    std::vector<uint32_t> positionInGroup;
    // Members of group g are members[start[g] .. start[g + 1]), in ascending item order.
    std::vector<uint32_t> start;
    std::vector<uint32_t> members;

    size_t groupCount() const { return start.empty() ? 0 : start.size() - 1; }
    std::span<const uint32_t> group(uint32_t g) const {
        return {members.data() + start[g], start[g + 1] - start[g]};
    }
};

// Texts are equal when they are equal byte for byte (letter case counts). Expected time
// O(total text length); the views must stay valid during the call only.
EqualGroups GroupEqualTexts(std::span<const std::string_view> items);

}  // namespace kb::maintenance
