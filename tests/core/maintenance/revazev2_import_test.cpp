// Revazev 2 import: the conversion checked byte for byte on records of patterned values (so a
// byte taken from the wrong offset shows), the key-slot mapping at its ends, the level tables,
// the migration report, the import into a working bank, and the in-place set-list update.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/revazev2_bank.h"
#include "bank/workspace.h"
#include "files/bank_file.h"
#include "files/file_sectors.h"
#include "files/revazev2_file.h"
#include "files/script_file.h"
#include "maintenance/revazev2_import.h"
#include "support/bank_snapshot.h"
#include "support/revazev2_builder.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::bank {
namespace {

namespace fs = std::filesystem;
using test::ScopedTempDir;

// Tests the conversion of a Revazev 2 bank into the working bank format, and the commands built on
// that conversion. ConvertRevazev2Bank is checked against expectations rebuilt here byte by byte
// from patterned old records. Copy fills runs of bytes, Bit takes single flags, and Differences
// turns any mismatch into a list of offsets. ImportRevazev2Command and ReadRevazev2Parameters run
// on files written by the test builders, through a Workspace and a TestUi that records messages,
// reports and progress, so the tests can check what changes, what stays and what the history
// holds. UpdateSetListInBankFile runs on sparse bank-like files written by WriteBankLikeFile and
// read back whole with Slurp.
std::unique_ptr<Revazev2Bank> PatternedOldBank(uint32_t seed) {
    auto old = std::make_unique<Revazev2Bank>();
    ResetRevazev2Bank(*old);
    test::FillRevazev2Distinct(*old, seed);
    return old;
}

// A fresh Bank with ClearBank applied. Every conversion starts from it, and the failed-import test
// compares against it.
std::unique_ptr<Bank> ClearedBank() {
    auto bank = std::make_unique<Bank>();
    ClearBank(*bank);
    return bank;
}

// Offsets that differ, for a readable failure.
std::string Differences(const uint8_t* actual, const uint8_t* expected, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        if (actual[i] != expected[i]) {
            // Each mismatch adds " offset:actual!=expected". For example, byte 7 holding 3 where 5
            // was expected adds " 7:3!=5", so an EXPECT_EQ against "" prints every wrong offset at
            // once.
            out += " " + std::to_string(i) + ":" + std::to_string(actual[i]) +
                   "!=" + std::to_string(expected[i]);
        }
    }
    return out;
}

// "current a..b <- old c..": a run of plain copies, as the mapping tables list them.
void Copy(uint8_t* d, const uint8_t* s, size_t first, size_t last, size_t from) {
    // Both ends are inclusive: Copy(d, s, 42, 43, 28) sets d[42] = s[28] and d[43] = s[29].
    for (size_t i = first; i <= last; ++i) d[i] = s[from + i - first];
}

// Gives bit n of v as 0 or 1, ready to be shifted into a packed field.
int Bit(uint8_t v, unsigned n) {
    return (v >> n) & 1;
}

// The upper mapping table, written out from the format description.
void ExpectedUpper(uint8_t* d, const uint8_t* s) {
    // This is called twice per preset with both pointers already moved to an upper record (d+512
    // with s+24, and d+576 with s+200), so every offset here is relative to those records.
    Copy(d, s, 0, 1, 0);
    d[2] = s[3];
    d[3] = s[2];
    d[4] = s[14];
    d[5] = s[15];
    d[6] = s[13];
    d[7] = s[12];
    // Bytes 28 to 30 are fixed values that do not depend on the source.
    d[28] = 3;
    d[29] = 200;
    d[30] = 42;
    d[31] = s[6];
    // This byte is clamped. A source byte of 127 becomes 125, and in byte 33 a source byte of 0
    // becomes 12; the test sets both ends on preset 3.
    d[32] = s[7] > 125 ? 125 : s[7];
    d[33] = s[11] < 12 ? 12 : s[11];
    d[34] = d[35] = 0;
    d[36] = 128;
    d[37] = 0;
    d[38] = s[4];
    d[39] = s[5];
    d[40] = 1;
    d[41] = s[25];
    Copy(d, s, 42, 43, 28);
    Copy(d, s, 44, 45, 32);
    Copy(d, s, 46, 47, 34);
    d[48] = s[26];
    d[49] = s[27];
    d[50] = s[30];
    d[51] = s[31];
    // Bytes 52 to 59 are zeroed, not taken from s.
    std::memset(d + 52, 0, 8);
    // Two source flags are packed with bits 2 and 3 always set. For example, s[8] = 1 and s[24] =
    // 0 give 1 | 0 | 4 | 8 = 13.
    d[60] = static_cast<uint8_t>(Bit(s[8], 0) | Bit(s[24], 0) << 1 | 4 | 8);
    d[61] = d[62] = 0;
    // Only the low four bits are cleared. The upper four keep what expected.initialise() put
    // there.
    d[63] &= 0xF0;
}

