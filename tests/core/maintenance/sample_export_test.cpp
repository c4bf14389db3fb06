// Sample export, multisample name files and the library common path. The exports run on one
// bank built (once, split into small volumes so that samples cross a volume boundary) by the
// project's own writer from generated WAV files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/bytes.h"
#include "files/bank_file.h"
#include "files/split_file.h"
#include "maintenance/sample_export.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::maintenance {
namespace {

namespace fs = std::filesystem;
using bank::Bank;
using test::ReadBytes;
using test::ScopedTempDir;

// Tests the sample export commands against one shared bank. SetUpTestSuite writes WAV files into a
// library folder, points multisample slots and drum entries at them, builds the bank file in small
// volumes and keeps the bank, folder and path in static members for every test. Each test exports
// into its own temporary folder and compares the written files with the bank's sectors, read back
// through MySplitFileReader in BankBytes. PathOverride swaps the shared paths for a test and
// restores them in its destructor, so tests must leave no other change in s_bank. The last test
// checks the order of RunExportCommand's checks through a FolderChooser that records each folder
// prompt.
constexpr uint64_t kFixedPart = 296089600;
// Every volume but the last ends one sector into the sample data.
constexpr uint64_t kSmallVolume = kFixedPart + 512;
constexpr const char* kSixteenCharName = "ABCDEFGHIJKLMNOP";
constexpr size_t kPianoMs = 1;    // slots 100..113 only
constexpr size_t kPadMs = 2;      // slot 0: stereo, 1,400 audio bytes (3 sectors)
constexpr size_t kStringsMs = 3;  // 16-character name
constexpr size_t kEmptyMs = 4;
constexpr size_t kKickDrum = 5;  // 2,500 audio bytes (5 sectors); count word's upper bits set
constexpr size_t kSnareDrum = 6;
// A line of 57 asterisks that divides the error reports.
const std::string kStars(57, '*');

std::unique_ptr<Bank> NewClearedBank() {
    auto bank = std::make_unique<Bank>();
    bank::ClearBank(*bank);
    return bank;
}

// Files below `root`, relative and sorted ("a/b.wav").
std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> out;
    // A missing root gives an empty list instead of an error from the iterator.
    if (!fs::exists(root))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file())
            out.push_back(fs::relative(e.path(), root).string());
    }
    // Sorting makes the comparisons independent of directory order.
    std::sort(out.begin(), out.end());
    return out;
}

class SampleExport : public ::testing::Test {
protected:
    // This runs once for the whole suite, and the raw pointers it creates are deleted in
    // TearDownTestSuite.
    static void SetUpTestSuite() {
        s_dir = new ScopedTempDir;
        s_bank = NewClearedBank().release();
        Bank& b = *s_bank;
        const std::string lib = s_dir->file("lib");
        for (const char* folder : {"Piano", "Pad", "Strings", "Drums/Kick", "Drums/Snare"})
            fs::create_directories(lib + "/" + folder);
        auto wav = [&](const std::string& rel, uint16_t channels, size_t bytes, uint32_t seed) {
            const std::string path = lib + "/" + rel;
            test::WavBuilder().channels(channels).dataBytes(bytes, seed).writeTo(path);
            return path;
        };
        b.multisampleAt(kPianoMs).setName("Piano");
        // Piano slots 100 to 113: odd slots are stereo and the sizes are 700 + 37k, so slot 101
        // has 4437 bytes.
        for (size_t k = 100; k < bank::kSlotsPerMultisample; ++k)
            b.multisamplePath(kPianoMs, k) = wav("Piano/s" + std::to_string(k) + ".wav",
                                                 k % 2 ? 2 : 1, 700 + 37 * k, uint32_t(k));
        b.multisampleAt(kPadMs).setName("Pad");
        b.multisamplePath(kPadMs, 0) = wav("Pad/st3.wav", 2, 1400, 7);
        b.multisampleAt(kStringsMs).setName(kSixteenCharName);
        b.multisamplePath(kStringsMs, 5) = wav("Strings/x.wav", 1, 3000, 8);
        b.drumPath(kKickDrum) = wav("Drums/Kick/K1.wav", 1, 2500, 9);
        b.drumPath(kSnareDrum) = wav("Drums/Snare/S1.wav", 2, 900, 10);

        s_bankPath = s_dir->file("bank.kbb");
        test::TestUi ui;
        // kSmallVolume forces a second volume, and the next line checks that volume 1 exists.
        ASSERT_TRUE(bank::BuildBankFile(b, s_bankPath, ui, kSmallVolume));
        ASSERT_TRUE(fs::exists(bank::VolumeName(s_bankPath, 1)));
        // Bits 12-15 of the drum count word are not part of the count.
        auto& kick = b.drumSampleAt(kKickDrum);
        ASSERT_EQ(kick.lengthSectors(), 5);
        bytes::storeU16(kick.bytes + bank::DrumSampleRecord::kLengthOffset, 0xF005);
    }
    static void TearDownTestSuite() {
        delete s_bank;
        delete s_dir;
    }

