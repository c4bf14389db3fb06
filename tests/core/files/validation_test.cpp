/*
 * Tests ValidateBank and EstimateBankSize on one large bank that is shared by the suite and
 * cleared before each test. Validation opens each WAV path of the multisample slots and drum
 * samples in turn. It gives each good file consecutive sectors from 578300 on, and sets the length
 * fields, channel bits and path length bytes. It counts the problems and returns their number.
 * Each kind of problem (invalid, missing, null size) is first offered in a yes/no box, and the
 * report is shown only if the scripted TestUi answers yes. EstimateBankSize runs the same
 * computation and shows the resulting sizes as a message.
 */
#include "files/validation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::bank {
namespace {

using test::WavBuilder;

constexpr uint32_t kStereo = 0x80000000u;
constexpr uint32_t kBit30 = 0x40000000u;
// Each line of the cleared names data is 7 bytes, and 1,172,768 × 7 = 8,209,376.
constexpr uint64_t kClearedNames = 8209376;  // 1,172,768 lines of "- - -" CR LF
// The cleared total is 296,089,600 + 512 + 8,209,376 + 512 (the same sum as in the second test),
// with no sample data.
constexpr uint64_t kClearedTotal = 304300000;

// One bank for the whole suite (it is large); every test starts from a cleared one.
class ValidationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_bank = std::make_unique<Bank>(); }
    static void TearDownTestSuite() { s_bank.reset(); }
    void SetUp() override { ClearBank(bank()); }

    Bank& bank() { return *s_bank; }

    // Writes a real WAV with `dataBytes` of audio into the test folder and returns its path.
    std::string wav(const std::string& name, uint16_t channels, size_t dataBytes) {
        const std::string path = m_dir.file(name);
        WavBuilder().channels(channels).dataBytes(dataBytes).writeTo(path);
        return path;
    }
    // A canonical header announcing `dataBytes` of audio, the file extended (sparse) to match.
    std::string sparseWav(const std::string& name, uint16_t channels, uint32_t dataBytes) {
        const std::string path = m_dir.file(name);
        auto bytes = WavBuilder().channels(channels).data({}).build();
        // The RIFF size at offset 4 is 36 plus the data size, and the data chunk size sits at
        // offset 40 of the 44-byte header; both are stored little-endian one byte at a time.
        const uint32_t riff = 36 + dataBytes;
        for (int i = 0; i < 4; ++i) {
            bytes[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
            bytes[40 + i] = static_cast<uint8_t>(dataBytes >> (8 * i));
        }
        test::WriteBytes(path, bytes);
        // truncate extends the file with zeros up to 44 + dataBytes, so a file of hundreds of MiB
        // takes almost no disk space.
        EXPECT_EQ(::truncate(path.c_str(), 44 + static_cast<off_t>(dataBytes)), 0);
        return path;
    }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = m_dir.file(name);
        test::WriteBytes(path, bytes);
        return path;
    }
    // Names data of a cleared bank with the given paths put in place of markers.
    static uint64_t namesWith(std::initializer_list<std::string> paths) {
        // Each path replaces one empty path marker and keeps its line end, so the names data grows
        // by the path length minus the marker length.
        uint64_t n = kClearedNames;
        for (const auto& p : paths) n += p.size() - kEmptyPathMarker.size();
        return n;
    }

    test::ScopedTempDir m_dir;

private:
    static std::unique_ptr<Bank> s_bank;
};
std::unique_ptr<Bank> ValidationTest::s_bank;

