/*
 * Tests the side files a bank can be saved to and loaded from: a program parameter file holding
 * one sound and its zones' multisample names, a system parameter file holding the global record, a
 * drum info file holding the drum tables, path list and end sector, and a plain-text name list.
 * Most tests build a bank with the helpers below, save it into a scoped temporary folder, and
 * compare the bytes with a layout built by hand. They then load the file into another bank through
 * an Edit and compare whole banks. TestUi records boxes, reports and messages and hands out yes/no
 * answers in the order they were queued, so answers must be queued before the load that asks for
 * them. The damaged-file cases share good files and one target bank made once per suite, and each
 * case must leave that bank as it found it.
 */
#include "maintenance/side_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/file_sectors.h"
#include "files/side_files.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::maintenance {
namespace {

using bank::Bank;
using editing::Edit;

// Every test starts from a freshly cleared bank, so bytes the tests do not set are the same in
// source, target and expected banks.
std::unique_ptr<Bank> clearedBank() {
    auto bank = std::make_unique<Bank>();
    bank::ClearBank(*bank);
    return bank;
}

// Checks the raw image and both path lists. Paths are read through their own accessors, so a load
// that only changed paths would pass the image comparison alone.
void expectSameBank(const Bank& a, const Bank& b) {
    EXPECT_EQ(std::memcmp(a.image(), b.image(), bank::kBankImageSize), 0) << "bank images differ";
    EXPECT_TRUE(std::ranges::equal(a.allMultisamplePaths(), b.allMultisamplePaths()));
    EXPECT_TRUE(std::ranges::equal(a.drumPaths(), b.drumPaths()));
}

// Copies the characters only, with no terminator, so the bytes match what a file holds between
// line ends.
std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

void append(std::vector<uint8_t>& to, const uint8_t* p, size_t n) {
    to.insert(to.end(), p, p + n);
}

// The 16 stored bytes of a multisample name field.
std::vector<uint8_t> nameField(std::string_view text, uint8_t pad) {
    // The whole field is filled with the pad byte first and the text is then copied over its
    // start. Text longer than 16 characters is cut, and "Strings" becomes 7 letters followed by 9
    // pad bytes.
    std::vector<uint8_t> field(16, pad);
    std::memcpy(field.data(), text.data(), std::min<size_t>(text.size(), 16));
    return field;
}

// ---------------------------------------------------------------------------------------------
// Program parameter file (KPP)

// Sound 5 of `bank`: every byte distinct-looking; zones 0, 2, 4 and 19 refer to named
// multisamples (bits 0-1 of their first word set), zone 1 and the others to none.
void fillSound(Bank& bank) {
    // Seed 5 gives the sound bytes that differ from a cleared sound, so a copy from the wrong
    // place shows up.
    const std::vector<uint8_t> pattern = test::PatternBytes(bank::kBlendSize, 5);
    std::memcpy(bank.soundAt(5).bytes, pattern.data(), pattern.size());
    // Clears every zone's multisample number so that only the four zones listed below refer to
    // anything.
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) bank.soundAt(5).zone(z).setMultisample(0);
    // Pairs of zone index and multisample number. 9999 is the highest number the refusal messages
    // accept (MS0001..MS9999), so zone 19 tests the top of the range.
    const std::pair<size_t, uint16_t> zones[] = {{0, 3}, {2, 7}, {4, 9}, {19, 9999}};
    for (auto [z, m] : zones) {
        bank.soundAt(5).zone(z).setMultisample(m);
        // Sets the flag bits after setMultisample, so the number written above is not what clears
        // them.
        bank.soundAt(5).zone(z).bytes[0] |= 0x3;
    }
    bank.multisampleAt(3).setName("Strings");
    bank.multisampleAt(7).setName("Piano C");
    bank.multisampleAt(9).setName("Lost name");
    // A full 16-character name with no terminator, stored blank-padded by the initialiser.
    kb::bytes::putPaddedText(bank.multisampleAt(9999).bytes, 16, "Sixteen chars MS", ' ');
}