    void SetUp() override {
        out = work.file("out");
        fs::create_directories(out);
    }

    // Bytes of the bank file (all volumes as one stream).
    static std::vector<uint8_t> BankBytes(uint64_t sector, uint64_t sectors) {
        test::TestUi ui;
        bank::MySplitFileReader reader(ui);
        EXPECT_TRUE(reader.Open(s_bankPath, true));
        std::vector<uint8_t> data(sectors * 512);
        EXPECT_TRUE(reader.GoToPosition(sector * 512));
        EXPECT_EQ(reader.Read(data.data(), data.size()), data.size());
        return data;
    }

    // Checks that `file` is the canonical header followed by the sample's sectors.
    static void ExpectExported(const std::string& file, uint32_t locationWord, uint32_t sectors) {
        const std::vector<uint8_t> bytes = ReadBytes(file);
        // The file is a 44-byte header plus whole sectors, because the sector padding is exported
        // along with the audio.
        ASSERT_EQ(bytes.size(), 44 + sectors * 512u) << file;
        const bool stereo = bank::location::isStereo(locationWord);
        // The channel count at byte 22 follows the stereo flag of the location word.
        EXPECT_EQ(bytes::loadU16(bytes.data() + 22), stereo ? 2 : 1) << file;
        const std::vector<uint8_t> data(bytes.begin() + 44, bytes.end());
        EXPECT_TRUE(data == BankBytes(bank::location::sector(locationWord), sectors)) << file;
    }
    static void ExpectSlotExported(const std::string& file, size_t m, size_t k) {
        const auto& slot = s_bank->multisampleAt(m).slot(k);
        ExpectExported(file, slot.locationWord(), slot.lengthSectors());
    }

    // Gives the shared bank only the given multisample (slot 0) and drum paths for one test,
    // and puts the built ones back afterwards.
    class PathOverride {
    public:
        PathOverride(const std::vector<std::pair<size_t, std::string>>& msSlot0,
                     const std::vector<std::pair<size_t, std::string>>& drums = {}) {
            // Every used multisample and drum path is blanked first, with the old values saved,
            // and then the requested paths are set, so only those paths take part.
            auto all = s_bank->allMultisamplePaths();
            for (size_t i = 0; i < all.size(); ++i) {
                if (!bank::isEmptyPath(all[i]))
                    set(all[i], std::string(bank::kEmptyPathMarker));
            }
            for (std::string& p : s_bank->drumPaths()) {
                if (!bank::isEmptyPath(p))
                    set(p, std::string(bank::kEmptyPathMarker));
            }
            for (const auto& [m, path] : msSlot0) set(s_bank->multisamplePath(m, 0), path);
            for (const auto& [d, path] : drums) set(s_bank->drumPath(d), path);
        }
        ~PathOverride() {
            // Restoring in reverse means an entry set twice ends with its first saved value, the
            // built path.
            for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) *it->first = it->second;
        }
        // This is public, so a test can change more entries through the same override and still
        // have them restored.
        void set(std::string& entry, std::string value) {
            m_saved.emplace_back(&entry, entry);
            entry = std::move(value);
        }

