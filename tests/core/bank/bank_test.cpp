/*
 * Checks the in-memory bank image. It covers the state ClearBank leaves (every sample path set to
 * the "- - -" marker, records equal to freshly initialised ones, zeroed regions and a fixed global
 * parameter block), what ClearBank keeps, and the bank-wide edit functions. The read-only tests
 * share one cleared bank through ClearedBankTest, while tests that modify a bank build and clear
 * their own on the heap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "bank/bank.h"

namespace kb::bank {
namespace {

// Clearing a whole bank costs tens of milliseconds, so the suite shares one where it can.
class ClearedBankTest : public ::testing::Test {
protected:
    // Cleared once for the suite; the tests below only read it through a const reference, so no
    // test's changes carry into another.
    static void SetUpTestSuite() {
        s_bank = std::make_unique<Bank>();
        ClearBank(*s_bank);
    }
    static void TearDownTestSuite() { s_bank.reset(); }
    static std::unique_ptr<Bank> s_bank;
};
std::unique_ptr<Bank> ClearedBankTest::s_bank;

TEST_F(ClearedBankTest, EveryPathIsTheMarker) {
    const Bank& b = *s_bank;
    // 10000 multisamples of 114 slots each give 1140000 paths, next to 32768 drum paths.
    EXPECT_EQ(b.allMultisamplePaths().size(), 1140000u);
    EXPECT_EQ(b.drumPaths().size(), 32768u);
    EXPECT_TRUE(std::ranges::all_of(b.allMultisamplePaths(), [](const std::string& p) { return p == "- - -"; }));
    EXPECT_TRUE(std::ranges::all_of(b.drumPaths(), [](const std::string& p) { return p == "- - -"; }));
    EXPECT_EQ(b.multisamplePaths(9999).size(), 114u);
}

TEST_F(ClearedBankTest, RecordsHoldTheirDefaults) {
    const Bank& b = *s_bank;
    for (size_t i : {size_t{0}, size_t{5000}, size_t{9999}}) {
        preset p;
        p.initialise();
        EXPECT_EQ(std::memcmp(b.presetAt(i).bytes, p.bytes, sizeof p.bytes), 0);
        blend s;
        s.initialise();
        EXPECT_EQ(std::memcmp(b.soundAt(i).bytes, s.bytes, sizeof s.bytes), 0);
        // Text forms pad the marker with spaces to a fixed width: 16 characters for multisample
        // names, 24 for drum sample and preset names.
        EXPECT_EQ(MultisampleNameToText(b, i), "- - -" + std::string(11, ' '));
        EXPECT_FALSE(IsDrumMultisampleUsed(b, i));
        EXPECT_FALSE(IsDrumInstrumentUsed(b, i));
    }
    EXPECT_EQ(DrumSampleNameToText(b, 32767), "- - -" + std::string(19, ' '));
    EXPECT_EQ(PresetNameToText(b, 9999), "- - -" + std::string(19, ' '));
    // Regions with no defaults must be entirely zero after clearing.
    const auto zeros = [](std::span<const uint8_t> r) { return std::ranges::all_of(r, [](uint8_t v) { return v == 0; }); };
    EXPECT_TRUE(zeros(b.regionBytes(Region::BankFileInfo)));
    EXPECT_TRUE(zeros(b.regionBytes(Region::MultisamplePathLengths)));
    EXPECT_TRUE(zeros(b.regionBytes(Region::DrumPathLengths)));
    EXPECT_TRUE(zeros(b.regionBytes(Region::ReservedBlockA)));
    EXPECT_TRUE(zeros(b.regionBytes(Region::ReservedBlockB)));
}

TEST_F(ClearedBankTest, GlobalParameterDefaults) {
    const uint8_t* g = s_bank->globals().bytes;
    // The expected 2048 global bytes start as zeros plus each default set below and are compared
    // byte by byte; ASSERT stops at the first mismatch and names its offset.
    std::vector<uint8_t> expected(2048, 0);
    const uint8_t head[28] = {31, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 1};
    std::copy(std::begin(head), std::end(head), expected.begin());
    const uint8_t pair[8] = {0, 0, 0, 0, 0, 127, 0, 127};
    std::copy(std::begin(pair), std::end(pair), expected.begin() + 28);
    std::copy(std::begin(pair), std::end(pair), expected.begin() + 36);
    expected[97] = 3;
    expected[103] = 50;
    for (size_t group = 0; group < 8; ++group) std::fill_n(expected.begin() + 120 + 16 * group, 12, 16);
    expected[281] = 1;
    std::fill_n(expected.begin() + 912, 200, 128);
    // 200 little-endian 16-bit entries of 10000 fill bytes 1112 to 1511; setListEntry(199) reads
    // the last one.
    for (size_t i = 0; i < 200; ++i) {
        expected[1112 + 2 * i] = 10000 & 0xFF;
        expected[1113 + 2 * i] = 10000 >> 8;
    }
    const uint8_t b1536[16] = {0, 0, 3, 0, 0, 0, 0x6F, 0x01, 0x7B, 0, 0xEE, 0x03, 0x00, 0x0A, 0xC6, 0x81};
    std::copy(std::begin(b1536), std::end(b1536), expected.begin() + 1536);
    const uint8_t b1552[8] = {0, 1, 2, 5, 1, 10, 5, 10};
    std::copy(std::begin(b1552), std::end(b1552), expected.begin() + 1552);
    // Six 64-byte entries from byte 1664, each named "Empty", with 0x7F at offsets 4 and 6 of four
    // 8-byte groups starting at offset 8.
    for (size_t e = 0; e < 6; ++e) {
        const size_t at = 1664 + 64 * e;
        std::memcpy(expected.data() + at, "Empty", 5);
        for (size_t k = 0; k < 4; ++k) {
            expected[at + 8 + 8 * k + 4] = 0x7F;
            expected[at + 8 + 8 * k + 6] = 0x7F;
        }
    }
    for (size_t i = 0; i < 2048; ++i) ASSERT_EQ(int{g[i]}, int{expected[i]}) << "global_parameter byte " << i;
    EXPECT_EQ(s_bank->globals().setListEntry(199), 10000);
}

TEST(ClearBank, KeepsReservedBlocksAndTwoGlobalBytes) {
    auto b = std::make_unique<Bank>();
    // Cleared first, then marked. ClearBank must leave both reserved blocks and global bytes 113
    // and 283 as they are, while neighbouring byte 114 and every record, path and file-info field
    // go back to defaults.
    ClearBank(*b);
    b->regionBytes(Region::ReservedBlockA)[0] = 0x11;
    b->regionBytes(Region::ReservedBlockA)[65535] = 0x22;
    b->regionBytes(Region::ReservedBlockB)[27975679] = 0x33;
    b->globals().bytes[113] = 0x44;
    b->globals().bytes[283] = 0x55;
    b->globals().bytes[114] = 0x66;
    b->presetAt(3).setName("Changed");
    b->multisamplePath(7, 3) = "/samples/a.wav";
    b->drumPath(12) = "/drums/b.wav";
    b->fileInfo().setTotalSize(99);
    ClearBank(*b);
    EXPECT_EQ(b->regionBytes(Region::ReservedBlockA)[0], 0x11);
    EXPECT_EQ(b->regionBytes(Region::ReservedBlockA)[65535], 0x22);
    EXPECT_EQ(b->regionBytes(Region::ReservedBlockB)[27975679], 0x33);
    EXPECT_EQ(b->globals().bytes[113], 0x44);
    EXPECT_EQ(b->globals().bytes[283], 0x55);
    EXPECT_EQ(b->globals().bytes[114], 0);
    EXPECT_EQ(b->presetAt(3).name(), "- - -" + std::string(27, ' '));
    EXPECT_EQ(b->multisamplePath(7, 3), "- - -");
    EXPECT_EQ(b->drumPath(12), "- - -");
    EXPECT_EQ(b->fileInfo().totalSize(), 0u);
}

TEST(Bank, CommentOf239CharactersKeepsByte263Zero) {
    s3_multisample_in_bank_file_V1 m;
    m.initialise();
    const std::string comment(239, 'c');
    // 239 characters is the most a comment holds. Starting at byte 24 it ends at byte 262, so the
    // longer text is truncated and byte 263 stays zero.
    m.setComment(comment + "more");
    EXPECT_EQ(m.comment(), comment);
    EXPECT_EQ(m.bytes[263], 0);
    m.setComment("short");
    EXPECT_EQ(m.comment(), "short");
    // A shorter comment written after a long one is zero-terminated at 24 + 5, so no tail of the
    // old text shows through.
    EXPECT_EQ(m.bytes[24 + 5], 0);
}

TEST(Bank, ClearMultisampleResetsRecordAndPaths) {
    auto b = std::make_unique<Bank>();
    ClearBank(*b);
    b->multisampleAt(42).setName("Strings");
    b->multisampleAt(42).slot(5).setLocationWord(0x80000000u | 578300);
    b->multisamplePath(42, 5) = "/s/x.wav";
    b->multisamplePath(43, 5) = "/s/y.wav";
    // Only multisample 42 goes back to a fresh record and marker paths; slot 5 of multisample 43
    // keeps its path.
    ClearMultisample(*b, 42);
    s3_multisample_in_bank_file_V1 fresh;
    fresh.initialise();
    EXPECT_EQ(std::memcmp(b->multisampleAt(42).bytes, fresh.bytes, sizeof fresh.bytes), 0);
    EXPECT_EQ(b->multisamplePath(42, 5), "- - -");
    EXPECT_EQ(b->multisamplePath(43, 5), "/s/y.wav");
}

TEST(Bank, ReplaceInMultisamplePathsLeavesMarkersAndDrumsAlone) {
    auto b = std::make_unique<Bank>();
    ClearBank(*b);
    b->multisamplePath(1, 0) = "D:/Lib/Piano/Lib/C4.wav";
    b->multisamplePath(9999, 113) = "D:/lib/x.wav";
    b->drumPath(0) = "D:/Lib/kick.wav";
    // Returns the number of paths changed, not of occurrences: the first path holds "Lib" twice
    // and counts once.
    EXPECT_EQ(ReplaceInMultisamplePaths(*b, "Lib", "Library"), 1u);
    EXPECT_EQ(b->multisamplePath(1, 0), "D:/Library/Piano/Library/C4.wav");
    EXPECT_EQ(b->multisamplePath(9999, 113), "D:/lib/x.wav");  // case-sensitive
    EXPECT_EQ(b->drumPath(0), "D:/Lib/kick.wav");
    // Marker paths are skipped even when they match, and an empty search text changes nothing.
    EXPECT_EQ(ReplaceInMultisamplePaths(*b, "- - -", "gone"), 0u);
    EXPECT_EQ(b->multisamplePath(2, 0), "- - -");
    EXPECT_EQ(ReplaceInMultisamplePaths(*b, "", "x"), 0u);
    // A replacement that contains the searched text does not loop.
    EXPECT_EQ(ReplaceInMultisamplePaths(*b, "a", "aa"), 2u);
    EXPECT_EQ(b->multisamplePath(1, 0), "D:/Libraary/Piaano/Libraary/C4.waav");
}

TEST(Bank, FixPresetDefaultsRewritesOnlyTheListedBytes) {
    auto b = std::make_unique<Bank>();
    ClearBank(*b);
    preset& p = b->presetAt(123);
    // Bytes 32 to 511 get a varied pattern (i * 7 wraps modulo 256) and all eight 64-byte uppers
    // get 0xA0, so any byte rewritten outside the list shows up.
    for (size_t i = 32; i < 512; ++i) p.bytes[i] = static_cast<uint8_t>(i * 7);
    for (size_t u = 0; u < 8; ++u) std::memset(p.upper(u).bytes, 0xA0, 64);
    const preset before = p;
    FixPresetDefaults(*b);

    // expected starts from the untouched copy and applies only the listed writes; in each upper,
    // byte 60 keeps its high bits, so 0xA0 | 0x0F = 0xAF.
    preset expected = before;
    uint8_t* e = expected.bytes;
    for (size_t u = 0; u < 8; ++u) {
        uint8_t* up = e + 512 + 64 * u;
        up[28] = 3;
        up[29] = 200;
        up[30] = 42;
        up[31] = 1;
        up[40] = 1;
        up[60] |= 0x0F;
    }
    std::memset(e + 84, 1, 8);
    e[36] = 0;
    std::memset(e + 37, 1, 7);
    std::memset(e + 52, 0, 8);
    std::memset(e + 60, 0, 8);
    // Written after the run 60 to 67 is zeroed, so byte 61 ends at 1.
    e[61] = 1;
    for (size_t i = 0; i < 1024; ++i) ASSERT_EQ(int{p.bytes[i]}, int{e[i]}) << "preset byte " << i;

    // On a cleared bank: byte 53 goes to 0, flag bit 0 of every upper is set.
    EXPECT_EQ(b->presetAt(0).bytes[53], 0);
    EXPECT_EQ(b->presetAt(0).upper(0).bytes[60], 0x0F);
    EXPECT_EQ(b->presetAt(9999).bytes[53], 0);
}

TEST(Bank, ResetOldZoneTransposeValues) {
    auto b = std::make_unique<Bank>();
    ClearBank(*b);
    // Only a stored transpose of 0 counts as old and becomes 64; a value of 1 is kept.
    b->soundAt(10).zone(0).setStoredTranspose(0);
    b->soundAt(10).zone(1).setStoredTranspose(1);
    b->soundAt(9999).zone(19).setStoredTranspose(0);
    ResetOldZoneTransposeValues(*b);
    EXPECT_EQ(b->soundAt(10).zone(0).storedTranspose(), 64);
    EXPECT_EQ(b->soundAt(10).zone(1).storedTranspose(), 1);
    EXPECT_EQ(b->soundAt(9999).zone(19).storedTranspose(), 64);
}

TEST(Bank, CopyFromCopiesImageAndPaths) {
    auto a = std::make_unique<Bank>();
    auto c = std::make_unique<Bank>();
    ClearBank(*a);
    a->multisamplePath(3, 3) = "/a.wav";
    a->regionBytes(Region::ReservedBlockB)[5] = 9;
    // c was never cleared, so after copyFrom its whole image of kBankImageSize bytes and its path
    // strings must match a.
    c->copyFrom(*a);
    EXPECT_EQ(c->multisamplePath(3, 3), "/a.wav");
    EXPECT_EQ(c->regionBytes(Region::ReservedBlockB)[5], 9);
    EXPECT_EQ(std::memcmp(a->image(), c->image(), kBankImageSize), 0);
}

}  // namespace
}  // namespace kb::bank