TEST_F(ValidationTest, ClearedBankHasFixedSizesAndNoReport) {
    // Leftovers of an earlier scan are cleared; bits 30 and 31 stay.
    bank().multisampleAt(3).slot(4).setLocationWord(kStereo | kBit30 | 1234);
    bank().multisampleAt(3).slot(4).setLengthSectors(9);
    bank().drumSampleAt(2).setLocationWord(kStereo | 99);
    bank().drumSampleAt(2).setLengthSectors(17);
    // A stale length byte of 0 must also be reset to 7 by validation.
    bank().multisamplePathLength(0, 0) = 0;
    test::TestUi ui;
    BankSizeInfo sizes;
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 0u);
    EXPECT_EQ(sizes.sampleDataSize, 0u);
    EXPECT_EQ(sizes.namesDataSize, kClearedNames);
    EXPECT_EQ(sizes.totalSize, kClearedTotal);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_TRUE(ui.reports().empty());
    EXPECT_EQ(ui.progressKind(), 'l');
    EXPECT_EQ(ui.progressTexts(), std::vector<std::string>{"Calculating..."});
    EXPECT_FALSE(ui.progressOpen());
    EXPECT_EQ(bank().multisampleAt(3).slot(4).locationWord(), kStereo | kBit30);
    EXPECT_EQ(bank().multisampleAt(3).slot(4).lengthSectors(), 0);
    EXPECT_EQ(bank().drumSampleAt(2).locationWord(), kStereo);
    EXPECT_EQ(bank().drumSampleAt(2).lengthSectors(), 0);
    // Every empty path line is the marker plus CR LF, so every length byte is 7.
    for (uint8_t n : bank().regionBytes(Region::MultisamplePathLengths)) ASSERT_EQ(n, 7);
    for (uint8_t n : bank().regionBytes(Region::DrumPathLengths)) ASSERT_EQ(n, 7);
}

TEST_F(ValidationTest, SamplesGetConsecutiveSectorsAndTheirChannelBit) {
    const std::string a = wav("a.wav", 2, 1000);
    const std::string b = wav("b.wav", 2, 513);
    const std::string c = wav("c.wav", 1, 512);
    const std::string d = wav("d.wav", 1, 1);
    bank().multisamplePath(0, 0) = a;
    bank().multisamplePath(0, 1) = b;
    // Mono: bit 31 cleared, bit 30 kept.
    bank().multisamplePath(2, 113) = c;
    bank().multisampleAt(2).slot(113).setLocationWord(kStereo | kBit30 | 77);
    // Drum: length in bits 0..11, bits 12..15 kept.
    bank().drumPath(5) = d;
    bank().drumSampleAt(5).setLocationWord(kStereo);
    bytes::storeU16(bank().drumSampleAt(5).bytes + DrumSampleRecord::kLengthOffset, 0xA000 | 0xFFF);

    test::TestUi ui;
    BankSizeInfo sizes;
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 0u);
    const auto& s0 = bank().multisampleAt(0).slot(0);
    const auto& s1 = bank().multisampleAt(0).slot(1);
    const auto& s2 = bank().multisampleAt(2).slot(113);
    // Sectors of 512 bytes, rounded up: 1000 bytes take 2 (578300–578301), 513 take 2
    // (578302–578303), 512 take 1 (578304) and 1 byte takes 1 (578305).
    EXPECT_EQ(s0.locationWord(), kStereo | 578300u);
    EXPECT_EQ(s0.lengthSectors(), 2);
    EXPECT_EQ(s1.locationWord(), kStereo | 578302u);
    EXPECT_EQ(s1.lengthSectors(), 2);
    EXPECT_EQ(s2.locationWord(), kBit30 | 578304u);
    EXPECT_EQ(s2.lengthSectors(), 1);
    const auto& drum = bank().drumSampleAt(5);
    EXPECT_EQ(drum.locationWord(), 578305u);
    // The 0xA flags stay and the length becomes 1: 0xA000 | 1 = 0xA001.
    EXPECT_EQ(bytes::loadU16(drum.bytes + DrumSampleRecord::kLengthOffset), 0xA001);
    EXPECT_EQ(sizes.sampleDataSize, 6u * 512);
    EXPECT_EQ(sizes.namesDataSize, namesWith({a, b, c, d}));
    // The fixed part, the sample sectors, a 512-byte sector, the names data and a final 512-byte
    // sector.
    EXPECT_EQ(sizes.totalSize, 296089600u + 6 * 512 + 512 + sizes.namesDataSize + 512);
    // The length byte is the path size plus 2, counting the CR LF.
    EXPECT_EQ(bank().multisamplePathLength(0, 0), static_cast<uint8_t>(a.size() + 2));
    EXPECT_EQ(bank().drumPathLength(5), static_cast<uint8_t>(d.size() + 2));
    EXPECT_EQ(ui.lastPercent(), 100);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(ValidationTest, PathLineLongerThan255BytesIsCounted) {
    const std::string base = m_dir.path() + "/";
    ASSERT_LT(base.size(), 200u);
    const auto pathOfLength = [&](size_t n) {
        return base + std::string(n - base.size() - 4, 'p') + ".wav";
    };
    // A 253-byte path makes a line of 255, which still fits the length byte; 254 makes 256.
    const std::string ok = pathOfLength(253);
    const std::string tooLong = pathOfLength(254);
    WavBuilder().dataBytes(4).writeTo(ok);
    WavBuilder().dataBytes(4).writeTo(tooLong);
    bank().multisamplePath(1, 0) = ok;
    {
        test::TestUi ui;
        BankSizeInfo sizes;
        EXPECT_EQ(ValidateBank(bank(), sizes, ui), 0u);
        EXPECT_TRUE(ui.boxes().empty());
        EXPECT_EQ(bank().multisamplePathLength(1, 0), 255);
    }
    bank().drumPath(0) = tooLong;
    test::TestUi ui;
    BankSizeInfo sizes;
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 1u);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{
                  "Info|In this bank, have 1 path to WAV files with path length > 255 bytes!"});
    // 256 does not fit in 8 bits and is stored as 0, while the names data still counts the full
    // path.
    EXPECT_EQ(bank().drumPathLength(0), 0) << "256 kept in 8 bits";
    EXPECT_EQ(sizes.namesDataSize, namesWith({ok, tooLong}));
}