TEST(Revazev2Convert, PresetsFollowTheMappingByteForByte) {
    const auto old = PatternedOldBank(11);
    // The ends of the clamped upper bytes.
    old->presetAt(0, 3).upper(0).bytes[7] = 127;
    // Upper record 0 of preset 3 gets out-of-range ends (127 and 0), and record 1 gets the exact
    // limits (125 and 12). The checks after the loop expect both records to come out as 125 and
    // 12.
    old->presetAt(0, 3).upper(0).bytes[11] = 0;
    old->presetAt(0, 3).upper(1).bytes[7] = 125;
    old->presetAt(0, 3).upper(1).bytes[11] = 12;
    // Set B must not be used.
    std::memset(old->setBytes(1).data(), 0xEE, kS2SetSize);
    auto bank = ClearedBank();
    ConvertRevazev2Bank(*bank, *old);

    // Presets 0 and 9999 are the ends of the range, 3 carries the clamp cases, and 4711 is one in
    // the middle.
    for (size_t p : {size_t{0}, size_t{3}, size_t{4711}, size_t{9999}}) {
        const uint8_t* s = old->presetAt(0, p).bytes;
        preset expected;
        expected.initialise();
        uint8_t* d = expected.bytes;
        // Only the first 24 bytes copy straight across; bytes 24 to 31 keep their initialised
        // values.
        Copy(d, s, 0, 23, 0);
        d[32] = s[512];
        d[33] = s[513];
        // Bit 0 of s[514] goes to bit 0, and bits 3 to 5 of s[515] go to bits 1 to 3. For example,
        // s[514] = 1 and s[515] = 0x28 give 1 | 5 << 1 = 11.
        d[34] = static_cast<uint8_t>(Bit(s[514], 0) | ((s[515] >> 3) & 7) << 1);
        d[35] = 0;
        // Bytes 36 to 67 are zeroed first, and then the single flags at 37, 45, 53 and 61 are
        // written over them.
        std::memset(d + 36, 0, 32);
        // This flag is inverted: a clear bit 1 in s[514] gives 1.
        d[37] = Bit(s[514], 1) == 0 ? 1 : 0;
        d[45] = static_cast<uint8_t>(s[514] >> 5);
        d[53] = static_cast<uint8_t>(Bit(s[514], 3));
        d[61] = static_cast<uint8_t>(Bit(s[515], 6));
        Copy(d, s, 68, 79, 516);
        // The word holds bits 0 and 1 of s[528], then bits 4 to 7 of s[528] at bits 2 to 5, then
        // all of s[529] from bit 6 up. For example, s[528] = 0x13 and s[529] = 2 give 1 | 2 | 1 <<
        // 2 | 2 << 6 = 135.
        const uint32_t word80 = static_cast<uint32_t>(Bit(s[528], 0) | Bit(s[528], 1) << 1 |
                                                      ((s[528] >> 4) & 15) << 2 | s[529] << 6);
        bytes::storeU32(d + 80, word80);
        // Bytes 84 to 91 are zeroed, and then byte 85 takes bit 2 of s[528], the one bit the word
        // above leaves out.
        std::memset(d + 84, 0, 8);
        d[85] = static_cast<uint8_t>(Bit(s[528], 2));
        Copy(d, s, 92, 103, 530);
        Copy(d, s, 104, 107, 444);
        Copy(d, s, 108, 139, 448);
        Copy(d, s, 140, 171, 480);
        // The two upper records start at 512 and 576 in the result and at 24 and 200 in the
        // source.
        ExpectedUpper(d + 512, s + 24);
        ExpectedUpper(d + 576, s + 200);
        // The comparison covers all kPresetSize bytes, so any byte not written above must still
        // hold its initialised value.
        EXPECT_EQ(Differences(bank->presetAt(p).bytes, d, kPresetSize), "") << "preset " << p;
    }
    EXPECT_EQ(bank->presetAt(3).upper(0).bytes[32], 125);
    EXPECT_EQ(bank->presetAt(3).upper(0).bytes[33], 12);
    EXPECT_EQ(bank->presetAt(3).upper(1).bytes[32], 125);
    EXPECT_EQ(bank->presetAt(3).upper(1).bytes[33], 12);
}