    private:
        std::vector<std::pair<std::string*, std::string>> m_saved;
    };

    void ExpectNoTemporaries() const {
        // The test expects no file name containing ".tmp-" under the test folder, even after
        // failed writes.
        for (const auto& e : fs::recursive_directory_iterator(work.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }

    static ScopedTempDir* s_dir;
    static Bank* s_bank;
    static std::string s_bankPath;
    // Each test gets its own folder, and SetUp creates a fresh, empty "out" inside it.
    ScopedTempDir work;
    std::string out;
};

ScopedTempDir* SampleExport::s_dir = nullptr;
Bank* SampleExport::s_bank = nullptr;
std::string SampleExport::s_bankPath;

// ---------------------------------------------------------------------------------------------

TEST_F(SampleExport, LibraryCommonPathIsTheCharacterPrefixOfAllMultisamplePaths) {
    struct Case {
        std::vector<std::string> paths;  // into consecutive multisamples, slot 0
        std::string expected;
    };
    // The prefix is taken by characters, not folders: "Piano" and "Pad" share "P". A single path
    // is its own prefix, and no paths give "".
    const std::vector<Case> cases = {
        {{R"(D:\Lib\Piano\C4.wav)", R"(D:\Lib\Pad\C4.wav)"}, R"(D:\Lib\P)"},
        {{R"(D:\Lib\Piano\C4.wav)"}, R"(D:\Lib\Piano\C4.wav)"},
        {{}, ""},
        {{"/lib/a.wav", "/lib/a.wav2"}, "/lib/a.wav"},
        {{"/lib/a.wav2", "/lib/a.wav"}, "/lib/a.wav"},
        {{"/lib/x/1.wav", "/lib/x/2.wav", "/other/3.wav"}, "/"},
        {{"/lib/A.wav", "/lib/a.wav"}, "/lib/"},  // case-sensitive
        {{"C:/a.wav", "D:/a.wav"}, ""},
    };
    // Drum paths do not take part.
    PathOverride paths({}, {{3, "Q:/drums/k.wav"}});
    // Case paths go into slot 0 of multisamples 1, 998, 1995 and so on, and are blanked again
    // after each case; the override restores the built paths at the end.
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.paths.size(); ++i)
            paths.set(s_bank->multisamplePath(1 + i * 997, 0), c.paths[i]);
        EXPECT_EQ(ComputeLibraryCommonPath(*s_bank), c.expected)
            << ::testing::PrintToString(c.paths);
        for (size_t i = 0; i < c.paths.size(); ++i)
            s_bank->multisamplePath(1 + i * 997, 0) = bank::kEmptyPathMarker;
    }
}

TEST_F(SampleExport, MultisampleHasSamplesLooksAtEverySlot) {
    // This is true even though slots 0 to 99 are empty.
    EXPECT_TRUE(MultisampleHasSamples(*s_bank, kPianoMs));  // slots 100..113 only
    EXPECT_FALSE(MultisampleHasSamples(*s_bank, kEmptyMs));
}

TEST_F(SampleExport, StereoThreeSectorSampleGivesTheCanonicalHeader) {
    test::TestUi ui;
    const ExportResult r = ExportSelectedMultisample(*s_bank, s_bankPath, kPadMs, out, ui);
    EXPECT_EQ(r.written, 1u);
    const std::vector<uint8_t> file = ReadBytes(out + "/st3.wav");
    // 44 + 3 × 512 = 1580 bytes, so the RIFF size is 1580 - 8 = 1572 and the data size is 1536.
    ASSERT_EQ(file.size(), 1580u);
    using bytes::loadU16;
    using bytes::loadU32;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16),
              std::string("RIFF\x24\x06\0\0WAVEfmt ", 16));
    EXPECT_EQ(loadU32(&file[4]), 1572u);
    EXPECT_EQ(loadU32(&file[16]), 16u);
    EXPECT_EQ(loadU16(&file[20]), 1);
    EXPECT_EQ(loadU16(&file[22]), 2);
    EXPECT_EQ(loadU32(&file[24]), 48000u);
    // 48000 Hz × 2 channels × 2 bytes gives 192000 bytes per second, with a block align of 4.
    EXPECT_EQ(loadU32(&file[28]), 192000u);
    EXPECT_EQ(loadU16(&file[32]), 4);
    EXPECT_EQ(loadU16(&file[34]), 16);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(loadU32(&file[40]), 1536u);
    // The audio, then the writer's padding up to the sector end, exactly as the bank holds them.
    const std::vector<uint8_t> audio = test::PatternBytes(1400, 7);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), file.begin() + 44));
    ExpectSlotExported(out + "/st3.wav", kPadMs, 0);
}