TEST_F(ValidationTest, MultisampleReportsHaveOneHeaderPerList) {
    bank().multisampleAt(7).setName("Strings");
    bank().multisampleAt(9).setName("Empty ones");
    const std::string missing1 = m_dir.file("gone1.wav");
    const std::string noWav = file("text.wav", {'n', 'o', 'p', 'e'});
    const std::string missing2 = m_dir.file("gone2.wav");
    const std::string noData = file("nodata.wav", WavBuilder().noDataChunk().build());
    const std::string good = wav("good.wav", 2, 100);
    const std::string null = file("null.wav", WavBuilder().data({}).build());
    auto paths = bank().multisamplePaths(7);
    paths[0] = missing1;
    paths[1] = noWav;
    paths[2] = good;
    paths[3] = missing2;
    paths[4] = noData;
    bank().multisamplePath(9, 50) = null;
    bank().multisampleAt(7).slot(1).setLocationWord(kStereo | 5);
    bank().multisampleAt(7).slot(1).setLengthSectors(5);

    test::TestUi ui;
    // Three yes answers, one for each offered report, in the order invalid, missing, null size.
    ui.yes().yes().yes();
    BankSizeInfo sizes;
    // Five problems: two missing files, a text file, a WAV with no data chunk and one with empty
    // data; only good.wav passes.
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 5u);

    ASSERT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[0].title, "Info");
    EXPECT_TRUE(ui.boxes()[0].isQuestion);
    EXPECT_EQ(ui.boxes()[0].text, "Found 2 invalid WAV files!!!\n\nShow invalid files ?");
    EXPECT_EQ(ui.boxes()[1].text, "Missing 2 WAV files!!!\n\nShow missing files ?");
    EXPECT_EQ(ui.boxes()[2].text, "Null size WAV files 1 !!!\n\nShow null size files ?");
    ASSERT_EQ(ui.reports().size(), 3u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Invalid Files");
    EXPECT_EQ(
        ui.reports()[0].lines,
        (std::vector<std::string>{"Found 2 invalid WAV files!!!", "Multisample Num: 7 - Strings",
                                  "1. No WAV file: " + noWav, "2. Invalid WAV format: " + noData}));
    EXPECT_EQ(ui.reports()[1].title, "Report: Missing Files");
    EXPECT_EQ(
        ui.reports()[1].lines,
        (std::vector<std::string>{"Missing 2 WAV files!!!", "Multisample Num: 7 - Strings",
                                  "1. Missing file: " + missing1, "2. Missing file: " + missing2}));
    EXPECT_EQ(ui.reports()[2].title, "Report: Null Size WAV Files");
    EXPECT_EQ(ui.reports()[2].lines, (std::vector<std::string>{"Null size WAV files 1 !!!",
                                                               "Multisample Num: 9 - Empty ones",
                                                               "1. Null size WAV file: " + null}));
    // Bad files keep no location; the good one still gets the first sector.
    EXPECT_EQ(bank().multisampleAt(7).slot(1).locationWord(), kStereo);
    EXPECT_EQ(bank().multisampleAt(7).slot(1).lengthSectors(), 0);
    EXPECT_EQ(bank().multisampleAt(7).slot(2).locationWord(), kStereo | 578300u);
    // Four of the six were opened: the gauge ends below 100.
    EXPECT_EQ(ui.lastPercent(), 4 * 100 / 6);
}

