/*
 * Tests the bank record types at byte level. Each record is filled with 0xEE and then initialised,
 * and expectBytes compares it with a full image: listed runs over a zero background, so any byte
 * initialise skips or gets wrong is reported by index. Further tests write through the accessors
 * (names, upper sound numbers and status, zone multisample, sound groups) and check the raw
 * offsets they land on. The last tests cover the startup record-size check and the two name
 * parsers, VelocityFromName and DrumCategoryFromName.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/record_sizes.h"

namespace kb::bank {
namespace {

// A run of expected bytes starting at offset. Runs are copied in list order, so where two overlap
// the later one wins.
struct ByteExpectation {
    size_t offset;
    std::vector<uint8_t> bytes;
};

// Builds count copies of value; repeat(1, 8) gives eight bytes of 1.
std::vector<uint8_t> repeat(uint8_t value, size_t count) { return std::vector<uint8_t>(count, value); }

// The string's characters without a terminator, used to build the space-padded default names.
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// Every byte of `actual` must match: the listed runs, and zero everywhere else.
void expectBytes(const uint8_t* actual, size_t size, const std::vector<ByteExpectation>& runs) {
    // Every byte no run covers is expected to be 0, so a stray 0xEE left by initialise fails here.
    std::vector<uint8_t> expected(size, 0);
    for (const ByteExpectation& run : runs) {
        // A run that would reach past the record fails and returns from this helper before memcpy
        // can write outside expected.
        ASSERT_LE(run.offset + run.bytes.size(), size);
        std::memcpy(expected.data() + run.offset, run.bytes.data(), run.bytes.size());
    }
    for (size_t i = 0; i < size; ++i) {
        // Widening to int makes a failure print numbers rather than raw characters. The first
        // mismatch stops the comparison and names its byte index.
        ASSERT_EQ(int{actual[i]}, int{expected[i]}) << "byte " << i;
    }
}

TEST(PresetDefaults, EveryByteMatchesTheTable) {
    preset p;
    // 0xEE appears in no expected run, so every byte initialise fails to write is caught.
    std::memset(p.bytes, 0xEE, sizeof p.bytes);
    p.initialise();
    const std::vector<ByteExpectation> runs = {
        {0, text("- - -" + std::string(27, ' '))},
        {36, {0, 1, 1, 1, 1, 1, 1, 1}},
        {52, {0, 1, 0, 0, 0, 0, 0, 0}},
        {60, {0, 1, 0, 0, 0, 0, 0, 0}},
        {84, repeat(1, 8)},
        {104, {100, 25}},
    };
    // A copy, so the eight upper blocks can be appended after the fixed runs.
    std::vector<ByteExpectation> all = runs;
    const std::vector<uint8_t> upper = {0,   0,   48,  0,   20,  20, 64,  100, 128, 128, 108,
                                        58,  0,   128, 102, 128, 0,  128, 164, 116, 0,   128,
                                        186, 128, 0,   0,   0,   0,  3,   200, 42,  1,   125,
                                        12,  0,   0,   128, 0,   0,  0,   1,   0,   0,   0,
                                        0,   0,   0,   0,   0,   0,  0,   0,   0,   0,   0,
                                        0,   0,   0,   0,   0,   14, 0,   0,   0};
    // One block is 64 bytes; a table of another length would make the blocks overlap or leave
    // gaps.
    ASSERT_EQ(upper.size(), 64u);
    // Upper u starts at 512 + 64 * u, so upper 7 starts at 960 and the last block ends at byte
    // 1023.
    for (size_t u = 0; u < 8; ++u) all.push_back({512 + 64 * u, upper});
    expectBytes(p.bytes, sizeof p.bytes, all);
    // The name is 32 characters: "- - -" followed by 27 spaces.
    EXPECT_EQ(p.name(), "- - -" + std::string(27, ' '));
    for (size_t u = 0; u < 8; ++u) {
        // Each upper block starts 0, 0 and has 0 at its fourth byte, and these are where the sound
        // number word and the status byte live (see UpperSoundNumberAndStatus). That gives sound 0
        // and off.
        EXPECT_EQ(p.upper(u).soundNumber(), 0);
        EXPECT_FALSE(p.upper(u).isOn());
    }
}

TEST(SoundDefaults, EveryByteMatchesTheTable) {
    blend s;
    std::memset(s.bytes, 0xEE, sizeof s.bytes);
    s.initialise();
    std::vector<ByteExpectation> runs = {
        {0, text("- - -" + std::string(11, ' '))},
        {21, {30}},
        {24, {10}},
        {26, {99}},
        {44, {100}},
        {46, {48, 79, 64, 48, 43, 57, 48, 58, 64, 48, 89, 64, 48, 103, 57}},
        {306, {32, 0}},
        {312, {128, 100}},
        {314, {40, 0}},
        {316, {2, 2, 2, 2}},
        {320, {0, 48, 100, 10, 100, 200}},
        {326, {1, 0}},
        {328, {0, 0}},
        {330, {30, 0}},
        {332, {0, 14, 1, 15, 0, 0, 100, 8}},
        {362, {0, 0, 127, 0, 8, 100}},
        {388, {0, 0, 0, 100, 0, 150}},
        {397, {5, 64}},
        {411, {15}},
        {430, {5, 64}},
        {444, {15}},
        {463, {20}},
        {468, {0, 0, 0, 0, 0, 128, 8, 0}},
    };
    // Eleven {100, 0} pairs cover 340-361, and ten {0, 100} pairs cover 368-387.
    for (size_t i = 0; i < 11; ++i) runs.push_back({340 + 2 * i, {100, 0}});
    for (size_t i = 0; i < 10; ++i) runs.push_back({368 + 2 * i, {0, 100}});
    // Twenty 12-byte zones fill 64-303. The zone loop below reads the same bytes back through the
    // accessors.
    for (size_t z = 0; z < 20; ++z) runs.push_back({64 + 12 * z, {0, 0, 127, 150, 127, 0, 0, 64, 0, 64, 0, 0}});
    // The run at 468 puts 128 at byte 473 and 8 at byte 474. Read low byte first, that word is
    // 0x0880; shifted right by 7 and masked to 5 bits it gives 17, as the check below expects.
    expectBytes(s.bytes, sizeof s.bytes, runs);
    // The 5-bit field across the word at 473, bits 7-11.
    EXPECT_EQ(bytes::getBits<uint16_t>(bytes::loadU16(s.bytes + 473), 7, 5), 17);
    for (size_t z = 0; z < 20; ++z) {
        EXPECT_EQ(s.zone(z).multisample(), 0);
        EXPECT_EQ(s.zone(z).volume(), 127);
        EXPECT_EQ(s.zone(z).velocityLimit(), 127);
        EXPECT_EQ(s.zone(z).transposeSemitones(), 0);
    }
}

// The name is 16 characters, followed by 239 spaces from offset 24.
TEST(MultisampleDefaults, NameCommentAndSlots) {
    s3_multisample_in_bank_file_V1 m;
    std::memset(m.bytes, 0xEE, sizeof m.bytes);
    m.initialise();
    std::vector<ByteExpectation> runs = {
        {0, text("- - -" + std::string(11, ' '))},
        {24, repeat(' ', 239)},
    };
    // There are 114 slots of 20 bytes from offset 280, the last one at 2540. Each slot is zero
    // except for 0x00, 0x81 at its seventh and eighth bytes.
    for (size_t k = 0; k < 114; ++k) runs.push_back({280 + 20 * k + 6, {0x00, 0x81}});
    expectBytes(m.bytes, sizeof m.bytes, runs);
}

TEST(DrumDefaults, SampleMultisampleInstrument) {
    DrumSampleRecord ds;
    std::memset(ds.bytes, 0xEE, sizeof ds.bytes);
    ds.initialise();
    // The drum sample record is zero apart from its 24-character name.
    expectBytes(ds.bytes, sizeof ds.bytes, {{0, text("- - -" + std::string(19, ' '))}});

    DrumMultisampleRecord dm;
    std::memset(dm.bytes, 0xEE, sizeof dm.bytes);
    dm.initialise();
    std::vector<ByteExpectation> runs = {{0, text("- - -" + std::string(19, ' '))}};
    // bits 15-21 = 127, 22-26 = 16, 27-31 = 16
    for (size_t z = 0; z < 32; ++z) runs.push_back({32 + 4 * z, {0x00, 0x80, 0x3F, 0x84}});
    expectBytes(dm.bytes, sizeof dm.bytes, runs);
    // The default multisample record counts as unused.
    EXPECT_FALSE(dm.isUsed());

    DrumInstrumentRecord di;
    std::memset(di.bytes, 0xEE, sizeof di.bytes);
    di.initialise();
    // Eight fixed bytes sit at 0, and the 24-character name at 16.
    expectBytes(di.bytes, sizeof di.bytes,
                {{0, {0x00, 0x80, 0xEF, 0x0A, 0x80, 0x80, 0x80, 0x00}}, {16, text("- - -" + std::string(19, ' '))}});
    EXPECT_FALSE(di.isUsed());
    // Setting byte 63 alone to 1 is enough for isUsed to report true.
    di.bytes[63] = 1;
    EXPECT_TRUE(di.isUsed());
}

TEST(PresetRecord, NameEditsPadWithZerosAndFullNamesHaveNoTerminator) {
    preset p;
    p.initialise();
    p.setName("Grand");
    EXPECT_EQ(p.name(), "Grand");
    // An edited name is padded with zeros, not the spaces initialise writes.
    for (size_t i = 5; i < 32; ++i) EXPECT_EQ(p.bytes[i], 0) << i;
    const std::string full(32, 'X');
    // A 40-character input is cut to the 32 name bytes, and no terminator follows.
    p.setName(full + "overflow");
    EXPECT_EQ(p.name(), full);
    EXPECT_EQ(p.bytes[32], 0);  // the flag byte after the name is untouched
    const std::string longName = std::string(30, 'A') + "BCDEFG";
    p.setName(longName);
    // shortName gives the first 24 characters, here 24 'A's out of the 30.
    EXPECT_EQ(p.shortName(), std::string(24, 'A'));
}

TEST(PresetRecord, UpperSoundNumberAndStatus) {
    preset p;
    p.initialise();
    p.upper(7).setSoundNumber(9999);
    p.upper(7).setOn(true);
    // Upper 7 starts at 512 + 64 * 7 = 960. Its sound number is the word at +0 and its status the
    // byte at +3, which is 963.
    EXPECT_EQ(bytes::loadU16(p.bytes + 960), 9999);
    EXPECT_EQ(p.bytes[963], 1);
    EXPECT_EQ(p.upper(7).soundNumber(), 9999);
    EXPECT_TRUE(p.upper(7).isOn());
    // Byte 515 is the status of upper 0.
    p.bytes[512 + 3] = 7;  // any non-zero status means on
    EXPECT_TRUE(p.upper(0).isOn());
}

TEST(SoundRecord, ZoneMultisampleKeepsBitsZeroAndOne) {
    blend s;
    s.initialise();
    for (uint16_t b = 0; b < 4; ++b) {
        // Bits 0-1 are preset to b so the test can show setMultisample leaves them alone.
        bytes::storeU16(s.zone(3).bytes, b);
        s.zone(3).setMultisample(1);
        // The number sits above bit 1: 1 stored with low bits b reads as 1 * 4 + b.
        EXPECT_EQ(bytes::loadU16(s.zone(3).bytes), 4 + b);
        s.zone(3).setMultisample(2);
        EXPECT_EQ(bytes::loadU16(s.zone(3).bytes), 8 + b);
        EXPECT_EQ(s.zone(3).multisample(), 2);
    }
    // 9999 * 4 = 39996 still fits the 16-bit word, so the value reads back whole.
    s.zone(0).setMultisample(9999);
    EXPECT_EQ(s.zone(0).multisample(), 9999);
}

TEST(SoundRecord, StereoGroupIsBitFourOfByte18) {
    blend s;
    s.initialise();
    // A copy kept to prove that only byte 18 changes.
    blend before = s;
    s.setInGroup(SoundGroup::Stereo, true);
    EXPECT_EQ(s.bytes[18], 0x10);
    // Putting byte 18 back must make the whole record equal to the copy again.
    s.bytes[18] = before.bytes[18];
    EXPECT_EQ(std::memcmp(s.bytes, before.bytes, sizeof s.bytes), 0);
    EXPECT_EQ(kSoundGroupCaptions[20], "Stereo");
    EXPECT_EQ(kOscillatorModeNames[28], "Poly&Mono/KS2");
}

// An empty list means every record type has the size the format needs.
TEST(RecordSizes, NoStartupMessagesWhenSizesAreRight) { EXPECT_TRUE(RecordSizeMessages().empty()); }

struct VelocityCase {
    const char* name;
    int velocity;
};

class VelocityFromNameTest : public ::testing::TestWithParam<VelocityCase> {};

// The three characters after the two-letter prefix are read as a velocity. Only 1-127 count, and
// anything else, including non-digits, a space, too short a name or an empty one, gives 0.
TEST_P(VelocityFromNameTest, ReadsCharactersTwoToFour) {
    EXPECT_EQ(VelocityFromName(GetParam().name), GetParam().velocity) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, VelocityFromNameTest,
                         ::testing::Values(VelocityCase{"BD036_Kick", 36}, VelocityCase{"SN001", 1},
                                           VelocityCase{"SN127x", 127}, VelocityCase{"SN128", 0},
                                           VelocityCase{"SN999", 0}, VelocityCase{"SN000", 0},
                                           VelocityCase{"SN0a6", 0}, VelocityCase{"SN 36", 0},
                                           VelocityCase{"SN03", 0}, VelocityCase{"", 0}));

// Only the first two characters decide the category, so "HH x" and "SN1" still match. The match is
// case-sensitive, and names shorter than two characters give 0.
TEST(DrumCategoryFromName, TwoLetterPrefixesCaseSensitive) {
    const std::pair<const char*, int> cases[] = {
        {"BD036", 1}, {"SN1", 2}, {"CL", 3}, {"TM", 4}, {"HH x", 5}, {"RD", 6}, {"CR", 7},
        {"PE", 8},    {"bd036", 0}, {"Bd", 0}, {"B", 0}, {"", 0},   {"XX", 0}};
    for (const auto& [name, category] : cases) EXPECT_EQ(DrumCategoryFromName(name), category) << name;
}

}  // namespace
}  // namespace kb::bank
