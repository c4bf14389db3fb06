// Revazev 2 records: the defaults a reset writes, as the format lists them, and the record sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/record_sizes.h"
#include "bank/revazev2_bank.h"

namespace kb::bank {
namespace {

// (first offset, values...) runs; every byte not listed must be 0.
struct DefaultRun {
    size_t offset;
    std::vector<uint8_t> values;
};

// Builds size zero bytes, then copies the runs in order, so a later run overwrites any earlier one
// it overlaps.
std::vector<uint8_t> Expand(size_t size, const std::vector<DefaultRun>& runs) {
    std::vector<uint8_t> out(size, 0);
    for (const DefaultRun& r : runs)
        std::copy(r.values.begin(), r.values.end(), out.begin() + static_cast<long>(r.offset));
    return out;
}

// Gives width bytes: "- - -" padded with spaces. Width must be at least 5.
std::vector<uint8_t> Name(size_t width) {
    std::vector<uint8_t> n(width, ' ');
    std::memcpy(n.data(), "- - -", 5);
    return n;
}

// Concatenates unit times; Repeat({0, 100}, 10) gives 20 bytes.
std::vector<uint8_t> Repeat(std::vector<uint8_t> unit, size_t times) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

TEST(Revazev2Records, ResetWritesTheListedDefaults) {
    auto bank = std::make_unique<Revazev2Bank>();
    // Bytes 36-39 of the uppers are not part of the defaults: they keep what they hold.
    bank->presetAt(1, 9).upper(1).bytes[37] = 0x77;
    // Only bytes 36-39 of an upper are exempt, so the 0x77 planted before the reset must survive
    // it.
    ResetRevazev2Bank(*bank);

    // An upper is 176 bytes, so the second one starts exactly where the first ends: 24 + 176 =
    // 200.
    const std::vector<uint8_t> upper =
        Expand(176, {{3, {48}},
                     {7, {127, 1, 1, 1, 0, 100, 64, 24, 24}},
                     {64, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0}}});
    // The preset name is 24 characters wide, and the two upper images sit at 24 and 200.
    std::vector<DefaultRun> presetRuns = {{0, Name(24)},  {24, upper},
                                          {200, upper},   {443, {8, 100, 25}},
                                          {528, {12, 0}}, {530, std::vector<uint8_t>(12, 16)}};
    const std::vector<uint8_t> preset = Expand(1024, presetRuns);

    const std::vector<uint8_t> sound =
        Expand(512, {{0, Name(16)},
                     {24, {30}},
                     {28, {10}},
                     {30, {99}},
                     {56, Repeat({0x00, 0x00, 0x7F, 0x96, 0x7F, 0x00, 0x00, 0x40}, 20)},
                     {222, {32}},
                     {228, {128, 100, 40}},
                     {232, {2, 2, 2, 2, 0, 48}},
                     {240, {100, 10, 100, 200, 1, 0, 30, 0, 14, 1, 15}},
                     {251, Repeat({0, 100}, 10)},
                     {272, {8}},
                     {277, {127, 0, 8}},
                     {280, Repeat({100, 0}, 11)},
                     {304, {5, 64}},
                     {325, {15}},
                     {348, {100}},
                     {353, {250}},
                     {360, {5, 64}},
                     {381, {15}},
                     {400, {0, 0, 0, 0, 0, 0x80, 0x08, 0}},
                     {449, {100}},
                     {452, {1, 48, 79, 64}},
                     {459, {48, 43, 57, 48, 58, 64, 48, 89, 64, 48, 103, 57}},
                     {471, std::vector<uint8_t>(20, 64)},
                     {496, {30, 30, 30, 100, 100, 100}}});