// A saved program parameter file is the 512-byte sound followed by one 16-byte name per zone, 512
// + 20 × 16 = 832 bytes. Zones with multisample 0 get the fifteen-hyphen placeholder.
TEST(SoundParameterFile, LayoutIsTheSoundThenTheZoneNamesByteForByte) {
    auto bank = clearedBank();
    fillSound(*bank);
    test::ScopedTempDir dir;
    test::TestUi ui;
    ASSERT_TRUE(SaveSoundParameters(*bank, 5, dir.file("s.kpp"), ui));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(ui.progressOpen());

    // The first 512 bytes must be the sound exactly as stored, including the zone words and their
    // flag bits.
    std::vector<uint8_t> expected(bank->soundAt(5).bytes, bank->soundAt(5).bytes + 512);
    for (size_t z = 0; z < 20; ++z) {
        std::vector<uint8_t> name;
        switch (z) {
            case 0:
                name = nameField("Strings", 0);
                break;
            case 2:
                name = nameField("Piano C", 0);
                break;
            case 4:
                name = nameField("Lost name", 0);
                break;
            case 19:
                // The 16-character name fills its field, so no padding byte follows it in the
                // file.
                name = nameField("Sixteen chars MS", 0);
                break;
            default:
                name = nameField("---------------", 0);
                break;
        }
        expected.insert(expected.end(), name.begin(), name.end());
    }
    // Names set by a name edit are zero-padded; the file carries the stored bytes as they are.
    ASSERT_EQ(expected.size(), 832u);
    EXPECT_EQ(test::ReadBytes(dir.file("s.kpp")), expected);
    // Only the requested file may appear in the folder, so no temporary or extra file is left.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"s.kpp"});
}

// Loads into a bank with the same multisample names, so every zone matches and no matching
// question is asked.
TEST(SoundParameterFile, RoundTripIntoAnotherBankWithTheSameNames) {
    auto source = clearedBank();
    fillSound(*source);
    auto target = clearedBank();
    fillSound(*target);  // same multisample names and numbers
    // Zeroes the target sound so that a load which skipped the copy would fail the comparison
    // below.
    std::memset(target->soundAt(5).bytes, 0, 512);
    auto before = std::make_unique<Bank>();
    before->copyFrom(*target);

    test::ScopedTempDir dir;
    test::TestUi ui;
    ASSERT_TRUE(SaveSoundParameters(*source, 5, dir.file("s.kpp"), ui));
    // Only one box appears when everything matches, so a single answer is queued for its report
    // question.
    ui.yes();  // "Show report ?"
    Edit e(*target);
    ASSERT_TRUE(LoadSoundParameters(e, 5, dir.file("s.kpp"), ui));
    EXPECT_EQ(std::memcmp(target->soundAt(5).bytes, source->soundAt(5).bytes, 512), 0);
    // Nothing but the sound changed.
    std::memcpy(before->soundAt(5).bytes, source->soundAt(5).bytes, 512);
    expectSameBank(*target, *before);

    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].title, "Info");
    EXPECT_EQ(ui.boxes()[0].text, "All multisamples is FOUND!!!\nImport is OK!\n\nShow report ?");
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: MATCHED Multisamples");
    const std::vector<std::string>& lines = ui.reports()[0].lines;
    // One header line plus one line per zone: 1 + 20 = 21.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "No UNMATCHED multisamples FOUND!!!");
    EXPECT_EQ(lines[1], "Zone Velo 1: [OK]   original: Strings;   assigned: Strings");
    EXPECT_EQ(lines[2], "Zone Velo 2: [NOT USED]");
    EXPECT_EQ(lines[3], "Zone Velo 3: [OK]   original: Piano C;   assigned: Piano C");
    EXPECT_EQ(lines[20],
              "Zone Velo 20: [OK]   original: Sixteen chars MS;   assigned: Sixteen chars MS");
}

// Bank B for the matching cases: "Piano C" is MS0042 and MS0100 (the lower wins), "Strings"
// is MS0002 and MS0003 (zone 1 points at 3 and matches, yet matching moves it to 2), "Lost
// name" is nowhere and MS0009 is called "Other", "Sixteen chars MS" is MS9999.
std::unique_ptr<Bank> matchingTarget() {
    auto bank = clearedBank();
    bank->multisampleAt(2).setName("Strings");
    bank->multisampleAt(3).setName("Strings");
    // MS0007 has a different name here, so zone 2, which points at 7 and names "Piano C", is
    // unmatched unless matching re-points it.
    bank->multisampleAt(7).setName("Organ");
    bank->multisampleAt(9).setName("Other");
    bank->multisampleAt(42).setName("Piano C");
    bank->multisampleAt(100).setName("Piano C");
    kb::bytes::putPaddedText(bank->multisampleAt(9999).bytes, 16, "Sixteen chars MS", ' ');
    return bank;
}