TEST(Revazev2Convert, SoundsFollowTheMappingByteForByte) {
    const auto old = PatternedOldBank(12);
    // Level bytes at the ends of the tables.
    old->soundAt(0, 1).bytes[248] = 1;
    old->soundAt(0, 1).bytes[249] = 1;
    old->soundAt(0, 2).bytes[248] = 0;
    old->soundAt(0, 2).bytes[249] = 0;
    auto bank = ClearedBank();
    ConvertRevazev2Bank(*bank, *old);

    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{5000}, size_t{9999}}) {
        const uint8_t* s = old->soundAt(0, n).bytes;
        blend expected;
        expected.initialise();
        uint8_t* d = expected.bytes;
        Copy(d, s, 0, 20, 0);
        // Each pair is {destination, source} for a single byte moved without change.
        const size_t singles[][2] = {
            {21, 24},   {22, 26},   {23, 27},   {24, 28},   {25, 29},   {26, 30},   {27, 31},
            {28, 34},   {29, 36},   {30, 37},   {31, 491},  {42, 347},  {44, 449},  {45, 450},
            {46, 453},  {47, 454},  {48, 455},  {304, 220}, {305, 221}, {335, 250}, {336, 251},
            {339, 272}, {391, 348}, {392, 349}, {393, 353}, {394, 354}, {395, 356}, {396, 357},
            {397, 304}, {398, 305}, {399, 311}, {400, 312}, {401, 314}, {430, 360}, {431, 361},
            {432, 367}, {433, 368}, {434, 370}};
        for (const auto& pair : singles) d[pair[0]] = s[pair[1]];
        Copy(d, s, 32, 35, 48);
        Copy(d, s, 36, 41, 40);
        // Whole source bytes are ORed in at bits 0, 1, 2, 4, 5 and 6 without masking, and bit 3
        // receives nothing.
        d[43] = static_cast<uint8_t>(s[448] | s[451] << 1 | s[452] << 2 | s[456] << 4 |
                                     s[457] << 5 | s[458] << 6);
        Copy(d, s, 49, 60, 459);
        Copy(d, s, 61, 63, 216);
        // Twenty zones of 8 bytes from source byte 56 become 12 bytes each from byte 64. Zone 19
        // reads s[208..215] and writes d[292..303], just before the single byte at 304.
        for (size_t z = 0; z < 20; ++z) {
            uint8_t* dz = d + 64 + 12 * z;
            const uint8_t* sz = s + 56 + 8 * z;
            // The 16-bit value from zone bytes 0 and 1 moves up two bits, and two bits of s[428+z]
            // fill the bottom. For example, sz[0] = 0x05, sz[1] = 0x01 and s[428] = 2 give 0x416,
            // so dz[0] = 0x16 and dz[1] = 0x04. The cast drops whatever shifts above bit 15.
            const uint16_t word =
                static_cast<uint16_t>((s[428 + z] & 3) | (sz[0] | sz[1] << 8) << 2);
            dz[0] = static_cast<uint8_t>(word);
            dz[1] = static_cast<uint8_t>(word >> 8);
            Copy(dz, sz, 2, 7, 2);
            dz[8] = s[408 + z];
            dz[9] = s[471 + z];
            dz[10] = dz[11] = 0;
        }
        Copy(d, s, 306, 307, 222);
        Copy(d, s, 308, 313, 224);
        Copy(d, s, 314, 315, 230);
        Copy(d, s, 316, 321, 232);
        Copy(d, s, 322, 325, 240);
        Copy(d, s, 326, 327, 244);
        d[328] = d[329] = 0;
        Copy(d, s, 330, 331, 246);
        // These are fixed values, not taken from the source.
        d[332] = 50;
        // Level bytes go through the two level tables checked in the next test rather than being
        // copied.
        d[333] = Revazev2FirstLevel(s[248]);
        d[334] = Revazev2SecondLevel(s[249]);
        d[337] = 0;
        d[338] = 100;
        Copy(d, s, 340, 359, 252);
        Copy(d, s, 360, 390, 273);
        Copy(d, s, 402, 429, 316);
        Copy(d, s, 435, 462, 372);
        d[463] = 20;
        std::memset(d + 464, 0, 12);
        // Bytes 476 to 483 pack small fields from scattered source bytes, each masked and then
        // shifted. For example, d[477] with s[371] = 1, s[310] = 2 and s[366] = 3 is 1 | 2 << 2 |
        // 3 << 5 = 105.
        d[476] = static_cast<uint8_t>((s[315] & 3) << 6);
        d[477] = static_cast<uint8_t>((s[371] & 3) | (s[310] & 7) << 2 | (s[366] & 7) << 5);
        d[478] = static_cast<uint8_t>((s[313] & 3) | (s[308] & 7) << 2 | (s[309] & 7) << 5);
        d[479] = static_cast<uint8_t>((s[369] & 3) | (s[364] & 7) << 2 | (s[365] & 7) << 5);
        d[480] = static_cast<uint8_t>(Bit(s[22], 0) << 1 | (s[21] & 3) << 2 | (s[32] & 3) << 4 |
                                      Bit(s[33], 0) << 6 | Bit(s[35], 0) << 7);
        d[481] = static_cast<uint8_t>((s[25] & 3) | Bit(s[54], 0) << 2 | Bit(s[55], 0) << 3 |
                                      (s[219] & 15) << 4);
        d[482] = static_cast<uint8_t>(Bit(s[238], 0) | Bit(s[362], 0) << 1 | Bit(s[355], 0) << 2 |
                                      Bit(s[352], 0) << 3 | Bit(s[358], 0) << 4 |
                                      Bit(s[359], 0) << 5 | (s[39] & 3) << 6);
        d[483] = static_cast<uint8_t>(Bit(s[23], 0) | (s[46] & 7) << 1 | (s[47] & 3) << 4 |
                                      Bit(s[52], 0) << 6 | Bit(s[53], 0) << 7);
        // The tail from 484 to 507 is zeroed, so the comparison with kBlendSize covers the whole
        // record.
        std::memset(d + 484, 0, 24);
        EXPECT_EQ(Differences(bank->soundAt(n).bytes, d, kBlendSize), "") << "sound " << n;
    }
    // Level byte 1 maps to 95 and 1, and level byte 0 maps to 50 and 50.
    EXPECT_EQ(bank->soundAt(1).bytes[333], 95);
    EXPECT_EQ(bank->soundAt(1).bytes[334], 1);
    EXPECT_EQ(bank->soundAt(2).bytes[333], 50);
    EXPECT_EQ(bank->soundAt(2).bytes[334], 50);
}

