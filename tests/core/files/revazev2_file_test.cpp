// Revazev 2 reader: every version read back field for field, the version-1 questions, the
// volume and audio checks, and damaged files (truncated at every stage, single bytes flipped).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/revazev2_bank.h"
#include "files/revazev2_file.h"
#include "support/revazev2_builder.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::bank {
namespace {

namespace fs = std::filesystem;
using test::ScopedTempDir;

// The test UI records each message as "title|text", and these two strings are compared against
// that form.
constexpr std::string_view kAborted = "Info|Bank loading is aborted!";
constexpr std::string_view kLoaded = "Info|Bank loading OK!";

// A reset bank on the heap; every read in these tests starts from one.
std::unique_ptr<Revazev2Bank> FreshBank() {
    auto bank = std::make_unique<Revazev2Bank>();
    ResetRevazev2Bank(*bank);
    return bank;
}

// A reset bank, made once: what every failed read must leave.
const Revazev2Bank& Defaults() {
    // Built on the first call and shared by all tests. It is const, so no test can change the
    // reference state.
    static const std::unique_ptr<Revazev2Bank> fresh = FreshBank();
    return *fresh;
}

// Raw byte comparison of the whole record image.
bool SameImage(const Revazev2Bank& a, const Revazev2Bank& b) {
    return std::memcmp(a.image(), b.image(), Revazev2Bank::kImageSize) == 0;
}

// Compares paths pairwise over the range of `a`, so `b` must have at least as many paths.
bool SamePaths(const Revazev2Bank& a, const Revazev2Bank& b) {
    return std::equal(a.allPaths().begin(), a.allPaths().end(), b.allPaths().begin());
}

// A bank with patterned records and a few real samples, at the sectors the layout of
// `version` allows.
std::unique_ptr<Revazev2Bank> FilledBank(unsigned version) {
    // The fill seed depends on `version`, so each version's file holds different data. `first` is
    // the sector index of the data offset. The three samples take 3, 2 and 1 sectors back to back,
    // 6 sectors in all.
    auto bank = FreshBank();
    test::FillRevazev2Distinct(*bank, 40 + version);
    const uint32_t first = static_cast<uint32_t>(test::Revazev2TestDataOffset(version) / 512);
    test::PlaceRevazev2Sample(*bank, 1, 0, first, 3, false, "C:\\Lib\\Piano\\A0.wav");
    test::PlaceRevazev2Sample(*bank, 1, 60, first + 3, 2, true, "/lib/piano/C4.wav");
    test::PlaceRevazev2Sample(*bank, 9999, 127, first + 5, 1, false, "/lib/last.wav");
    // A path with no sample placed at its slot; the reader must still carry it.
    bank->path(42, 12) = "/lib/pathonly.wav";
    // A set flag bit beside a sector: carried by the reader.
    bank->multisampleAt(1).sample(60).setLocationWord(
        bank->multisampleAt(1).sample(60).locationWord() | 0x40000000u);
    // Ten 'p' bytes at info offset 256, in the part of the info that must come through the read
    // unchanged.
    std::memset(bank->fileInfo().bytes + 256, 'p', 10);
    return bank;
}

// What the reader must give for a file of `version` written from `source`.
std::unique_ptr<Revazev2Bank> ExpectedAfterRead(const Revazev2Bank& source, unsigned version,
                                                const test::Revazev2FileLayout& layout) {
    // Starts from the source's image and paths, then overwrites the info fields that the writer
    // fills from the layout. The names size is the span from the path text to the end marker, and
    // the audio size is the 6 sectors placed by FilledBank.
    auto expected = FreshBank();
    std::memcpy(expected->image(), source.image(), Revazev2Bank::kImageSize);
    for (size_t i = 0; i < kS2SlotCount; ++i) expected->allPaths()[i] = source.allPaths()[i];
    bank_file_info& info = expected->fileInfo();
    info.setTotalSize(layout.totalSize);
    info.setSampleDataStart(layout.dataOffset);
    info.setNamesDataSize(layout.endMarkerOffset - layout.pathsOffset);
    info.setSampleDataSize(6 * 512);
    // A version-1 file gives no set B, so set B stays at its reset values.
    if (version == 1) {
        auto fresh = FreshBank();
        std::memcpy(expected->setBytes(1).data(), fresh->setBytes(1).data(), kS2SetSize);
    }
    // For versions 1 and 2, the reader is expected to give every sample parameters 0x8100 and an
    // extra word of 0, whatever the source held.
    if (version <= 2) {
        for (size_t m = 0; m < kS2MultisampleCount; ++m) {
            for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) {
                expected->multisampleAt(m).sample(key).setParameters(0x8100);
                expected->multisampleAt(m).sample(key).setExtraWord(0);
            }
        }
    }
    return expected;
}