TEST_F(SampleExport, SelectedMultisampleIsFlatWithItsNameFileAndReport) {
    test::TestUi ui;
    const ExportResult r = ExportSelectedMultisample(*s_bank, s_bankPath, kPianoMs, out + "/", ui);
    EXPECT_EQ(r.written, 14u);
    EXPECT_EQ(r.errors, 0u);
    std::vector<std::string> expectedFiles;
    // The report lists a status line, the count, a blank line, one line per file, another blank
    // line and then the name file.
    std::vector<std::string> expectedLines = {"Export OK!", "Exported files count: 14", ""};
    for (size_t k = 100; k < 114; ++k) {
        const std::string name = "s" + std::to_string(k) + ".wav";
        expectedFiles.push_back(name);
        expectedLines.push_back(out + "/" + name);
        ExpectSlotExported(out + "/" + name, kPianoMs, k);
    }
    expectedFiles.push_back("Piano.msn");
    std::sort(expectedFiles.begin(), expectedFiles.end());
    expectedLines.insert(expectedLines.end(), {"", "Exported MULTISAMPLE NAME: Piano.msn"});
    EXPECT_EQ(FilesBelow(out), expectedFiles);
    // The name file is empty; only its name carries the multisample name.
    EXPECT_EQ(fs::file_size(out + "/Piano.msn"), 0u);
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Exported sample names");
    EXPECT_EQ(ui.reports()[0].lines, expectedLines);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ui.progressTexts().front(), "Export Multisample...");
    // The last progress step is the last used slot out of 128: 113 × 100 / 128 = 88.
    EXPECT_EQ(ui.lastPercent(), 113 * 100 / 128);
    EXPECT_FALSE(ui.progressOpen());
    ExpectNoTemporaries();
}

TEST_F(SampleExport, NameFileOfASixteenCharacterName) {
    test::TestUi ui;
    ExportSelectedMultisample(*s_bank, s_bankPath, kStringsMs, out, ui);
    EXPECT_EQ(FilesBelow(out),
              (std::vector<std::string>{std::string(kSixteenCharName) + ".msn", "x.wav"}));
}

TEST_F(SampleExport, FullExportMirrorsTheLibraryBelowTheExportFolder) {
    test::TestUi ui;
    const ExportResult r = ExportAllLibrarySamples(*s_bank, s_bankPath, out, ui);
    // 16 files = 14 piano samples + the pad + the strings; drums are not part of this export.
    EXPECT_EQ(r.total, 16u);
    EXPECT_EQ(r.written, 16u);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{
                  "Info|Export Complete Sucessfully!\n\nNo Error Found!\n\nAll is OK!"});
    EXPECT_TRUE(ui.reports().empty());
    std::vector<std::string> expected = {"Pad/Pad.msn", "Pad/st3.wav", "Piano/Piano.msn",
                                         "Strings/" + std::string(kSixteenCharName) + ".msn",
                                         "Strings/x.wav"};
    for (size_t k = 100; k < 114; ++k) expected.push_back("Piano/s" + std::to_string(k) + ".wav");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(out), expected);
    for (size_t k = 100; k < 114; ++k)
        ExpectSlotExported(out + "/Piano/s" + std::to_string(k) + ".wav", kPianoMs, k);
    ExpectSlotExported(out + "/Pad/st3.wav", kPadMs, 0);
    EXPECT_EQ(ui.progressTexts().front(), "Export All Library Samples...");
    EXPECT_EQ(ui.lastPercent(), 100);
    ExpectNoTemporaries();
}