TEST(Revazev2Convert, LevelTablesGiveTheListedValues) {
    // Rows of the two tables, value by value from 0 to 62; 63..255 follow.
    const uint8_t first[] = {50, 95, 95, 95, 93, 90, 87, 86, 82, 79, 77, 74, 72, 70, 68, 67,
                             65, 63, 62, 61, 60, 59, 58, 57, 57, 56, 56, 55, 55, 54, 54, 54,
                             54, 54, 54, 53, 53, 53, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52,
                             52, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51};
    const uint8_t second[] = {50, 1,  2,  4,  7,  9,  12, 15, 18, 20, 23, 25, 27, 29, 31, 33,
                              34, 36, 37, 38, 39, 40, 41, 43, 43, 43, 44, 44, 45, 45, 45, 46,
                              46, 46, 47, 47, 47, 47, 47, 47, 47, 48, 48, 48, 48, 48, 48, 48,
                              48, 48, 48, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49, 49};
    // Each table must list exactly the values 0 to 62.
    static_assert(sizeof first == 63 && sizeof second == 63);
    for (unsigned v = 0; v < 256; ++v) {
        // Past the listed rows, values 63 to 99 give 51 in the first table and values 100 to 255
        // give 50. The second table gives 50 for every value from 63 to 255.
        const uint8_t f = v < 63 ? first[v] : v < 100 ? 51 : 50;
        const uint8_t s = v < 63 ? second[v] : 50;
        EXPECT_EQ(Revazev2FirstLevel(static_cast<uint8_t>(v)), f) << v;
        EXPECT_EQ(Revazev2SecondLevel(static_cast<uint8_t>(v)), s) << v;
    }
}

TEST(Revazev2Convert, MultisamplesTakeKeys12To125AndDropTheRest) {
    const auto old = PatternedOldBank(13);
    // Each old key gets a location, length, path and path length derived from its key number, so a
    // slot taken from the wrong key shows both in the record and in the paths.
    for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) {
        s2_sample_V3& s = old->multisampleAt(77).sample(key);
        // The top two bits are set. The conversion masks the word with 0xBFFFFFFF, clearing bit 30
        // and keeping bit 31, and the checks after the loop expect slot 113 to read as stereo with
        // bit 30 clear.
        s.setLocationWord(0xC0000000u | static_cast<uint32_t>(100000 + key));
        s.setLengthSectors(static_cast<uint16_t>(1000 + key));
        old->path(77, key) = "/keys/" + std::to_string(key) + ".wav";
        old->pathLength(77, key) = static_cast<uint8_t>(key + 1);
    }
    // Only key 5 used: an empty multisample after the import.
    test::PlaceRevazev2Sample(*old, 78, 5, 200000, 9, false, "/only/key5.wav");
    auto bank = ClearedBank();
    ConvertRevazev2Bank(*bank, *old);

    for (size_t m : {size_t{0}, size_t{77}, size_t{9999}}) {
        const s2_multisample_V3& source = old->multisampleAt(m);
        const s3_multisample_in_bank_file_V1& converted = bank->multisampleAt(m);
        s3_multisample_in_bank_file_V1 expected;
        expected.initialise();
        uint8_t* d = expected.bytes;
        // Bytes 0 to 15 copy straight, bytes 16 to 23 are zeroed, and old bytes 16 to 255 move up
        // eight to 24 to 263.
        Copy(d, source.bytes, 0, 15, 0);
        std::memset(d + 16, 0, 8);
        Copy(d, source.bytes, 24, 263, 16);
        // Current slot k takes old key k + 12, so slot 0 is key 12 and slot 113 is key 125. Each
        // 20-byte slot from byte 280 holds the location, length, parameters and 12 zero bytes.
        for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
            const s2_sample_V3& s = source.sample(k + 12);
            uint8_t* slot = d + 280 + 20 * k;
            bytes::storeU32(slot, s.locationWord() & 0xBFFFFFFFu);
            bytes::storeU16(slot + 4, s.lengthSectors());
            bytes::storeU16(slot + 6, s.parameters());
            std::memset(slot + 8, 0, 12);
        }
        EXPECT_EQ(Differences(converted.bytes, d, kMultisampleSize), "") << "multisample " << m;
        for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
            EXPECT_EQ(bank->multisamplePath(m, k), old->path(m, k + 12));
            EXPECT_EQ(bank->multisamplePathLength(m, k), old->pathLength(m, k + 12));
        }
    }
    // The location was 100000 + key, so slot 0 (key 12) gives sector 100012 and slot 113 (key 125)
    // gives 100125.
    EXPECT_EQ(bank->multisampleAt(77).slot(0).sector(), 100012u);
    EXPECT_EQ(bank->multisampleAt(77).slot(113).sector(), 100125u);
    EXPECT_TRUE(bank->multisampleAt(77).slot(113).isStereo());
    EXPECT_EQ(bank->multisampleAt(77).slot(0).locationWord() & 0x40000000u, 0u);
    EXPECT_EQ(bank->multisamplePath(77, 0), "/keys/12.wav");
    EXPECT_EQ(bank->multisamplePath(77, 113), "/keys/125.wav");
    for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
        EXPECT_EQ(bank->multisampleAt(78).slot(k).sector(), 0u);
        EXPECT_TRUE(isEmptyPath(bank->multisamplePath(78, k)));
    }
}