class Revazev2Versions : public ::testing::TestWithParam<unsigned> {};

// Writes the file for each version, reads it into a fresh bank and compares the whole image and
// all paths. It also checks that only the OK message appears and that the progress dialog is
// closed.
TEST_P(Revazev2Versions, FileOfEachVersionReadsBackFieldForField) {
    const unsigned version = GetParam();
    ScopedTempDir dir;
    const auto source = FilledBank(version);
    test::Revazev2FileLayout layout;
    ASSERT_TRUE(test::WriteRevazev2Volumes(test::BuildRevazev2File(*source, version, &layout),
                                           dir.file("r2.kbb")));
    const auto expected = ExpectedAfterRead(*source, version, layout);

    auto read = FreshBank();
    test::TestUi ui;
    EXPECT_TRUE(ReadRevazev2Bank(*read, dir.file("r2.kbb"), ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{std::string(kLoaded)});
    EXPECT_FALSE(ui.progressOpen());
    EXPECT_EQ(ui.progressTexts().front(), "Reading KBB file...");
    EXPECT_TRUE(SameImage(*read, *expected));
    EXPECT_TRUE(SamePaths(*read, *expected));
    EXPECT_EQ(read->path(1, 0), "C:\\Lib\\Piano\\A0.wav");
    EXPECT_EQ(read->path(9999, 127), "/lib/last.wav");
    // Both top bits of the location word must survive the read.
    EXPECT_EQ(read->multisampleAt(1).sample(60).locationWord() >> 30, 3u);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, Revazev2Versions, ::testing::Values(1u, 2u, 3u, 4u));

// The end marker is compared without its last byte. Flipping that byte in a file still reads (see
// EndMarkerVersionByte). Versions 1 and 2 differ by 15362048 bytes, the same set stride used in
// kSampleLocation, and versions 3 and 4 share one offset.
TEST(Revazev2Markers, EqualTheFormatTables) {
    const Sector head = Revazev2HeadMarker(3);
    const std::vector<uint8_t> expectedHead = test::Revazev2TestHeadMarker(3);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), expectedHead.begin()));
    const Sector end = Revazev2EndMarker();
    const std::vector<uint8_t> expectedEnd = test::Revazev2TestEndMarker();
    EXPECT_TRUE(std::equal(end.begin(), end.end() - 1, expectedEnd.begin()));
    EXPECT_EQ(Revazev2DataOffset(1), 26883072u);
    EXPECT_EQ(Revazev2DataOffset(2), 42245120u);
    EXPECT_EQ(Revazev2DataOffset(3), 47365120u);
    EXPECT_EQ(Revazev2DataOffset(4), 47365120u);
}

// A version-2 (or 3) layout marked as version 1: Yes reads the later layout, No reads it as
// version 1, which then fails on the misplaced records.
struct LaterLayoutCase {
    // The layout actually written; the file itself is always marked as version 1.
    unsigned layoutVersion;
    bool answer;
};

class Revazev2LaterLayout : public ::testing::TestWithParam<LaterLayoutCase> {};

TEST_P(Revazev2LaterLayout, VersionOneQuestionDecidesTheLayout) {
    const LaterLayoutCase c = GetParam();
    ScopedTempDir dir;
    auto source = FreshBank();
    source->presetAt(1, 5).bytes[0] = 'B';  // set B, read only with the later layout
    test::PlaceRevazev2Sample(
        *source, 3, 40, static_cast<uint32_t>(test::Revazev2TestDataOffset(c.layoutVersion) / 512),
        2, false, "/x.wav");
    // The trailing 1 marks the file as version 1 while it is laid out as `layoutVersion`.
    ASSERT_TRUE(test::WriteRevazev2Volumes(
        test::BuildRevazev2File(*source, c.layoutVersion, nullptr, 1), dir.file("r2.kbb")));

    auto read = FreshBank();
    test::TestUi ui;
    ui.answer(c.answer ? ui::Answer::Yes : ui::Answer::No);
    // Read as version 1, the set-B presets land where the multisamples are expected, so the
    // audio check asks; the answer No ends the reading.
    if (!c.answer)
        ui.no();
    const bool ok = ReadRevazev2Bank(*read, dir.file("r2.kbb"), ui);
    // The first box is always the version warning, whichever answer follows.
    ASSERT_GE(ui.boxes().size(), 1u);
    const std::string v = "version " + std::to_string(c.layoutVersion);
    EXPECT_EQ(ui.boxes()[0].title, "WARNING!");
    EXPECT_EQ(ui.boxes()[0].text,
              "This bank is marked as version 1!\nBut it is very likely that the "
              "content is like bank " +
                  v + "!\nDo you want to keep opening it, like " + v + "?");
    EXPECT_EQ(ok, c.answer);
    if (c.answer) {
        EXPECT_EQ(read->presetAt(1, 5).bytes[0], 'B');
        EXPECT_EQ(read->path(3, 40), "/x.wav");
    } else {
        EXPECT_EQ(ui.messages().back(), kAborted);
        // After an abort, the image must equal a reset bank, with nothing partly read left behind.
        EXPECT_TRUE(SameImage(*read, Defaults()));
    }
}