// One parameter set: the answers to the two questions and the multisample numbers expected in
// zones 0, 1, 2, 4 and 19 after the load.
struct KppMatchingCase {
    const char* name;
    bool startMatching;
    bool showReport;
    uint16_t zones[5];  // multisample of zones 0, 1, 2, 4, 19 afterwards
};

class SoundParameterMatching : public ::testing::TestWithParam<KppMatchingCase> {};

// Loads into sound 8 rather than 5, so the destination slot is shown not to depend on the slot the
// file was saved from.
TEST_P(SoundParameterMatching, ZonesAreReportedAndRePointedByName) {
    const KppMatchingCase& c = GetParam();
    auto source = clearedBank();
    fillSound(*source);
    test::ScopedTempDir dir;
    test::TestUi ui;
    ASSERT_TRUE(SaveSoundParameters(*source, 5, dir.file("s.kpp"), ui));

    auto target = matchingTarget();
    // Answers are consumed in order: the first goes to the matching question, the second to the
    // report question.
    ui.answer(c.startMatching ? ui::Answer::Yes : ui::Answer::No);
    ui.answer(c.showReport ? ui::Answer::Yes : ui::Answer::No);
    Edit e(*target);
    ASSERT_TRUE(LoadSoundParameters(e, 8, dir.file("s.kpp"), ui));

    const bank::blend& sound = target->soundAt(8);
    const size_t zoneIndex[] = {0, 1, 2, 4, 19};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sound.zone(zoneIndex[i]).multisample(), c.zones[i]) << "zone " << zoneIndex[i];
    // Bits 0-1 of the zone word are kept by the re-pointing; the rest of the sound is the file's.
    EXPECT_EQ(sound.zone(2).bytes[0] & 3, 3);
    // Only the bytes before the zone records are compared; zones begin at offset 64, and their
    // numbers may have been re-pointed.
    EXPECT_EQ(std::memcmp(sound.bytes, source->soundAt(5).bytes, 64), 0);

    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].title, "Question ?");
    // Two zones are counted before matching: zone 2 ("Piano C" named "Organ" here) and zone 4
    // ("Lost name" named "Other"). Zone 0 points at 3, which is also "Strings", so it is not
    // counted.
    EXPECT_EQ(ui.boxes()[0].text,
              "Found 2 UNMATCHED multisamples!!!\n\nStart Automatic matcing procedure ?");
    // Matching finds "Piano C" at 42, leaving only "Lost name", so 1 is left. Without matching
    // both stay, so 2.
    const unsigned left = c.startMatching ? 1 : 2;
    EXPECT_EQ(ui.boxes()[1].title, "Error");
    EXPECT_EQ(ui.boxes()[1].text,
              "Found " + std::to_string(left) + " UNMATCHED multisamples!!!\n\nShow report ?");
    // The Error box is shown either way; only a Yes to its question records a report.
    if (!c.showReport) {
        EXPECT_TRUE(ui.reports().empty());
        return;
    }
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: UNMATCHED Multisamples");
    const std::vector<std::string>& lines = ui.reports()[0].lines;
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Found " + std::to_string(left) + " UNMATCHED multisamples !!!");
    EXPECT_EQ(lines[1], "Zone Velo 1: [OK]   original: Strings;   assigned: Strings");
    EXPECT_EQ(lines[2], "Zone Velo 2: [NOT USED]");
    EXPECT_EQ(lines[3], c.startMatching
                            ? "Zone Velo 3: [OK]   original: Piano C;   assigned: Piano C"
                            : "Zone Velo 3: [ERRORR]   original: Piano C;   assigned: Organ");
    EXPECT_EQ(lines[4], "Zone Velo 4: [NOT USED]");
    EXPECT_EQ(lines[5], "Zone Velo 5: [ERRORR]   original: Lost name;   assigned: Other");
    EXPECT_EQ(lines[20],
              "Zone Velo 20: [OK]   original: Sixteen chars MS;   assigned: Sixteen chars MS");
}