TEST(Revazev2Convert, SetListTakes160EntriesAndResetsTheRest) {
    const auto old = PatternedOldBank(14);
    // Entry 159 is the last one kept, and it gets a known value that is checked after the loop.
    old->globals(0).setSetListEntry(159, 4242);
    auto bank = ClearedBank();
    // Any byte the conversion skipped would still show 0x5A instead of its expected value.
    std::memset(bank->globals().bytes + 512, 0x5A, 1024);  // an older set list, all replaced
    ConvertRevazev2Bank(*bank, *old);
    const uint8_t* s = old->globals(0).bytes;
    const uint8_t* d = bank->globals().bytes;
    // The current set list has 200 entries in three byte columns at 512, 712 and 912; the old one
    // has 160 per column at 512, 672 and 832. Entries 160 to 199 are reset to 0, 0 and 128, which
    // setListEntry reads as 10000.
    for (size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(d[512 + i], i < 160 ? s[512 + i] : 0) << i;
        EXPECT_EQ(d[712 + i], i < 160 ? s[672 + i] : 0) << i;
        EXPECT_EQ(d[912 + i], i < 160 ? s[832 + i] : 128) << i;
        EXPECT_EQ(bank->globals().setListEntry(i),
                  i < 160 ? old->globals(0).setListEntry(i) : 10000)
            << i;
    }
    EXPECT_EQ(bank->globals().setListEntry(159), 4242);
    // The last 24 bytes of the 1024-byte set-list block are zeroed as well.
    for (size_t i = 1512; i < 1536; ++i) EXPECT_EQ(d[i], 0) << i;
}

TEST(Revazev2Import, KeepsDrumsReservedBlocksAndOtherGlobalsAndReportsWhatItDrops) {
    ScopedTempDir dir;
    auto old = std::make_unique<Revazev2Bank>();
    ResetRevazev2Bank(*old);
    // This call and BuildRevazev2File below take the same argument, so the sample sectors placed
    // from here lie in the data area of that file.
    const uint32_t first = static_cast<uint32_t>(test::Revazev2TestDataOffset(3) / 512);
    // Keys 3 and 127 fall outside 12 to 125 and appear in the report as dropped, while key 60
    // becomes slot 60 - 12 = 48.
    test::PlaceRevazev2Sample(*old, 5, 3, first, 2, false, "C:\\low.wav");
    test::PlaceRevazev2Sample(*old, 5, 60, first + 2, 2, false, "C:\\mid.wav");
    test::PlaceRevazev2Sample(*old, 6, 127, first + 4, 1, true, "/top.wav");
    bytes::putPaddedText(old->presetAt(0, 8).bytes, 24, "Old Preset", ' ');
    bytes::putPaddedText(old->soundAt(0, 9).bytes, 16, "Old Sound", ' ');
    ASSERT_TRUE(test::WriteRevazev2Volumes(test::BuildRevazev2File(*old, 3), dir.file("r2.kbb")));

    Workspace ws;
    Bank& bank = ws.working();
    // Each area the import must leave untouched gets its own pattern, so a stray write shows in
    // the comparisons with the copy taken below.
    test::FillPattern(bank.regionBytes(Region::ReservedBlockA).data(), kReservedBlockASize, 1);
    // The length runs from the start of the drum samples to the end of the drum path lengths.
    test::FillPattern(bank.regionBytes(Region::DrumSamples).data(),
                      region(Region::DrumPathLengths).offset + kDrumSampleCount -
                          region(Region::DrumSamples).offset,
                      2);
    test::FillPattern(bank.globals().bytes, kGlobalParameterSize, 3);
    test::FillPattern(bank.fileInfo().bytes, kBankFileInfoSize, 4);
    bank.regionBytes(Region::ReservedBlockB)[12345] = 7;
    bank.drumPath(3) = "/drums/kick.wav";
    // One undoable edit is made, so the check after the import can see that the history was
    // replaced. Preset 1 is later expected to hold the converted default.
    ws.edit("before", [](editing::Edit& e) { e.preset(1).setName("Edited"); });
    ASSERT_TRUE(ws.history().canUndo());

    // This copy is taken after all the setup and is the baseline for everything that must stay.
    const auto before = std::make_unique<Bank>();
    before->copyFrom(bank);
    test::TestUi ui;
    EXPECT_TRUE(ImportRevazev2Command(ws, dir.file("r2.kbb"), ui));

    // Untouched: everything from the reserved blocks on, bank_file_info, the global bytes
    // outside the set list, the drum paths.
    const size_t from = region(Region::ReservedBlockA).offset;
    // Nothing changes from the reserved blocks to the end of the image.
    EXPECT_EQ(std::memcmp(bank.image() + from, before->image() + from, kBankImageSize - from), 0);
    EXPECT_EQ(std::memcmp(bank.fileInfo().bytes, before->fileInfo().bytes, kBankFileInfoSize), 0);
    // Global bytes 0 to 511 and 1536 to 2047 must stay, and only the set-list block 512 to 1535 is
    // replaced.
    EXPECT_EQ(std::memcmp(bank.globals().bytes, before->globals().bytes, 512), 0);
    EXPECT_EQ(std::memcmp(bank.globals().bytes + 1536, before->globals().bytes + 1536, 512), 0);
    EXPECT_TRUE(
        std::equal(bank.drumPaths().begin(), bank.drumPaths().end(), before->drumPaths().begin()));
    // Converted.
    EXPECT_EQ(bank.presetAt(8).shortName(), "Old Preset              ");
    EXPECT_EQ(bank.soundAt(9).name(), "Old Sound       ");
    EXPECT_EQ(bank.multisamplePath(5, 48), "C:\\mid.wav");
    EXPECT_EQ(bank.multisampleAt(5).slot(48).sector(), first + 2);
    EXPECT_EQ(bank.presetAt(1).name(), "- - -                           ");
    EXPECT_EQ(bank.globals().setListEntry(199), 10000);
    // A new history.
    EXPECT_FALSE(ws.history().canUndo());
    // After the import, the workspace also counts as unmodified.
    EXPECT_FALSE(ws.isModified());

    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Revazev 2 import");
    // The counts match the setup: one renamed preset, one renamed sound, and samples in
    // multisamples 5 and 6. Each dropped key is listed with its multisample and old key number.
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{
                  "Presets converted: 1", "Sounds converted: 1", "Multisamples converted: 2",
                  "Set list entries 160-199 reset: the Revazev 2 set list has 160 entries",
                  "Key slots dropped (Revazev 2 keys 0-11 and 126-127): 2",
                  "MS0005 key 3: C:\\low.wav", "MS0006 key 127: /top.wav"}));
}