INSTANTIATE_TEST_SUITE_P(BothAnswers, Revazev2LaterLayout,
                         ::testing::Values(LaterLayoutCase{2, true}, LaterLayoutCase{2, false},
                                           LaterLayoutCase{3, true}, LaterLayoutCase{3, false}));

// A version-1 file from a bank with distinct content: set A comes back as written, and set B keeps
// its reset values.
TEST(Revazev2Read, VersionOneLeavesSetBAtItsDefaults) {
    ScopedTempDir dir;
    auto source = FreshBank();
    test::FillRevazev2Distinct(*source, 5);
    ASSERT_TRUE(
        test::WriteRevazev2Volumes(test::BuildRevazev2File(*source, 1), dir.file("r2.kbb")));
    auto read = FreshBank();
    test::TestUi ui;
    ASSERT_TRUE(ReadRevazev2Bank(*read, dir.file("r2.kbb"), ui));
    const auto fresh = FreshBank();
    EXPECT_TRUE(
        std::equal(read->setBytes(1).begin(), read->setBytes(1).end(), fresh->setBytes(1).begin()));
    EXPECT_TRUE(std::equal(read->setBytes(0).begin(), read->setBytes(0).end(),
                           source->setBytes(0).begin()));
}

// One 4-sector sample, while the recorded audio size claims 5 sectors. Slot 21 has a length but
// sector 0, so it adds nothing to the calculated size.
TEST(Revazev2Read, AudioSizeQuestionContinuesOnYesAndAbortsOnNo) {
    ScopedTempDir dir;
    auto source = FreshBank();
    const uint32_t first = static_cast<uint32_t>(test::Revazev2TestDataOffset(3) / 512);
    test::PlaceRevazev2Sample(*source, 2, 20, first, 4, false, "/a.wav");
    // A sample with sector 0 counts as empty whatever its length.
    source->multisampleAt(2).sample(21).setLengthSectors(777);
    std::vector<uint8_t> file = test::BuildRevazev2File(*source, 3);
    // Recorded audio size one sector larger than the samples add up to.
    bytes::storeU64(file.data() + 512 + 20, 5 * 512);
    ASSERT_TRUE(test::WriteRevazev2Volumes(file, dir.file("r2.kbb")));

    // The calculated figure is the end of the 4-sector sample, (first + 4) * 512. The reported one
    // is 5 * 512 = 2560.
    const std::string offsets =
        "Calculated offset from software is:\n" + std::to_string((uint64_t{first} + 4) * 512) +
        " bytes\nReported offset from \"bank_file_info.sample_data_size\" is:\n2560 bytes";
    {
        auto read = FreshBank();
        test::TestUi ui;
        // Yes continues with the recorded size, and the sample's path is still read.
        ui.yes();
        EXPECT_TRUE(ReadRevazev2Bank(*read, dir.file("r2.kbb"), ui));
        ASSERT_TRUE(ui.boxes()[0].isQuestion);
        EXPECT_EQ(ui.boxes()[0].title, "Error");
        EXPECT_EQ(ui.boxes()[0].text,
                  "Calculated audio data size is different from recorded in KBB file!\n\n" +
                      offsets + "\n\nContinue with size from bank file?");
        EXPECT_EQ(read->path(2, 20), "/a.wav");
    }
    {
        auto read = FreshBank();
        test::TestUi ui;
        // No turns the question into error and info messages, ends the read, and leaves image and
        // paths at their defaults.
        ui.no();
        EXPECT_FALSE(ReadRevazev2Bank(*read, dir.file("r2.kbb"), ui));
        EXPECT_EQ(ui.messages(),
                  (std::vector<std::string>{
                      "Error|Calculated audio data size is different from recorded in KBB file!",
                      "Info:|" + offsets, std::string(kAborted)}));
        EXPECT_TRUE(SameImage(*read, Defaults()));
        EXPECT_TRUE(SamePaths(*read, Defaults()));
    }
}