// The test name comes from the case's name field, so each case is reported under its own label.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundParameterMatching,
    ::testing::Values(
        // Found (42, the lower of two), found at a lower number than the zone's (3 -> 2), not
        // found (stays 9), the empty-zone marker (stays 0).
        KppMatchingCase{"MatchingAndReport", true, true, {2, 0, 42, 9, 9999}},
        KppMatchingCase{"MatchingWithoutReport", true, false, {2, 0, 42, 9, 9999}},
        KppMatchingCase{"NoMatching", false, true, {3, 0, 7, 9, 9999}}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the file by hand instead of saving it, because a saved file would never pair multisample
// 0 with a real name.
TEST(SoundParameterFile, AnEmptyZoneIsNotUsedWhateverNameItStores) {
    // A zone with multisample 0 whose stored name is not the placeholder, and a zone with a
    // multisample whose stored name is the placeholder (a multisample really called so).
    std::vector<uint8_t> file(832, 0);
    // The target's cleared sound 0 supplies ordinary sound bytes; only the zone numbers and names
    // are changed below.
    auto target = clearedBank();
    // Views the start of the file buffer as a sound record, so the zone numbers are written
    // straight into the file bytes.
    bank::blend& sound = kb::bytes::recordAt<bank::blend>(file.data());
    std::memcpy(sound.bytes, target->soundAt(0).bytes, 512);
    sound.zone(0).setMultisample(0);
    sound.zone(1).setMultisample(5);
    for (size_t z = 0; z < 20; ++z) {
        const std::vector<uint8_t> name = nameField(z == 0 ? "Piano C" : "---------------", 0);
        std::memcpy(file.data() + 512 + 16 * z, name.data(), 16);
    }
    // MS0005 really bears the placeholder, so zone 1 compares equal by name and is reported as OK,
    // not NOT USED.
    target->multisampleAt(5).setName("---------------");
    test::ScopedTempDir dir;
    test::WriteBytes(dir.file("e.kpp"), file);
    test::TestUi ui;
    // Only the report question is expected, so one Yes is queued.
    ui.yes();
    Edit e(*target);
    ASSERT_TRUE(LoadSoundParameters(e, 0, dir.file("e.kpp"), ui));
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].lines[1], "Zone Velo 1: [NOT USED]");
    EXPECT_EQ(ui.reports()[0].lines[2],
              "Zone Velo 2: [OK]   original: ---------------;   assigned: ---------------");
}

// ---------------------------------------------------------------------------------------------
// System parameter file (KSP)

TEST(SystemParameterFile, IsTheGlobalRecordAndReadingItRestoresTheSetList) {
    // A system parameter file holds the global record and nothing else. Seed 9 makes its bytes
    // differ from the cleared globals.
    auto source = clearedBank();
    const std::vector<uint8_t> pattern = test::PatternBytes(bank::kGlobalParameterSize, 9);
    std::memcpy(source->globals().bytes, pattern.data(), pattern.size());
    test::ScopedTempDir dir;
    test::TestUi ui;
    ASSERT_TRUE(SaveSystemParameters(*source, dir.file("g.ksp"), ui));
    EXPECT_EQ(test::ReadBytes(dir.file("g.ksp")), pattern);

    auto target = clearedBank();
    // The expected bank is a cleared bank with only the globals replaced, so a load that changed
    // anything else fails.
    auto expected = clearedBank();
    std::memcpy(expected->globals().bytes, pattern.data(), pattern.size());
    Edit e(*target);
    ASSERT_TRUE(LoadSystemParameters(e, dir.file("g.ksp"), ui));
    expectSameBank(*target, *expected);  // set list (bytes 512..1535) included
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(ui.progressOpen());
}

// ---------------------------------------------------------------------------------------------
// Drum info file

// Drum tables with distinct-looking bytes, paths for some drum samples and markers elsewhere.
std::unique_ptr<Bank> drumBank() {
    // The bytes of all four drum tables get a pattern, so a table written out of order or at the
    // wrong offset is caught.
    auto bank = clearedBank();
    const std::vector<uint8_t> tables = test::PatternBytes(bank::kDrumTablesSize, 11);
    std::memcpy(bank->image() + bank::kDrumTablesOffset, tables.data(), tables.size());
    // Every 97th drum sample from 1 gets a path, alternating by parity. d = 1 gives
    // "/drums/kit/d00001.wav" and d = 98 gives "C:\Drums\d00098.wav", so both separator styles
    // travel through the file.
    for (size_t d = 1; d < bank::kDrumSampleCount; d += 97) {
        char path[64];
        std::snprintf(path, sizeof path, "%s%05zu.wav", d % 2 ? "/drums/kit/d" : "C:\\Drums\\d", d);
        bank->drumPath(d) = path;
    }
    // The last path contains a space and is also the last line before the end sector, which the
    // damaged-file cases cut.
    bank->drumPath(bank::kDrumSampleCount - 1) = "/drums/last one.wav";
    return bank;
}