TEST(Revazev2Import, FailedReadConvertsTheDefaultsAndShowsNoReport) {
    ScopedTempDir dir;
    // A file of 4096 bytes of 0x41 is rejected as a Revazev 2 bank.
    test::WriteBytes(dir.file("bad.kbb"), std::vector<uint8_t>(4096, 0x41));
    Workspace ws;
    // The patterned presets, path, name and set-list entry set here are all expected to be
    // overwritten, even though the read fails.
    test::FillPattern(ws.working().regionBytes(Region::Presets).data(), kPresetCount * kPresetSize,
                      9);
    ws.working().multisamplePath(4, 4) = "/old.wav";
    ws.working().multisampleAt(4).setName("Old");
    ws.working().globals().setSetListEntry(0, 17);

    test::TestUi ui;
    // The command reports failure, yet the working bank is still converted from a reset old bank,
    // as the checks below show.
    EXPECT_FALSE(ImportRevazev2Command(ws, dir.file("bad.kbb"), ui));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Error|Invalid Avrel VOXA Revazev 2 Sampler Bank!\n\n" +
                                       dir.file("bad.kbb")});
    EXPECT_TRUE(ui.reports().empty());

    const auto cleared = ClearedBank();
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        ASSERT_EQ(std::memcmp(ws.working().multisampleAt(m).bytes, cleared->multisampleAt(m).bytes,
                              kMultisampleSize),
                  0)
            << m;
    }
    EXPECT_TRUE(std::equal(ws.working().allMultisamplePaths().begin(),
                           ws.working().allMultisamplePaths().end(),
                           cleared->allMultisamplePaths().begin()));
    // The default set list, except that the third column takes the 160 zero bytes of the
    // fresh Revazev 2 column.
    std::vector<uint8_t> setList(cleared->globals().bytes + 512, cleared->globals().bytes + 1536);
    // Entries 0 to 159 of the third column start 400 bytes into the block (at 912) and take zero,
    // while the rest keep the cleared bank's values.
    std::fill_n(setList.begin() + 400, 160, 0);
    EXPECT_TRUE(std::equal(setList.begin(), setList.end(), ws.working().globals().bytes + 512));
    // Converted default presets and sounds: every one alike, with the empty name.
    for (size_t p = 1; p < kPresetCount; ++p) {
        ASSERT_EQ(std::memcmp(ws.working().presetAt(p).bytes, ws.working().presetAt(0).bytes,
                              kPresetSize),
                  0);
    }
    EXPECT_EQ(ws.working().presetAt(0).name(), "- - -                           ");
    EXPECT_EQ(ws.working().soundAt(0).name(), "- - -           ");
    EXPECT_EQ(ws.working().soundAt(0).zone(0).multisample(), 0);
}

// Offsets of the six set-list copies in a bank file.
constexpr uint64_t kCopies[] = {2560, 15364608, 30726656, 46088704, 61450752, 76812800};