TEST(Revazev2Volumes, SplitChainIsCheckedAndRead) {
    ScopedTempDir dir;
    auto source = FreshBank();
    test::PlaceRevazev2Sample(*source, 7, 64,
                              static_cast<uint32_t>(test::Revazev2TestDataOffset(3) / 512), 8, true,
                              "/v.wav");
    const std::vector<uint8_t> file = test::BuildRevazev2File(*source, 3);
    // 16 << 20 is 16777216 bytes per volume; the existence of .K03 shows the file was split into
    // several volumes.
    constexpr uint64_t kLimit = 16 << 20;  // four volumes of 16 MiB and the rest
    const std::string path = dir.file("r2.kbb");
    ASSERT_TRUE(test::WriteRevazev2Volumes(file, path, kLimit));
    ASSERT_TRUE(fs::exists(dir.file("r2.K03")));
    {
        auto read = FreshBank();
        test::TestUi ui;
        // The reader is given the same volume limit that the writer used.
        EXPECT_TRUE(ReadRevazev2Bank(*read, path, ui, kLimit));
        EXPECT_EQ(read->path(7, 64), "/v.wav");
    }
    struct Damage {
        std::function<void()> apply;
        std::string message;
    };
    // A volume one sector short, a missing volume, and a first file longer than the limit. Each
    // must give its own message.
    const std::vector<Damage> damages = {
        {[&] { fs::resize_file(dir.file("r2.K02"), kLimit - 512); },
         "Error|File size of " + dir.file("r2.K02") + " not valid!"},
        {[&] { fs::remove(dir.file("r2.K03")); },
         "Error|File " + dir.file("r2.K03") + " not exist!"},
        {[&] { fs::resize_file(path, kLimit + 512); }, "Error|KBB file size is not valid!"},
    };
    for (const Damage& d : damages) {
        // The volumes are rewritten before each damage, so the cases do not pile up.
        ASSERT_TRUE(test::WriteRevazev2Volumes(file, path, kLimit));
        d.apply();
        auto read = FreshBank();
        test::TestUi ui;
        EXPECT_FALSE(ReadRevazev2Bank(*read, path, ui, kLimit));
        EXPECT_EQ(ui.messages(), (std::vector<std::string>{d.message, std::string(kAborted)}));
        EXPECT_TRUE(SameImage(*read, Defaults()));
    }

    // One file of exactly the limit needs no further volume.
    const std::string single = dir.file("one.kbb");
    // Written without a limit as one file, and read with the limit equal to its size. The reader
    // must not look for a next volume.
    ASSERT_TRUE(test::WriteRevazev2Volumes(file, single));
    auto read = FreshBank();
    test::TestUi ui;
    EXPECT_TRUE(ReadRevazev2Bank(*read, single, ui, file.size()));
    EXPECT_EQ(read->path(7, 64), "/v.wav");
}

// Damaged files: every case ends with a message, the bank at its defaults, and no crash (the
// suite also runs under the sanitizers).
struct Damage {
    // Used as the test name below, so it may hold only characters valid in a test name.
    const char* name;
    // Truncate the file at this offset (from the end when negative); SIZE_MAX keeps it whole.
    int64_t truncateAt;
    // Whether the recorded total is patched to the truncated size, so that the reading goes
    // on past the volume check and meets the missing data where it lies.
    bool patchTotal;
    // A byte to flip (offset from the start, or from the end when negative), or 0 for none.
    int64_t flipAt;
    // The message box expected first, or empty when the file still reads.
    const char* firstMessage;
};