// The file as the layout gives it, built independently of the writer.
std::vector<uint8_t> expectedDrumInfo(const Bank& bank) {
    std::vector<uint8_t> file;
    // The four tables come first, in this order: 1048576 + 1600000 + 640000 + 32768 = 3321344
    // bytes.
    append(file, bank.image() + bank::region(bank::Region::DrumSamples).offset, 32768 * 32);
    append(file, bank.image() + bank::region(bank::Region::DrumMultisamples).offset, 10000 * 160);
    append(file, bank.image() + bank::region(bank::Region::DrumInstruments).offset, 10000 * 64);
    append(file, bank.image() + bank::region(bank::Region::DrumPathLengths).offset, 32768);
    // 32 copies of the 16-character marker fill one 512-byte sector between the tables and the
    // path text.
    for (int i = 0; i < 32; ++i) {
        const std::vector<uint8_t> text = bytesOf("MultisampleNames");
        file.insert(file.end(), text.begin(), text.end());
    }
    // Each path is written as it is, followed by CR LF, even when empty. There is one line per
    // drum sample.
    for (const std::string& path : bank.drumPaths()) {
        const std::vector<uint8_t> line = bytesOf(path + "\r\n");
        file.insert(file.end(), line.begin(), line.end());
    }
    // The file ends with the end sector, so the smallest acceptable size is the tables plus 1024
    // bytes: 3322368.
    const bank::Sector end = bank::EndSector();
    append(file, end.data(), end.size());
    return file;
}

TEST(DrumInfoFile, LayoutByteForByteAndRoundTrip) {
    auto source = drumBank();
    test::ScopedTempDir dir;
    test::TestUi ui;
    ASSERT_TRUE(SaveDrumInfo(*source, dir.file("d.dif"), ui));
    EXPECT_TRUE(ui.messages().empty());
    // Compared with EXPECT_TRUE rather than EXPECT_EQ so that a mismatch does not print two
    // multi-megabyte vectors.
    EXPECT_TRUE(test::ReadBytes(dir.file("d.dif")) == expectedDrumInfo(*source));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"d.dif"});

    auto target = clearedBank();
    // Puts a sound name and a drum path on the target, so the check below shows that the first is
    // kept and the second replaced.
    target->soundAt(1).setName("Kept");
    target->drumPath(5) = "/replaced.wav";
    auto expected = std::make_unique<Bank>();
    expected->copyFrom(*source);
    // Expected is the source's drum data and paths, with every image byte before the drum tables
    // taken from the target.
    std::memcpy(expected->image(), target->image(), bank::kDrumTablesOffset);  // all but drums
    Edit e(*target);
    ASSERT_TRUE(LoadDrumInfo(e, dir.file("d.dif"), ui));
    expectSameBank(*target, *expected);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(ui.progressOpen());
}

// ---------------------------------------------------------------------------------------------
// Damaged files: a message naming the file, the bank exactly as it was

struct DamagedFile {
    // Case label, also used as the damaged file's name in the suite folder.
    const char* name;
    enum Kind { Kpp, Ksp, Dif } kind;
    // Changes the good file.
    void (*damage)(std::vector<uint8_t>& file);
    // Must appear inside the error box text, along with the file path.
    const char* problem;  // part of the message
};

// Offset of the first path line: the tables followed by the 512-byte marker sector.
size_t drumTextAt() {
    return bank::kDrumTablesSize + 512;
}