// A file that passes the bank file checks the update makes: a valid header, and as long as
// the fixed part (sparse, so that the test writes little). With `script`, the names sector
// stands where a script has it.
void WriteBankLikeFile(const std::string& path, bool script) {
    // The header is built from this info record and the loaded key.
    bank_file_info info{};
    info.storeSizes(304300000, 0, 8209376);
    HeaderKey key;
    std::string error;
    // If the key does not load, the ASSERT returns from this void helper early and records the
    // failure.
    ASSERT_TRUE(LoadHeaderKey(key, error)) << error;
    const Header header = BuildHeader(info, key);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(header.data(), 1, header.size(), f);
    // Patterned bytes around every copy, so that a write beside one shows.
    for (uint64_t at : kCopies) {
        std::vector<uint8_t> around(8192);
        test::FillPattern(around.data(), around.size(), static_cast<uint32_t>(at));
        fseeko(f, static_cast<off_t>(at - 4096), SEEK_SET);
        std::fwrite(around.data(), 1, around.size(), f);
    }
    // For a script, the names sector derived from the header digest is written at
    // kScriptFixedSize.
    if (script) {
        const Sector names = NamesSector(HeaderDigest(header));
        fseeko(f, static_cast<off_t>(kScriptFixedSize), SEEK_SET);
        std::fwrite(names.data(), 1, names.size(), f);
    }
    ASSERT_EQ(std::fclose(f), 0);
    // Extending the file to the fixed-part size leaves a sparse file, in which only the header and
    // the patterned blocks hold data.
    fs::resize_file(path, kBankFixedPartSize);
}