// Builds one version-3 file once for the whole suite, with two 4-sector samples making the 8 audio
// sectors assumed by kNamesMarker. Each test copies it before damaging it.
class Revazev2Damaged : public ::testing::TestWithParam<Damage> {
protected:
    static void SetUpTestSuite() {
        auto bank = FreshBank();
        const uint32_t first = static_cast<uint32_t>(test::Revazev2TestDataOffset(3) / 512);
        test::PlaceRevazev2Sample(*bank, 1, 30, first, 4, false, "/d/a.wav");
        test::PlaceRevazev2Sample(*bank, 2, 31, first + 4, 4, true, "/d/b.wav");
        s_file = new std::vector<uint8_t>(test::BuildRevazev2File(*bank, 3, &s_layout));
    }
    static void TearDownTestSuite() {
        delete s_file;
        s_file = nullptr;
    }
    static std::vector<uint8_t>* s_file;
    static test::Revazev2FileLayout s_layout;
};
std::vector<uint8_t>* Revazev2Damaged::s_file = nullptr;
test::Revazev2FileLayout Revazev2Damaged::s_layout;

// A truncateAt of kWhole leaves the file at its full length.
constexpr int64_t kWhole = INT64_MAX;

TEST_P(Revazev2Damaged, EndsWithAMessageAndTheDefaults) {
    const Damage d = GetParam();
    std::vector<uint8_t> file = *s_file;
    // Turns a negative offset into one counted from the end, so -512 is the start of the last
    // sector.
    const auto at = [&](int64_t offset) {
        return static_cast<size_t>(offset < 0 ? static_cast<int64_t>(file.size()) + offset
                                              : offset);
    };
    if (d.truncateAt != kWhole) {
        file.resize(at(d.truncateAt));
        // The total size sits at info offset 4, file bytes 516..523. It is patched only when at
        // least two sectors remain to hold it.
        if (d.patchTotal && file.size() >= 1024)
            bytes::storeU64(file.data() + 512 + 4, file.size());
    }
    // An offset of 0 means no flip, so byte 0 itself cannot be flipped.
    if (d.flipAt != 0)
        file[at(d.flipAt)] ^= 0xFF;
    ScopedTempDir dir;
    ASSERT_TRUE(test::WriteRevazev2Volumes(file, dir.file("r2.kbb")));

    auto read = FreshBank();
    // Each question is answered No, so any question the damage raises ends the read.
    ui::ScriptedUi ui;  // any question is answered No
    const bool ok = ReadRevazev2Bank(*read, dir.file("r2.kbb"), ui);
    EXPECT_FALSE(ui.progressOpen());
    const std::string expected = d.firstMessage;
    if (expected.empty()) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(ui.messages().back(), kLoaded);
        return;
    }
    EXPECT_FALSE(ok);
    // "-" stands for a failed read that shows no box at all.
    if (expected == "-") {
        EXPECT_TRUE(ui.boxes().empty());
    } else {
        bool found = false;
        for (const ui::ScriptedUi::Box& box : ui.boxes()) {
            // rfind(expected, 0) == 0 is a prefix test, and any box may match, not only the first.
            found = found || (box.title + "|" + box.text).rfind(expected, 0) == 0;
        }
        EXPECT_TRUE(found) << expected;
    }
    EXPECT_TRUE(SameImage(*read, Defaults()));
    EXPECT_TRUE(SamePaths(*read, Defaults()));
}

// Offsets of the version-3 layout: records end at 47,365,120; then 8 sectors of audio, the
// names marker, the path text and the end marker.
constexpr int64_t kRecordsEnd = 47365120;
// The two test samples make 8 sectors of audio, so the names marker is at 47365120 + 4096 =
// 47369216.
constexpr int64_t kNamesMarker = kRecordsEnd + 8 * 512;
// Slot 30 of multisample 1: location word, then the sector count.
constexpr int64_t kSampleLocation = 1024 + 2 * 15362048 + 1536 + 256 + 30 * 10;