TEST_F(SampleExport, WindowsPathsAreTakenApartOnBackslashesAndTheRootIsNotDoubled) {
    // A bank made on Windows: every path below D:\Lib\, the export folder given with a "/".
    PathOverride paths(
        {{kPianoMs, R"(D:\Lib\Piano\C4.wav)"}, {kPadMs, R"(D:\Lib\Strings\Soft\C4.wav)"}});
    // Both paths share "D:\Lib\", so the parts below it are split on backslashes into the folders
    // Piano and Strings/Soft.
    ASSERT_EQ(ComputeLibraryCommonPath(*s_bank), R"(D:\Lib\)");
    test::TestUi ui;
    const ExportResult r = ExportAllLibrarySamples(*s_bank, s_bankPath, out + "/", ui);
    EXPECT_EQ(r.errors, 0u);
    // The pad's name file lands beside its first sample in Strings/Soft.
    EXPECT_EQ(FilesBelow(out),
              (std::vector<std::string>{"Piano/C4.wav", "Piano/Piano.msn", "Strings/Soft/C4.wav",
                                        "Strings/Soft/Pad.msn"}));
    const auto& slot = s_bank->multisampleAt(kPianoMs).slot(0);
    ExpectExported(out + "/Piano/C4.wav", slot.locationWord(), slot.lengthSectors());
}

TEST_F(SampleExport, TargetsOutsideTheExportFolderAreNotWritten) {
    // "..\.." climbs out of the root; a path on another drive is not covered by the common path.
    auto paths = std::make_unique<PathOverride>(std::vector<std::pair<size_t, std::string>>{
        {kPianoMs, R"(D:\Lib\Piano\C4.wav)"}, {kPadMs, R"(D:\Lib\..\..\..\escape.wav)"}});
    ASSERT_EQ(ComputeLibraryCommonPath(*s_bank), R"(D:\Lib\)");
    test::TestUi ui;
    const ExportResult r = ExportAllLibrarySamples(*s_bank, s_bankPath, out, ui);
    // Only the piano file is written, and the escaping path counts as an error instead.
    EXPECT_EQ(r.written, 1u);
    EXPECT_FALSE(fs::exists(fs::path(out + "/../../../escape.wav").lexically_normal()));
    EXPECT_EQ(FilesBelow(work.path()),
              (std::vector<std::string>{"out/Piano/C4.wav", "out/Piano/Piano.msn"}));
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Multisample Exported Error Report");
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{
                  "E R R O R    R E P O R T", kStars,
                  "ERROR: 1  Problem when try to write WAV file: " + out + "/../../../escape.wav",
                  kStars, "", "WAV files for export: 2", "Really Exported WAV files: 1",
                  "Total Error Count: 1"}));

    // The flat exports take only the file name part, so ".." can only be the whole name.
    paths.reset();
    // A file name that is just ".." makes each flat export count one error and write nothing.
    PathOverride flat({{kPadMs, R"(D:\Lib\..)"}}, {{kKickDrum, "/x/.."}});
    test::TestUi flatUi;
    EXPECT_EQ(ExportSelectedMultisample(*s_bank, s_bankPath, kPadMs, out + "/sub", flatUi).errors,
              1u);
    EXPECT_EQ(
        ExportDrumSamples(*s_bank, s_bankPath, kKickDrum, kKickDrum, out + "/sub", flatUi).errors,
        1u);
    // Only the two files from the first export remain.
    EXPECT_EQ(FilesBelow(work.path()).size(), 2u);
}

TEST_F(SampleExport, DrumSamplesUseTheTwelveBitCount) {
    test::TestUi ui;
    // The range 0 to 100 covers the kick (5) and the snare (6).
    const ExportResult r = ExportDrumSamples(*s_bank, s_bankPath, 0, 100, out, ui);
    EXPECT_EQ(r.written, 2u);
    const auto& kick = s_bank->drumSampleAt(kKickDrum);
    // The kick exports 5 sectors, its in-memory count 0xF005 reduced to its lower twelve bits.
    ExpectExported(out + "/K1.wav", kick.locationWord(), 5);
    const auto& snare = s_bank->drumSampleAt(kSnareDrum);
    ExpectExported(out + "/S1.wav", snare.locationWord(), snare.lengthSectors());
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{"Export OK!", "Exported Drum Samples WAV files count: 2",
                                        "", out + "/K1.wav", out + "/S1.wav"}));
    EXPECT_EQ(ui.progressTexts().front(), "Export Drum Samples...");
    // Progress is the last drum exported out of 32768, so 6 × 100 / 32768 rounds down to 0.
    EXPECT_EQ(ui.lastPercent(), int(kSnareDrum * 100 / 32768));
}