// Each case damages a copy of a good file. The text each case names is what the loader must
// report, for example a wrong size, a bad marker, a missing end sector or a wrong line count.
const DamagedFile kDamagedFiles[] = {
    {"KppEmpty", DamagedFile::Kpp, [](auto& f) { f.clear(); },
     "has 0 bytes; a program parameter file has 832"},
    {"KppTruncated", DamagedFile::Kpp, [](auto& f) { f.pop_back(); }, "has 831 bytes"},
    {"KppExtended", DamagedFile::Kpp, [](auto& f) { f.push_back(0); }, "has 833 bytes"},
    {"KppZoneBeyondTheBank", DamagedFile::Kpp,
     [](auto& f) { f[64 + 12 * 3 + 1] ^= 0xC0; },  // zone 4's number gains 4096 + 8192
     "Zone Velo 4 refers to multisample 12288, outside MS0001..MS9999"},
    {"KspTruncated", DamagedFile::Ksp, [](auto& f) { f.resize(2047); },
     "has 2047 bytes; a system parameter file has 2048"},
    {"KspExtended", DamagedFile::Ksp, [](auto& f) { f.push_back('\n'); }, "has 2049 bytes"},
    {"DifCutInTheTables", DamagedFile::Dif, [](auto& f) { f.resize(1000000); },
     "has 1000000 bytes; a drum info file has at least 3322368"},
    {"DifWithoutEndSector", DamagedFile::Dif, [](auto& f) { f.resize(f.size() - 512); },
     "does not end with the end sector"},
    {"DifEndSectorCut", DamagedFile::Dif, [](auto& f) { f.pop_back(); },
     "does not end with the end sector"},
    {"DifExtended", DamagedFile::Dif, [](auto& f) { f.push_back(0); },
     "does not end with the end sector"},
    {"DifLastLineMissing", DamagedFile::Dif,
     [](auto& f) {
         const std::string tail = "/drums/last one.wav\r\n";
         // The last path line sits just before the 512-byte end sector, so it is cut from there
         // and the end sector stays intact.
         const size_t at = f.size() - 512 - tail.size();
         f.erase(f.begin() + static_cast<long>(at),
                 f.begin() + static_cast<long>(at + tail.size()));
     },
     "path list has 32767 lines instead of 32768"},
    {"DifLineAdded", DamagedFile::Dif,
     [](auto& f) {
         const std::vector<uint8_t> line = bytesOf("- - -\r\n");
         // Inserted just before the end sector, so only the line count changes.
         f.insert(f.end() - 512, line.begin(), line.end());
     },
     "path list has 32769 lines instead of 32768"},
    {"DifLineEndDoubled", DamagedFile::Dif, [](auto& f) { f[drumTextAt() + 5] ^= '\r' ^ '\n'; },
     "path list has 32769 lines instead of 32768"},  // the CR of line 1 became a second LF
    {"DifMarkerFlipped", DamagedFile::Dif, [](auto& f) { f[bank::kDrumTablesSize + 200] ^= 1; },
     "names marker sector"},
    {"DifEndSectorFlipped", DamagedFile::Dif, [](auto& f) { f[f.size() - 1] ^= 1; },
     "does not end with the end sector"},
};

// The good files are written once; the target bank is shared, since every case must leave it
// as it was (a case that changes it rolls its edit back for the next).
class DamagedSideFile : public ::testing::TestWithParam<DamagedFile> {
protected:
    // The source has both drum data and a filled sound 5, so one bank yields all three good files.
    static void SetUpTestSuite() {
        s_dir = new test::ScopedTempDir;
        auto source = drumBank();
        fillSound(*source);
        test::TestUi ui;
        ASSERT_TRUE(SaveSoundParameters(*source, 5, goodFile(DamagedFile::Kpp), ui));
        ASSERT_TRUE(SaveSystemParameters(*source, goodFile(DamagedFile::Ksp), ui));
        ASSERT_TRUE(SaveDrumInfo(*source, goodFile(DamagedFile::Dif), ui));
        // The target gets matching-test names and its own drum path 3, so any load that got
        // through would change names, paths or tables visibly.
        s_target = matchingTarget().release();
        s_target->drumPath(3) = "/target/own.wav";
        s_before = new Bank;
        // Snapshot that every case compares the shared target against.
        s_before->copyFrom(*s_target);
    }
    // Frees the suite's objects, which are held by raw static pointers.
    static void TearDownTestSuite() {
        delete s_before;
        delete s_target;
        delete s_dir;
    }
    static std::string goodFile(DamagedFile::Kind kind) {
        return s_dir->file(kind == DamagedFile::Kpp   ? "good.kpp"
                           : kind == DamagedFile::Ksp ? "good.ksp"
                                                      : "good.dif");
    }

    static inline test::ScopedTempDir* s_dir = nullptr;
    static inline Bank* s_target = nullptr;
    static inline Bank* s_before = nullptr;
};

