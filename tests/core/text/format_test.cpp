/*
 * Checks the number formatting: digits are grouped in threes with spaces, and byte sizes stay in
 * bytes below 1024, then switch to binary units with more decimals for larger units.
 */
#include <gtest/gtest.h>

#include "text/format.h"

namespace kb::text {
namespace {

TEST(FormatGrouped, GroupsOfThreeFromTheRight) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}, {304300000, "304 300 000"},
        {18446744073709551615ull, "18 446 744 073 709 551 615"}};
    // The largest uint64 value is in the cases, so the longest possible text is grouped too.
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatGrouped(value), text);
}

// The cases show kB with one decimal, MB with two and TB with four: 304300000 / 1048576 gives
// "290.20 MB".
TEST(FormatByteSize, DecimalsFollowTheUnit) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 bytes"}, {1023, "1023 bytes"}, {1024, "1.0 kB"}, {1536, "1.5 kB"},
        {304300000, "290.20 MB"}, {1ull << 40, "1.0000 TB"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatByteSize(value), text);
}

}  // namespace
}  // namespace kb::text