TEST_F(SampleExport, AllDrumSamplesMirrorTheirSourceFoldersWithTheDrive) {
    PathOverride paths({}, {{kKickDrum, R"(D:\Drums\Kick\K1.wav)"},
                            {kSnareDrum, s_dir->file("lib/Drums/Snare/S1.wav")}});
    test::TestUi ui;
    const ExportResult r = ExportAllLibraryDrumSamples(*s_bank, s_bankPath, out, ui);
    EXPECT_EQ(r.written, 2u);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{
                  "Info|Export Complete Sucessfully!\n\nNo Error Found!\n\nAll is OK!"});
    // An absolute POSIX path is appended directly after the export folder with its folders kept,
    // while the Windows drive "D:" becomes a folder named "D_".
    const std::string snare = out + s_dir->file("lib/Drums/Snare/S1.wav");
    ExpectExported(out + "/D_/Drums/Kick/K1.wav", s_bank->drumSampleAt(kKickDrum).locationWord(),
                   5);
    ExpectExported(snare, s_bank->drumSampleAt(kSnareDrum).locationWord(),
                   s_bank->drumSampleAt(kSnareDrum).lengthSectors());
    EXPECT_EQ(FilesBelow(out).size(), 2u);
    EXPECT_EQ(ui.progressTexts().front(), "Export All Library DRUM Samples...");
}

TEST_F(SampleExport, NoSampleAtAllIsNotADivisionByZero) {
    // With no arguments, every multisample and drum path is blanked.
    PathOverride paths({});
    test::TestUi ui;
    const ExportResult full = ExportAllLibrarySamples(*s_bank, s_bankPath, out, ui);
    // The percentage still reaches 100 when there are no samples at all.
    EXPECT_EQ(ui.lastPercent(), 100);
    const ExportResult drums = ExportAllLibraryDrumSamples(*s_bank, s_bankPath, out, ui);
    EXPECT_EQ(full.total + drums.total + full.written + drums.written, 0u);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>(
                  2, "Info|Export Complete Sucessfully!\n\nNo Error Found!\n\nAll is OK!"));
    EXPECT_TRUE(FilesBelow(out).empty());
}

TEST_F(SampleExport, FilesThatCannotBeWrittenAreReportedAndTheExportGoesOn) {
    // A folder where the file should go: the file cannot be renamed into place.
    fs::create_directories(out + "/s101.wav");
    test::TestUi ui;
    const ExportResult r = ExportSelectedMultisample(*s_bank, s_bankPath, kPianoMs, out, ui);
    // 13 of the 14 files are written, and one error is counted.
    EXPECT_EQ(r.written, 13u);
    EXPECT_EQ(r.errors, 1u);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{
                  "Error|ExtractSelectedMultisample Write Error!\nNot write 512 bytes!"});
    ASSERT_EQ(ui.reports().size(), 1u);
    const auto& lines = ui.reports()[0].lines;
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.begin() + 3),
        (std::vector<std::string>{"E R R O R    R E P O R T", "Exported files count: 13", ""}));
    // lines[3] is left unchecked, and lines[4] names the path that failed.
    EXPECT_EQ(lines[4], "ERROR: 1  Problem when try to write WAV file: " + out + "/s101.wav");
    EXPECT_EQ(lines.back(), "Total Error Count: 1");
    EXPECT_FALSE(ui.progressOpen());

    // A file where a folder should go (full export): an error line, not a silent skip.
    const std::string tree = work.file("tree");
    fs::create_directories(tree);
    // A one-byte file named Pad stands where the Pad folder should go, so the pad's sample fails
    // and 15 of the 16 files are written.
    test::WriteBytes(tree + "/Pad", {1});
    test::TestUi fullUi;
    const ExportResult full = ExportAllLibrarySamples(*s_bank, s_bankPath, tree, fullUi);
    EXPECT_EQ(full.written, 15u);
    ASSERT_EQ(fullUi.reports().size(), 1u);
    EXPECT_EQ(fullUi.reports()[0].lines[2],
              "ERROR: 1  Problem when try to write WAV file: " + tree + "/Pad/st3.wav");
    ExpectNoTemporaries();
}