std::vector<uint8_t> Slurp(const std::string& path) {
    // Reads the whole file into memory. If the file cannot be opened, the EXPECT records a failure
    // and an empty vector is returned.
    std::vector<uint8_t> out(fs::file_size(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (!f)
        return {};
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

TEST(Revazev2Parameters, ConvertsPresetsSoundsAndSetListOnlyInOneUndoableStep) {
    ScopedTempDir dir;
    auto old = std::make_unique<Revazev2Bank>();
    ResetRevazev2Bank(*old);
    const uint32_t first = static_cast<uint32_t>(test::Revazev2TestDataOffset(2) / 512);
    test::PlaceRevazev2Sample(*old, 5, 60, first, 2, true, "/old/mid.wav");
    bytes::putPaddedText(old->presetAt(0, 8).bytes, 24, "Old Preset", ' ');
    bytes::putPaddedText(old->soundAt(0, 9).bytes, 16, "Old Sound", ' ');
    old->globals(0).setSetListEntry(3, 8);
    ASSERT_TRUE(test::WriteRevazev2Volumes(test::BuildRevazev2File(*old, 2), dir.file("r2.kbb")));

    // What the whole import makes of the same bank, for the parts this one takes.
    auto expected = ClearedBank();
    ConvertRevazev2Bank(*expected, *old);

    Workspace ws;
    Bank& bank = ws.working();
    // The globals, multisample name, multisample path and drum path set here are the bank's own
    // data, which the parameter read must leave alone.
    test::FillPattern(bank.globals().bytes, kGlobalParameterSize, 3);
    bank.multisampleAt(7).setName("Mine");
    bank.multisamplePath(7, 0) = "/mine/a.wav";
    bank.drumPath(2) = "/mine/kick.wav";
    // The history is reset so that the read is the only step counted afterwards and undo returns
    // to this snapshot.
    ws.startNewHistory();
    const test::BankSnapshot before(bank);

    test::TestUi ui;
    // ws.edit passes on the lambda's result; the failed-read test sees false here.
    EXPECT_TRUE(ws.edit("Read parameters", [&](editing::Edit& e) {
        return ReadRevazev2Parameters(e, dir.file("r2.kbb"), ui);
    }));
    EXPECT_EQ(ui.messages().back(), "Info|Bank loading OK!");
    EXPECT_TRUE(ui.reports().empty());

    const auto same = [&](Region r) {
        const auto a = bank.regionBytes(r);
        const auto b = expected->regionBytes(r);
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    EXPECT_TRUE(same(Region::Presets));
    EXPECT_TRUE(same(Region::Sounds));
    EXPECT_EQ(bank.presetAt(8).shortName(), "Old Preset              ");
    EXPECT_EQ(bank.soundAt(9).name(), "Old Sound       ");
    EXPECT_EQ(bank.globals().setListEntry(3), 8);
    // The whole set-list block matches the full import, while the global bytes around it stay as
    // they were.
    EXPECT_EQ(std::memcmp(bank.globals().bytes + 512, expected->globals().bytes + 512, 1024), 0);
    // The rest of the global record, the multisamples and every path stay ours.
    EXPECT_EQ(std::memcmp(bank.globals().bytes,
                          before.image.data() + region(Region::GlobalParameter).offset, 512),
              0);
    EXPECT_EQ(std::memcmp(bank.globals().bytes + 1536,
                          before.image.data() + region(Region::GlobalParameter).offset + 1536, 512),
              0);
    const size_t from = region(Region::Multisamples).offset;
    EXPECT_EQ(std::memcmp(bank.image() + from, before.image.data() + from, kBankImageSize - from),
              0);
    // No multisample is converted, so the old path for key 60 does not reach slot 48, which keeps
    // the empty marker.
    EXPECT_EQ(bank.multisamplePath(5, 48), "- - -");
    EXPECT_EQ(bank.multisamplePath(7, 0), "/mine/a.wav");
    EXPECT_EQ(bank.drumPath(2), "/mine/kick.wav");

    // All the changes form one step, and undoing it restores the snapshot exactly.
    EXPECT_EQ(ws.history().stepCount(), 1u);
    ASSERT_TRUE(ws.undo());
    EXPECT_EQ(test::BankSnapshot(bank), before);
}

TEST(Revazev2Parameters, AFailedReadChangesNothing) {
    ScopedTempDir dir;
    test::WriteBytes(dir.file("bad.kbb"), std::vector<uint8_t>(4096, 0x41));
    Workspace ws;
    ws.working().presetAt(4).setName("Kept");
    ws.startNewHistory();
    const test::BankSnapshot before(ws.working());

    test::TestUi ui;
    // A rejected file leaves the bank and the history untouched, whereas the full import still
    // converts the defaults.
    EXPECT_FALSE(ws.edit("Read parameters", [&](editing::Edit& e) {
        return ReadRevazev2Parameters(e, dir.file("bad.kbb"), ui);
    }));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Error|Invalid Avrel VOXA Revazev 2 Sampler Bank!\n\n" +
                                       dir.file("bad.kbb")});
    EXPECT_EQ(test::BankSnapshot(ws.working()), before);
    EXPECT_EQ(ws.history().stepCount(), 0u);
}

TEST(UpdateSetList, WritesOnlyTheSixCopiesAndRefusesOtherFiles) {
    ScopedTempDir dir;
    const std::string target = dir.file("target.kbb");
    WriteBankLikeFile(target, false);
    const std::vector<uint8_t> original = Slurp(target);

    auto bank = ClearedBank();
    const auto old = PatternedOldBank(21);
    ConvertRevazev2Bank(*bank, *old);
    {
        test::TestUi ui;
        // On success there is no message, the progress display is closed again, and exactly two
        // progress texts are shown.
        EXPECT_TRUE(UpdateSetListInBankFile(*bank, target, ui));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_FALSE(ui.progressOpen());
        EXPECT_EQ(ui.progressTexts(),
                  (std::vector<std::string>{"Update SET LIST in KBB file...", "Update..."}));
    }
    const std::vector<uint8_t> updated = Slurp(target);
    // The expected file is the original with the 1024 set-list bytes from global byte 512 written
    // at each of the six offsets. The patterned bytes around each copy must be unchanged.
    std::vector<uint8_t> expected = original;
    for (uint64_t at : kCopies)
        std::memcpy(expected.data() + at, bank->globals().bytes + 512, 1024);
    EXPECT_TRUE(updated == expected);

    // Refused without a change: a script, a bank whose header fails its checks, a bank too
    // short for its copies. A missing file ends silently.
    WriteBankLikeFile(dir.file("s.kbs"), true);
    // The second copy of bank_file_info no longer equals the first.
    WriteBankLikeFile(dir.file("damaged.kbb"), false);
    {
        std::FILE* f = std::fopen(dir.file("damaged.kbb").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        fseeko(f, 512 + 512 + 40, SEEK_SET);
        std::fputc(0x41, f);
        std::fclose(f);
    }
    WriteBankLikeFile(dir.file("short.kbb"), false);
    // At 50,000,000 bytes, copies 1 to 4 (the fourth at 46,088,704) still fit, but copy 5 at
    // 61,450,752 does not, and the message names that copy.
    fs::resize_file(dir.file("short.kbb"), 50000000);
    struct Refusal {
        std::string path;
        std::string message;
    };
    const Refusal refusals[] = {
        {dir.file("s.kbs"), "Error|File " + dir.file("s.kbs") +
                                " is a script file, not a bank file!\n\nSET LIST is NOT updated!"},
        {dir.file("damaged.kbb"), "Error|Invalid Avrel VOXA 3 Sampler Bank!\n\n" +
                                      dir.file("damaged.kbb") + "\n\nSET LIST is NOT updated!"},
        {dir.file("short.kbb"),
         "Error|Bank file " + dir.file("short.kbb") +
             " is too short: copy 5 of the set list lies outside its volume " +
             dir.file("short.kbb") + "!\n\nSET LIST is NOT updated!"},
        {dir.file("missing.kbb"), ""},
    };
    // Each refused file must stay exactly as it was, and a missing file must not be created.
    for (const Refusal& r : refusals) {
        const std::vector<uint8_t> before =
            fs::exists(r.path) ? Slurp(r.path) : std::vector<uint8_t>{};
        test::TestUi ui;
        EXPECT_FALSE(UpdateSetListInBankFile(*bank, r.path, ui));
        EXPECT_FALSE(ui.progressOpen());
        EXPECT_EQ(ui.messages(), r.message.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{r.message});
        if (!before.empty()) {
            EXPECT_TRUE(Slurp(r.path) == before) << r.path;
        }
    }
    EXPECT_FALSE(fs::exists(dir.file("missing.kbb")));

    // Root can write to a read-only file, so this check runs only for other users.
    if (::geteuid() != 0) {
        ::chmod(target.c_str(), 0444);
        test::TestUi ui;
        EXPECT_FALSE(UpdateSetListInBankFile(*bank, target, ui));
        ASSERT_EQ(ui.messages().size(), 1u);
        // rfind(..., 0) == 0 checks only that the message starts with this text.
        EXPECT_EQ(ui.messages()[0].rfind("Error|Can not open file " + target + " for writing!", 0),
                  0u);
        EXPECT_FALSE(ui.progressOpen());
    }
}

}  // namespace
}  // namespace kb::bank