// A single missing file offers one box; the no answer means no report is shown.
TEST_F(ValidationTest, ReportsAreShownOnlyOnYes) {
    bank().multisamplePath(1, 1) = m_dir.file("gone.wav");
    test::TestUi ui;
    ui.no();
    BankSizeInfo sizes;
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 1u);
    EXPECT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.reports().empty());
}

TEST_F(ValidationTest, DrumReportsRepeatTheHeaderBeforeEveryLine) {
    bank().drumSampleAt(5).setName("Hat");
    bank().drumSampleAt(6).setName("Kick");
    bank().drumSampleAt(7).setName("Tom");
    bank().drumSampleAt(8).setName("Snare");
    const std::string missing = m_dir.file("hat.wav");
    const std::string kick = file("kick.wav", {1, 2, 3});
    const std::string tom = file("tom.wav", WavBuilder().channels(1).data({}).build());
    // Only the sample rate of 44100 is changed from the builder's WAV, yet the file is listed as
    // invalid with the same "No WAV file" text as a 3-byte file.
    const std::string snare =
        file("snare.wav", WavBuilder().sampleRate(44100).dataBytes(8).build());
    bank().drumPath(5) = missing;
    bank().drumPath(6) = kick;
    bank().drumPath(7) = tom;
    bank().drumPath(8) = snare;
    test::TestUi ui;
    ui.yes().yes().yes();
    BankSizeInfo sizes;
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 4u);
    ASSERT_EQ(ui.reports().size(), 3u);
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{"Found 2 invalid WAV files!!!", "Drum Sample Num: 6 - Kick",
                                        "1. No WAV file: " + kick, "Drum Sample Num: 8 - Snare",
                                        "2. No WAV file: " + snare}));
    EXPECT_EQ(ui.reports()[1].lines,
              (std::vector<std::string>{"Missing 1 WAV files!!!", "Drum sample Num: 5 - Hat",
                                        "1. Missing file: " + missing}));
    EXPECT_EQ(ui.reports()[2].lines,
              (std::vector<std::string>{"Null size WAV files 1 !!!", "Drum Sample Num: 7 - Tom",
                                        "1. Null size WAV file: " + tom}));
}

TEST_F(ValidationTest, UnreadableFileKeepsNoLocationAndIsListedAsInvalid) {
    // Even root cannot read a folder as a file.
    const std::string folder = m_dir.file("folder.wav");
    // A folder under a .wav name exists but cannot be read as a file.
    std::filesystem::create_directory(folder);
    const std::string after = wav("after.wav", 2, 4);
    bank().multisamplePath(4, 0) = folder;
    bank().multisamplePath(4, 1) = after;
    bank().multisampleAt(4).slot(0).setLocationWord(kStereo | 42);
    bank().multisampleAt(4).slot(0).setLengthSectors(3);
    test::TestUi ui;
    ui.yes();
    BankSizeInfo sizes;
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 1u);
    // The stale sector 42 and length 3 are cleared, and the next good file takes 578300.
    EXPECT_EQ(bank().multisampleAt(4).slot(0).sector(), 0u);
    EXPECT_EQ(bank().multisampleAt(4).slot(0).lengthSectors(), 0);
    EXPECT_EQ(bank().multisampleAt(4).slot(1).locationWord(), kStereo | 578300u);
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{"Found 1 invalid WAV files!!!",
                                        "Multisample Num: 4 - " + MultisampleNameToText(bank(), 4),
                                        "1. Cannot read file: " + folder}));
    EXPECT_EQ(ui.lastPercent(), 100) << "the unreadable file counts as tried";
}