    // Each set is checked at the first index, at 9 and at the last index 9999, to show the reset
    // covers the whole range.
    for (size_t set = 0; set < 2; ++set) {
        for (size_t p : {size_t{0}, size_t{9}, size_t{9999}}) {
            std::vector<uint8_t> actual(bank->presetAt(set, p).bytes,
                                        bank->presetAt(set, p).bytes + 1024);
            // The planted byte is upper 1's byte 37, at 200 + 37. It is checked and then cleared,
            // so the rest of the record must equal the defaults.
            if (set == 1 && p == 9) {
                EXPECT_EQ(actual[200 + 37], 0x77);
                actual[200 + 37] = 0;
            }
            EXPECT_EQ(actual, preset) << set << " " << p;
        }
        for (size_t s : {size_t{0}, size_t{9999}}) {
            EXPECT_EQ(std::vector<uint8_t>(bank->soundAt(set, s).bytes,
                                           bank->soundAt(set, s).bytes + 512),
                      sound);
        }
        const s2_global_parameter& g = bank->globals(set);
        // Bytes 0-1023 and 1344-2047 must be zero. The 320 bytes between them, room for 160
        // two-byte entries, are checked only through setListEntry.
        for (size_t i = 0; i < 1024; ++i) EXPECT_EQ(g.bytes[i], 0) << i;
        for (size_t i = 0; i < 160; ++i) EXPECT_EQ(g.setListEntry(i), 10000);
        for (size_t i = 1344; i < 2048; ++i) EXPECT_EQ(g.bytes[i], 0) << i;
    }

    // A sample slot is 10 bytes. 128 slots from offset 256 end at 256 + 1280 = 1536, the whole
    // record.
    std::vector<uint8_t> sample = {0, 0, 0, 0, 0, 0, 0x00, 0x81, 0, 0};
    std::vector<DefaultRun> msRuns = {
        {0, Name(16)}, {16, std::vector<uint8_t>(239, ' ')}, {256, Repeat(sample, 128)}};
    const std::vector<uint8_t> multisample = Expand(1536, msRuns);
    for (size_t m : {size_t{0}, size_t{9999}}) {
        EXPECT_EQ(
            std::vector<uint8_t>(bank->multisampleAt(m).bytes, bank->multisampleAt(m).bytes + 1536),
            multisample);
        // Every key's path reads as the placeholder "- - -".
        for (size_t key = 0; key < 128; ++key) EXPECT_EQ(bank->path(m, key), "- - -");
    }
    // The file info and the path-length bytes are all cleared.
    for (uint8_t b : bank->fileInfo().bytes) ASSERT_EQ(b, 0);
    for (uint8_t b : bank->pathLengthBytes()) ASSERT_EQ(b, 0);
}

TEST(Revazev2Records, WideningKeepsLocationsAndGivesDefaultWords) {
    s2_multisample_V2 old;
    // The values i * 7 + 3, wrapping at 256, differ between neighbouring bytes, so a slot copied
    // from a shifted offset fails the comparison.
    for (size_t i = 0; i < sizeof old.bytes; ++i) old.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    s2_multisample_V3 wide;
    // 0xEE shows whether widenFrom writes every byte of the wider record.
    std::memset(wide.bytes, 0xEE, sizeof wide.bytes);
    wide.widenFrom(old);
    // The first 256 bytes are copied unchanged.
    EXPECT_EQ(std::memcmp(wide.bytes, old.bytes, 256), 0);
    for (size_t key = 0; key < 128; ++key) {
        // Old slot k, at 256 + 6k, must reappear at 256 + 10k. The extra four bytes take defaults:
        // 0x8100 matches the 0x00, 0x81 written in each slot by a reset, and the final word is 0.
        EXPECT_EQ(std::memcmp(wide.bytes + 256 + 10 * key, old.bytes + 256 + 6 * key, 6), 0) << key;
        EXPECT_EQ(wide.sample(key).parameters(), 0x8100);
        EXPECT_EQ(wide.sample(key).extraWord(), 0);
    }
}

TEST(Revazev2Records, SizesAreTheFileSizes) {
    // The image is 47365120 - 512 = 47364608 bytes.
    EXPECT_EQ(Revazev2Bank::kImageSize, 47365120u - 512u);
    EXPECT_TRUE(RecordSizeMessages().empty());
}

}  // namespace
}  // namespace kb::bank