// Reads the good file for the case's kind, damages it in memory, writes it under the case name,
// then loads it into the shared target.
TEST_P(DamagedSideFile, IsRefusedWithAMessageAndTheBankUnchanged) {
    const DamagedFile& c = GetParam();
    const std::string path = s_dir->file(c.name);
    std::vector<uint8_t> file = test::ReadBytes(goodFile(c.kind));
    c.damage(file);
    test::WriteBytes(path, file);

    test::TestUi ui;
    Edit e(*s_target);
    const bool loaded = c.kind == DamagedFile::Kpp   ? LoadSoundParameters(e, 5, path, ui)
                        : c.kind == DamagedFile::Ksp ? LoadSystemParameters(e, path, ui)
                                                     : LoadDrumInfo(e, path, ui);
    EXPECT_FALSE(loaded);
    // The refusal must come before any write through the Edit, not be undone after one.
    EXPECT_FALSE(e.touchedAnything());
    expectSameBank(*s_target, *s_before);
    // Rolling back keeps the shared target intact for the next case, even when an expectation
    // above failed.
    e.rollBack();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].title, "Error");
    // The refusal is a plain Error box and not a question, so it needs no queued answer.
    EXPECT_FALSE(ui.boxes()[0].isQuestion);
    EXPECT_NE(ui.boxes()[0].text.find(path), std::string::npos) << ui.boxes()[0].text;
    EXPECT_NE(ui.boxes()[0].text.find(c.problem), std::string::npos) << ui.boxes()[0].text;
    EXPECT_NE(ui.boxes()[0].text.find("Nothing was changed."), std::string::npos);
    EXPECT_FALSE(ui.progressOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSideFile, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Two loaders get a path that does not exist. The drum loader gets the folder itself, a path that
// exists but cannot be opened as a file.
TEST(SideFiles, AFileThatCannotBeOpenedIsToldAndChangesNothing) {
    auto target = clearedBank();
    test::ScopedTempDir dir;
    const std::string missing = dir.file("missing.kpp");
    for (int kind = 0; kind < 3; ++kind) {
        test::TestUi ui;
        Edit e(*target);
        const bool loaded = kind == 0   ? LoadSoundParameters(e, 0, missing, ui)
                            : kind == 1 ? LoadSystemParameters(e, missing, ui)
                                        : LoadDrumInfo(e, dir.path(), ui);  // a folder
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(e.touchedAnything());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_NE(ui.messages()[0].find("cannot be opened"), std::string::npos) << ui.messages()[0];
    }
}

// The target's parent folders do not exist. All four savers, the name list included, must refuse
// with one message that starts with the same prefix and names the path.
TEST(SideFiles, ASaveThatCannotBeWrittenIsToldAndLeavesNothingBehind) {
    auto bank = clearedBank();
    test::ScopedTempDir dir;
    const std::string inMissingFolder = dir.file("no/such/folder/x");
    for (int kind = 0; kind < 4; ++kind) {
        test::TestUi ui;
        const bool saved = kind == 0   ? SaveSoundParameters(*bank, 0, inMissingFolder, ui)
                           : kind == 1 ? SaveSystemParameters(*bank, inMissingFolder, ui)
                           : kind == 2 ? SaveDrumInfo(*bank, inMissingFolder, ui)
                                       : ExportNameList(*bank, inMissingFolder, ui);
        EXPECT_FALSE(saved);
        ASSERT_EQ(ui.messages().size(), 1u);
        // rfind with position 0 matches only at the very start, so this checks for a prefix.
        EXPECT_EQ(ui.messages()[0].rfind("Error|Cannot write the ", 0), 0u) << ui.messages()[0];
        EXPECT_NE(ui.messages()[0].find(inMissingFolder), std::string::npos);
        EXPECT_FALSE(ui.progressOpen());
    }
    // No partial file and no created folder may remain after a failed save.
    EXPECT_TRUE(dir.entries().empty());
}

// A 5000-byte file is replaced by the 2048-byte record. Writing in place would leave the old tail,
// and the folder must hold no extra file afterwards.
TEST(SideFiles, ASaveReplacesAnExistingFileWhole) {
    auto bank = clearedBank();
    test::ScopedTempDir dir;
    test::WriteBytes(dir.file("g.ksp"), std::vector<uint8_t>(5000, 0xEE));
    test::TestUi ui;
    ASSERT_TRUE(SaveSystemParameters(*bank, dir.file("g.ksp"), ui));
    EXPECT_EQ(test::ReadBytes(dir.file("g.ksp")),
              std::vector<uint8_t>(bank->globals().bytes, bank->globals().bytes + 2048));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"g.ksp"});
}

// 12000 is above MS9999, so the save is refused. Zones are numbered from 1 in messages, so zone
// index 6 is reported as "Zone Velo 7".
TEST(SideFiles, ASoundReferringBeyondTheMultisamplesIsNotSaved) {
    auto bank = clearedBank();
    bank->soundAt(2).zone(6).setMultisample(12000);
    test::ScopedTempDir dir;
    test::TestUi ui;
    EXPECT_FALSE(SaveSoundParameters(*bank, 2, dir.file("s.kpp"), ui));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("Zone Velo 7 refers to multisample 12000"), std::string::npos);
    EXPECT_TRUE(dir.entries().empty());
}