TEST_F(ValidationTest, SampleLongerThanItsLengthFieldIsInvalid) {
    // A slot length holds at most 65535 sectors and a drum length at most 4095, so each pair is
    // exactly the maximum and one byte more.
    const std::string slotMax = sparseWav("slot-max.wav", 2, 65535u * 512);
    const std::string slotOver = sparseWav("slot-over.wav", 2, 65535u * 512 + 1);
    const std::string drumMax = sparseWav("drum-max.wav", 1, 4095u * 512);
    const std::string drumOver = sparseWav("drum-over.wav", 1, 4095u * 512 + 1);
    bank().multisamplePath(0, 0) = slotOver;
    bank().multisamplePath(0, 1) = slotMax;
    bank().drumPath(0) = drumOver;
    bank().drumPath(1) = drumMax;
    test::TestUi ui;
    ui.yes();
    BankSizeInfo sizes;
    // The two files one byte too long are the only problems; both fit files are placed.
    EXPECT_EQ(ValidateBank(bank(), sizes, ui), 2u);
    // The too-long slot was never given a location, so the whole word is 0, stereo bit included.
    EXPECT_EQ(bank().multisampleAt(0).slot(0).locationWord(), 0u);
    EXPECT_EQ(bank().multisampleAt(0).slot(0).lengthSectors(), 0);
    EXPECT_EQ(bank().multisampleAt(0).slot(1).locationWord(), kStereo | 578300u);
    EXPECT_EQ(bank().multisampleAt(0).slot(1).lengthSectors(), 65535);
    EXPECT_EQ(bank().drumSampleAt(0).sector(), 0u);
    // The drum follows the 65535 sectors of the slot, so its sector is 578300 + 65535.
    EXPECT_EQ(bank().drumSampleAt(1).sector(), 578300u + 65535);
    EXPECT_EQ(bank().drumSampleAt(1).lengthSectors(), 4095);
    EXPECT_EQ(sizes.sampleDataSize, (65535u + 4095u) * 512);
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{"Found 2 invalid WAV files!!!",
                                        "Multisample Num: 0 - " + MultisampleNameToText(bank(), 0),
                                        "1. WAV file too long: " + slotOver,
                                        "Drum Sample Num: 0 - " + DrumSampleNameToText(bank(), 0),
                                        "2. WAV file too long: " + drumOver}));
}

TEST_F(ValidationTest, EstimateShowsTheSameSizesEveryTime) {
    test::TestUi ui;
    EstimateBankSize(bank(), ui);
    EstimateBankSize(bank(), ui);
    // 304,300,000 bytes / 1,048,576 is 290.20 MB; numbers are grouped by threes with spaces.
    const std::string text =
        "Sample Editor|Estimated Bank Size is:  290.20 MB  /  304 300 000 bytes\n\n"
        "Sample Data Size: 0 bytes\nPath/Names Data Size: 8 209 376 bytes";
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{text, text}));
    // boxes() is not cleared by the calls, so index 0 is the first estimate.
    EXPECT_EQ(ui.boxes()[0].severity, ui::Severity::Info);

    const std::string a = wav("a.wav", 2, 1000);
    bank().multisamplePath(0, 0) = a;
    ui.clear();
    EstimateBankSize(bank(), ui);
    EstimateBankSize(bank(), ui);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0], ui.messages()[1]);
    // The estimate has written a sector into the bank, and the second run still shows the same
    // text.
    EXPECT_EQ(bank().multisampleAt(0).slot(0).locationWord(), kStereo | 578300u);
    // The fields in order are total, sample data and names data: a 1000-byte stereo file takes
    // 1024 bytes of sectors, and its path replaces a 5-byte marker.
    const BankSizeInfo sizes{kClearedTotal + 1024 + a.size() - 5, 1024,
                             kClearedNames + a.size() - 5};
    EXPECT_EQ(ui.messages()[0], "Sample Editor|" + EstimateBankSizeText(sizes));
    EXPECT_NE(ui.messages()[0].find("Sample Data Size: 1 024 bytes\n"), std::string::npos);
}

}  // namespace
}  // namespace kb::bank