// Truncations without a patched total stop at the size check. Patched ones go on to meet the
// missing data where it lies. Flips hit single fields: info bytes 516 and 523 (total size), 533
// (audio size), 540 and 547 (names size), the marker text and tail, and sample fields. An empty
// expected message means the file must still read.
INSTANTIATE_TEST_SUITE_P(
    TruncatedAndFlipped, Revazev2Damaged,
    ::testing::Values(
        Damage{"Empty", 0, false, 0, "-"},  // nothing to read: the reader ends silently
        Damage{"HalfMarker", 300, false, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"NoInfo", 512, false, 0,
               "Error|Go to Position outside all files in MySplitFileReader_GoToPosition!"},
        Damage{"HalfInfo", 700, false, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"SizeDiffers", 5000000, false, 0,
               "Error|Bank is from only one file, but real bank file size is not equal to size "
               "recorded inside in bank file!"},
        Damage{"InSetA", 5000000, true, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"InSetB", 20000000, true, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"InMultisamples", 40000000, true, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"InPathLengths", kRecordsEnd - 1000, true, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"InAudio", kRecordsEnd + 1024, true, 0,
               "Error|Go to Position outside all files in MySplitFileReader_GoToPosition!"},
        Damage{"InNamesMarker", kNamesMarker + 100, true, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"InPathText", kNamesMarker + 512 + 3000000, true, 0,
               "Error|Overal bank size is small and no size for path names !"},
        Damage{"NoEndMarker", -512, true, 0,
               "Error|Overal bank size is small and no size for path names !"},
        Damage{"HalfEndMarker", -200, true, 0, "Error|Error 1 in MySplitFileReader!"},
        Damage{"MarkerText", kWhole, false, 10,
               "Error|Invalid Avrel VOXA Revazev 2 Sampler Bank!\n\n"},
        Damage{"MarkerTail", kWhole, false, 505,
               "Error|Invalid Avrel VOXA Revazev 2 Sampler Bank!\n\n"},
        Damage{"Version", kWhole, false, 511, "Error|Uncown Bank File Version!"},
        Damage{"TotalSize", kWhole, false, 512 + 4,
               "Error|Bank is from only one file, but real bank file size is not equal to size "
               "recorded inside in bank file!"},
        Damage{"TotalSizeHigh", kWhole, false, 512 + 11, "Error|KBB file size is not valid!"},
        Damage{"SampleDataSize", kWhole, false, 512 + 21,
               "Error|Calculated audio data size is different from recorded in KBB file!\n\n"},
        Damage{"NamesSizeHigh", kWhole, false, 512 + 35,
               "Error|Overal bank size is small and no size for path names !"},
        // The text runs 243 bytes into the end marker, which is then short.
        Damage{"NamesSizeLow", kWhole, false, 512 + 28, "Error|Error 1 in MySplitFileReader!"},
        Damage{"SampleLength", kWhole, false, kSampleLocation + 4,
               "Error|Calculated audio data size is different from recorded in KBB file!\n\n"},
        Damage{"SampleFarAway", kWhole, false, kSampleLocation + 3,
               "Error|Go to Position outside all files in MySplitFileReader_GoToPosition!"},
        Damage{"NamesMarker", kWhole, false, kNamesMarker + 17,
               "Error|In position where need to be special sector before file names, not correct "
               "info!"},
        Damage{"LineEnd", kWhole, false, kNamesMarker + 512 + 5, ""},  // a lone LF still ends it
        Damage{"EndMarker", kWhole, false, -100,
               "Error|Uncown last sector!\n My be bank is not loaded correctly!"},
        Damage{"EndMarkerVersionByte", kWhole, false, -1, ""},
        Damage{"PresetByte", kWhole, false, 1024 + 2048 + 77, ""}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Drops the 7 bytes before the end marker, then patches the total size (info offset 4) and the
// names size (info offset 28) to match. The size checks pass, and only the line count comes up
// short.
TEST(Revazev2Read, PathBlockWithTooFewLinesIsRefused) {
    ScopedTempDir dir;
    auto source = FreshBank();
    test::Revazev2FileLayout layout;
    std::vector<uint8_t> file = test::BuildRevazev2File(*source, 3, &layout);
    // The last line end becomes a character: one line short, sizes unchanged.
    file[layout.endMarkerOffset - 2] = 'x';
    file[layout.endMarkerOffset - 1] = 'y';
    std::vector<uint8_t> shorter(file.begin(),
                                 file.begin() + static_cast<long>(layout.endMarkerOffset) - 7);
    shorter.insert(shorter.end(), file.begin() + static_cast<long>(layout.endMarkerOffset),
                   file.end());
    bytes::storeU64(shorter.data() + 512 + 4, shorter.size());
    bytes::storeU64(shorter.data() + 512 + 28, layout.endMarkerOffset - 7 - layout.pathsOffset);
    ASSERT_TRUE(test::WriteRevazev2Volumes(shorter, dir.file("r2.kbb")));
    auto read = FreshBank();
    test::TestUi ui;
    EXPECT_FALSE(ReadRevazev2Bank(*read, dir.file("r2.kbb"), ui));
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{
                  "Error|Path name count in bank file is not enought for reported bank format !",
                  std::string(kAborted)}));
    // After the refusal, every path stays at its reset value.
    EXPECT_TRUE(SamePaths(*read, Defaults()));
}

}  // namespace
}  // namespace kb::bank
