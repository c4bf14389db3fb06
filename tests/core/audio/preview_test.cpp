/*
 * Tests LoadPreview, which loads a sample's audio bytes either from a WAV file or from a built
 * bank file at a given location and length in sectors. It returns the bytes and channel count, or
 * a failure text and empty data. It also tests ZeroFirstFrame, which silences the first frame of a
 * loaded buffer. The cases cover the exact failure texts, identical audio from a WAV and from a
 * bank split across volumes, and zeroing that leaves the file alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/preview.h"
#include "bank/bank.h"
#include "files/bank_file.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::audio {
namespace {

class PreviewTest : public ::testing::Test {
protected:
    test::ScopedTempDir dir;
};

TEST_F(PreviewTest, LoadTextsOfTheFailingCases) {
    test::WavBuilder().channels(1).dataBytes(100).writeTo(dir.file("ok.wav"));
    // noise.wav is 100 bytes of 7, not a WAV; bank.KBB is 1024 zero bytes, far shorter than
    // location 578300 needs.
    test::WriteBytes(dir.file("noise.wav"), std::vector<uint8_t>(100, 7));
    test::WavBuilder().channels(2).noDataChunk().writeTo(dir.file("nodata.wav"));
    test::WriteBytes(dir.file("bank.KBB"), std::vector<uint8_t>(1024, 0));

    // The request fields in use here are the selected row count, the source, the WAV path, then
    // the bank path, the location word and the length in sectors.
    struct Case {
        const char* name;
        PreviewRequest request;
        const char* text;
    } cases[] = {
        {"two rows", {2, PreviewSource::WavFiles, dir.file("ok.wav")}, "Multiple selection"},
        {"missing", {1, PreviewSource::WavFiles, dir.file("gone.wav")}, "File Not Exist"},
        {"not a WAV", {1, PreviewSource::WavFiles, dir.file("noise.wav")}, "Invalid WAV File Format"},
        {"no data chunk", {1, PreviewSource::WavFiles, dir.file("nodata.wav")}, "No Valid WAVE Chink"},
        {"script loaded", {1, PreviewSource::BankFile, "", dir.file("Pop.kbs"), 578300, 2}, "Not loaded KBB file"},
        {"bank gone", {1, PreviewSource::BankFile, "", dir.file("gone.kbb"), 578300, 2}, "KBB File Not Exist"},
        {"no sample", {1, PreviewSource::BankFile, "", dir.file("bank.KBB"), 578300, 0}, "No Sample"},
        {"past the end", {1, PreviewSource::BankFile, "", dir.file("bank.KBB"), 578300, 2},
         "Invalid Sample Start Position in KBB file"},
    };
    for (const Case& c : cases) {
        const Preview p = LoadPreview(c.request);
        EXPECT_FALSE(p.ok()) << c.name;
        EXPECT_EQ(p.failure, c.text) << c.name;
        // Every failure must leave the data empty as well as set the exact text.
        EXPECT_TRUE(p.data.empty()) << c.name;
    }
}

TEST_F(PreviewTest, WavAndBankGiveTheSameAudioAcrossAVolumeBoundary) {
    // A stereo sample of 3000 bytes and a mono one of 700, built into a bank whose volumes are
    // small enough that the first sample crosses from one volume into the next.
    test::WavBuilder().channels(2).dataBytes(3000, 3).writeTo(dir.file("s.wav"));
    test::WavBuilder().channels(1).dataBytes(700, 9).writeTo(dir.file("d.wav"));
    auto bank = std::make_unique<bank::Bank>();
    bank::ClearBank(*bank);
    bank->multisamplePath(1, 0) = dir.file("s.wav");
    bank->drumPath(1) = dir.file("d.wav");
    test::TestUi ui;
    // A volume limit 1 KiB past the start of sample data forces the first sample to spill into a
    // second volume, b.K01.
    const uint64_t volumeLimit = bank::kSampleDataStart + 1024;  // the sample starts 1 KiB before the boundary
    ASSERT_TRUE(bank::BuildBankFile(*bank, dir.file("b.KBB"), ui, volumeLimit));
    ASSERT_TRUE(std::filesystem::exists(dir.file("b.K01")));

    const auto& slot = bank->multisampleAt(1).slot(0);
    const Preview fromBank = LoadPreview({1, PreviewSource::BankFile, "", dir.file("b.KBB"), slot.locationWord(),
                                          slot.lengthSectors()});
    const Preview fromWav = LoadPreview({1, PreviewSource::WavFiles, dir.file("s.wav")});
    ASSERT_TRUE(fromBank.ok()) << fromBank.failure;
    ASSERT_TRUE(fromWav.ok()) << fromWav.failure;
    EXPECT_EQ(fromBank.channels, 2u);
    EXPECT_EQ(fromWav.channels, 2u);
    // The bank returns whole sectors: 3000 bytes round up to 3072, the 72 extra bytes being zero
    // padding, and 700 round up to 1024.
    ASSERT_EQ(fromBank.data.size(), 3072u);  // whole sectors, the padding included
    EXPECT_TRUE(std::equal(fromWav.data.begin(), fromWav.data.end(), fromBank.data.begin()));
    EXPECT_TRUE(std::all_of(fromBank.data.begin() + 3000, fromBank.data.end(), [](uint8_t b) { return b == 0; }));

    const auto& drum = bank->drumSampleAt(1);
    const Preview drumPreview = LoadPreview({1, PreviewSource::BankFile, "", dir.file("b.KBB"), drum.locationWord(),
                                             drum.lengthSectors()});
    ASSERT_TRUE(drumPreview.ok()) << drumPreview.failure;
    EXPECT_EQ(drumPreview.channels, 1u);
    EXPECT_EQ(drumPreview.data.size(), 1024u);
}

TEST_F(PreviewTest, FirstFrameAtLevelZeroChangesTheBufferNotTheFile) {
    // Eight bytes of stereo data; at 4 bytes per frame, as checked below, ZeroFirstFrame zeroes
    // bytes 0 to 3 only.
    test::WavBuilder().channels(2).dataBytes(8, 5).writeTo(dir.file("s.wav"));
    const std::vector<uint8_t> before = test::ReadBytes(dir.file("s.wav"));
    Preview p = LoadPreview({1, PreviewSource::WavFiles, dir.file("s.wav")});
    ASSERT_TRUE(p.ok());
    const std::vector<uint8_t> original = p.data;
    ZeroFirstFrame(p);
    EXPECT_EQ(std::vector<uint8_t>(p.data.begin(), p.data.begin() + 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(std::vector<uint8_t>(p.data.begin() + 4, p.data.end()),
              std::vector<uint8_t>(original.begin() + 4, original.end()));
    EXPECT_EQ(test::ReadBytes(dir.file("s.wav")), before);
    // Three bytes are less than one 4-byte stereo frame, so the buffer is left as it was.
    Preview tiny;
    tiny.channels = 2;
    tiny.data = {1, 2, 3};
    ZeroFirstFrame(tiny);
    EXPECT_EQ(tiny.data, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace kb::audio