// ---------------------------------------------------------------------------------------------
// Name list

TEST(NameList, EveryLineOfAFilledBank) {
    // Names with different padding and lengths. Preset 999 is longer than 24 characters and is
    // cut. Multisample 0 is set to show it is never listed.
    auto bank = clearedBank();
    bank->presetAt(0).setName("First preset");                          // zero-padded
    bank->presetAt(999).setName("Exactly twenty-four char+ and more");  // cut at 24
    kb::bytes::putPaddedText(bank->presetAt(1000).bytes, 32, "Blank padded", ' ');
    bank->presetAt(9999).setName("Last");
    bank->soundAt(7).setName("Sixteen chars!!!");
    bank->soundAt(9999).setName("Last sound");
    bank->multisampleAt(1).setName("Piano C");
    kb::bytes::putPaddedText(bank->multisampleAt(9999).bytes, 16, "Last MS", ' ');
    bank->multisampleAt(0).setName("Never listed");

    test::ScopedTempDir dir;
    test::TestUi ui;
    ASSERT_TRUE(ExportNameList(*bank, dir.file("n.txt"), ui));
    EXPECT_TRUE(ui.messages().empty());
    const std::vector<uint8_t> bytes = test::ReadBytes(dir.file("n.txt"));
    const std::string text(bytes.begin(), bytes.end());

    // Every line ends in CR LF, the last one included.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "unterminated last line";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // The first LF in the text must be the LF of the first CR LF.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // Three sections, each with a title line and a rule line. There are 10000 presets and 10000
    // sounds, each section followed by two empty lines, and 9999 multisamples numbered from 1:
    // 30019 lines in all.
    ASSERT_EQ(lines.size(), 2 + 10000 + 2 + 2 + 10000 + 2 + 2 + 9999u);

    const std::string hyphens(38, '-');
    // A cleared preset name shown at 24 characters: the 5-character marker plus 19 spaces.
    const std::string blankName =
        "- - -" + std::string(19, ' ');  // first 24 of an initialised preset name
    const std::string blankSound = "- - -" + std::string(11, ' ');
    size_t i = 0;
    EXPECT_EQ(lines[i++], "PRESET Names:");
    EXPECT_EQ(lines[i++], hyphens);
    for (size_t p = 0; p < 10000; ++p, ++i) {
        char number[8];
        // Numbers have at least three digits, so 7 gives "007. " and 9999 gives "9999. ". Eight
        // bytes hold the longest of these plus its terminator.
        std::snprintf(number, sizeof number, "%03zu. ", p);
        std::string name = blankName;
        if (p == 0)
            name = "First preset";
        if (p == 999)
            name = "Exactly twenty-four char";
        // A blank-padded name keeps its spaces up to 24 characters: 12 letters and 12 spaces.
        if (p == 1000)
            name = "Blank padded" + std::string(12, ' ');
        if (p == 9999)
            name = "Last";
        ASSERT_EQ(lines[i], number + name) << "preset " << p;
    }
    EXPECT_EQ(lines[i++], "");
    EXPECT_EQ(lines[i++], "");
    EXPECT_EQ(lines[i++], "SOUND Names:");
    EXPECT_EQ(lines[i++], hyphens);
    for (size_t s = 0; s < 10000; ++s, ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%03zu. ", s);
        std::string name = blankSound;
        if (s == 7)
            name = "Sixteen chars!!!";
        if (s == 9999)
            name = "Last sound";
        ASSERT_EQ(lines[i], number + name) << "sound " << s;
    }
    EXPECT_EQ(lines[i++], "");
    EXPECT_EQ(lines[i++], "");
    EXPECT_EQ(lines[i++], "Multisamples:");
    EXPECT_EQ(lines[i++], hyphens);
    for (size_t m = 1; m < 10000; ++m, ++i) {
        char number[12];
        // Multisample numbers always have four digits, so 1 gives "MS0001. ".
        std::snprintf(number, sizeof number, "MS%04zu. ", m);
        std::string name = blankSound;
        if (m == 1)
            name = "Piano C";
        // The stored blank padding is kept up to 16 characters: 7 letters and 9 spaces.
        if (m == 9999)
            name = "Last MS" + std::string(9, ' ');
        ASSERT_EQ(lines[i], number + name) << "multisample " << m;
    }
    // The index must land exactly on the end, so no line follows the last multisample.
    EXPECT_EQ(i, lines.size());
}

}  // namespace
}  // namespace kb::maintenance