TEST_F(SampleExport, AMissingOrTruncatedVolumeStopsEveryExportBeforeWriting) {
    const std::string volume = bank::VolumeName(s_bankPath, 1);
    const std::string aside = volume + ".aside";
    const uint64_t size = fs::file_size(volume);
    // The last sector is saved so that the truncated volume can be restored byte for byte.
    std::vector<char> tail(512);
    {
        std::ifstream in(volume, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(size - tail.size()));
        ASSERT_TRUE(in.read(tail.data(), static_cast<std::streamsize>(tail.size())));
    }
    // Volume 1 is first removed and then cut short by one sector. Each time, all four exports must
    // fail to open the bank, write nothing, and leave no report and no progress display open.
    for (const char* damage : {"missing", "truncated"}) {
        SCOPED_TRACE(damage);
        if (std::string(damage) == "missing") {
            fs::rename(volume, aside);
        } else {
            fs::resize_file(volume, size - 512);
        }
        test::TestUi ui;
        EXPECT_FALSE(ExportSelectedMultisample(*s_bank, s_bankPath, kPianoMs, out, ui).bankOpened);
        EXPECT_FALSE(ExportAllLibrarySamples(*s_bank, s_bankPath, out, ui).bankOpened);
        EXPECT_FALSE(ExportDrumSamples(*s_bank, s_bankPath, 0, 32767, out, ui).bankOpened);
        EXPECT_FALSE(ExportAllLibraryDrumSamples(*s_bank, s_bankPath, out, ui).bankOpened);
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>(4, "Error|Cannot open BANK file for reading!"));
        EXPECT_TRUE(ui.reports().empty());
        EXPECT_FALSE(ui.progressOpen());
        EXPECT_TRUE(FilesBelow(out).empty());
        if (std::string(damage) == "missing") {
            fs::rename(aside, volume);
        } else {
            std::ofstream(volume, std::ios::binary | std::ios::app).write(tail.data(), 512);
        }
        // The volume is back at its original size before the next case and before the following
        // tests.
        ASSERT_EQ(fs::file_size(volume), size);
    }
}

TEST_F(SampleExport, NameFilesGoBesideTheFirstSampleOfEveryUsedMultisample) {
    const std::string piano = work.file("a/Piano");
    const std::string pad = work.file("b/Pad");
    fs::create_directories(piano);
    fs::create_directories(pad);
    // The pad's slot 0 is in b/Pad and the strings sample is in a folder that does not exist. The
    // piano's first used slot, 50, is in a/Piano, so its slot 60 in b/Pad does not place a name
    // file.
    PathOverride paths({{kPadMs, pad + "/x.wav"}, {kStringsMs, work.file("missing/x.wav")}});
    paths.set(s_bank->multisamplePath(kPianoMs, 50), piano + "/first.wav");
    paths.set(s_bank->multisamplePath(kPianoMs, 60), pad + "/second.wav");
    test::TestUi ui;
    const ExportResult r = SaveMultisampleNameFiles(*s_bank, ui);
    EXPECT_EQ(r.written, 2u);
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Saved Multisamples Names");
    // The strings name file fails because its folder is missing, and the report gives the full
    // target path with the 16-character name.
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{
                  "Created files: 2", "", piano + "/Piano.msn", pad + "/Pad.msn",
                  "ERROR: 1  Problem when try to write MULTISAMPLE NAME msn file: " +
                      work.file("missing/") + kSixteenCharName + ".msn"}));
    EXPECT_EQ(FilesBelow(work.path()),
              (std::vector<std::string>{"a/Piano/Piano.msn", "b/Pad/Pad.msn"}));
}

// ---------------------------------------------------------------------------------------------
// The menu commands' preconditions.

struct FolderChooser {
    std::optional<std::string> folder;
    std::vector<std::string> asked;  // "caption|confirm"
    ChooseFolder fn() {
        // The returned function captures this, so the chooser must outlive every call. Each prompt
        // is recorded, and the stored folder is returned, or nullopt as a cancel.
        return [this](std::string_view caption, std::string_view confirm) {
            asked.push_back(std::string(caption) + "|" + std::string(confirm));
            return folder;
        };
    }
};

TEST_F(SampleExport, CommandsCheckTheirPreconditionsInOrder) {
    FolderChooser chooser{out, {}};
    {
        test::TestUi ui;
        // The .kbs path is refused first, before any folder prompt.
        const auto r = RunExportCommand(*s_bank, s_dir->file("bank.kbs"),
                                        {ExportKind::AllMultisamples}, chooser.fn(), ui);
        EXPECT_EQ(r.status, CommandStatus::Refused);
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"Error!|Not loaded VALID BANK FILE!"});
    }
    {
        test::TestUi ui;
        ExportRequest request{ExportKind::SelectedMultisample, kEmptyMs};
        EXPECT_EQ(RunExportCommand(*s_bank, s_bankPath, request, chooser.fn(), ui).status,
                  CommandStatus::Refused);
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{"Error!|Not possible to EXPORT EMPTY multisample!"});
    }
    {
        test::TestUi ui;
        // Answering no to the warning declines the drum export before the folder is asked for.
        ui.no();
        EXPECT_EQ(
            RunExportCommand(*s_bank, s_bankPath, {ExportKind::AllDrumSamples}, chooser.fn(), ui)
                .status,
            CommandStatus::Declined);
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].title, "WARNING!!!");
        EXPECT_EQ(ui.boxes()[0].text,
                  "This is massive and long time consumption operation!\nYou need large free disk "
                  "size for this operation!\n\nAre You Sure to contonue?");
    }
    // None of the refused or declined commands so far reached the folder prompt.
    EXPECT_TRUE(chooser.asked.empty());
    {
        // The extension is compared without regard to letter case; a missing file cannot be
        // measured.
        test::TestUi ui;
        ui.yes();
        const auto r = RunExportCommand(*s_bank, s_dir->file("gone.Kbb"),
                                        {ExportKind::AllMultisamples}, chooser.fn(), ui);
        EXPECT_EQ(r.status, CommandStatus::Failed);
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"Error!|Can not get loaded bank size!"});
    }
    FolderChooser cancelled;
    {
        test::TestUi ui;
        // With the chooser cancelled, the command is declined and no warning box is shown for a
        // drum range.
        ExportRequest request{ExportKind::DrumRange, 0, 0, 10};
        EXPECT_EQ(RunExportCommand(*s_bank, s_bankPath, request, cancelled.fn(), ui).status,
                  CommandStatus::Declined);
        EXPECT_TRUE(ui.boxes().empty());
    }
    {
        test::TestUi ui;
        ExportRequest request{ExportKind::SelectedMultisample, kPadMs};
        const auto r = RunExportCommand(*s_bank, s_bankPath, request, chooser.fn(), ui);
        EXPECT_EQ(r.status, CommandStatus::Ran);
        EXPECT_EQ(r.result.written, 1u);
    }
    // The gone.Kbb run asked for a folder before it failed on the bank size, so the folder prompt
    // comes before the size check.
    EXPECT_EQ(chooser.asked,
              (std::vector<std::string>{
                  "Sellect Common Path For Exported Library...|Start Library Export...",
                  "Sellect Path For Multisample WAV Files Export...|Start WAV FIles Export..."}));
    EXPECT_EQ(cancelled.asked,
              std::vector<std::string>{"Select Path For Drum Sample WAV Files Export...|Start Drum "
                                       "Sample WAV Files Export..."});
}

}  // namespace
}  // namespace kb::maintenance
