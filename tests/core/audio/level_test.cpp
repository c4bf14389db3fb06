/*
 * Exercises the WAV level tools: per-sample gain arithmetic, dB conversions, single-file peak
 * analysis with its status codes, group analysis, and the analyse, normalize and gain commands
 * with their dialogs. The fixture writes small files into a temporary directory, and a TestUi
 * queues Yes/No answers and records boxes, messages, reports and progress. Group commands get
 * their file lists in order, with duplicates, links and empty entries, and the results show which
 * file counts and which is skipped. Byte-level checks after a normalize confirm that only the
 * audio values change.
 */
#include "audio/level.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "audio_files.h"
#include "support/test_ui.h"

namespace kb::audio {
namespace {

using test::WavValues;
using test::WriteWav;
using Values = std::vector<int16_t>;

class LevelTest : public ::testing::Test {
protected:
    std::string wav(const std::string& name, uint16_t channels, const Values& values) {
        const std::string path = m_dir.file(name);
        WriteWav(path, channels, values);
        return path;
    }
    // A mono file whose loudest magnitude is `peak` (at frame 10).
    std::string peakFile(const std::string& name, int peak) {
        Values v(100, 5);
        // 32768 does not fit an int16_t, so that peak is stored as -32768, whose magnitude is
        // 32768.
        v[10] = static_cast<int16_t>(peak == 32768 ? -32768 : peak);
        return wav(name, 1, v);
    }

    test::ScopedTempDir m_dir;
    test::TestUi m_ui;
};

TEST(GainArithmetic, RoundsHalfAwayFromZeroAndSaturates) {
    struct Case {
        float gain;
        int16_t in;
        int16_t out;
    };
    // Worked cases: 1.5 x 3 = 4.5 gives 5 and 1.2 x 2 = 2.4 gives 2. 0.5 x ±1 = ±0.5 rounds away
    // from zero to ±1. 2 x 20000 clamps to 32767, and 2 x -16384 reaches -32768 exactly.
    const Case cases[] = {
        {1.5f, 1, 2},         {1.5f, -1, -2},         {1.5f, 3, 5},         {1.5f, -3, -5},
        {1.5f, 0, 0},         {1.25f, 2, 3},          {1.25f, -2, -3},      {1.2f, 2, 2},
        {2.0f, 20000, 32767}, {2.0f, -20000, -32768}, {1.0f, 32767, 32767}, {1.0f, -32768, -32768},
        {2.0f, 16383, 32766}, {2.0f, -16384, -32768}, {0.5f, -1, -1},       {0.5f, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyGainToValue(c.in, c.gain), c.out) << c.in << " x " << c.gain;
}

TEST(GainArithmetic, LevelsAndGains) {
    // Full scale is taken as 32768, so half of it (16384) is about -6.02 dB. A zero level gives
    // -96.33 dB rather than minus infinity.
    EXPECT_FLOAT_EQ(GroupLevelDb(32768), 0.0f);
    EXPECT_FLOAT_EQ(LevelToDb(0.0f), -96.33f);
    // 30934 sits just below the -0.5 dB target and 30935 at or above it. The normalize tests rely
    // on this boundary.
    EXPECT_NEAR(GroupLevelDb(30934), -0.50028f, 1e-5);
    EXPECT_GE(GroupLevelDb(30935), -0.5f);
    EXPECT_LT(GroupLevelDb(30934), -0.5f);
    EXPECT_NEAR(GroupLevelDb(16384), -6.0206f, 1e-4);
    EXPECT_NEAR(DbToGain(5.5206f), 1.8881f, 1e-4);
    // Exactly -0.5 dB needs no normalize; the next float below it does.
    EXPECT_FALSE(NormalizeNeeded(-0.5f));
    EXPECT_TRUE(NormalizeNeeded(std::nextafter(-0.5f, -1.0f)));
}

TEST_F(LevelTest, AnalysisKeepsTheFirstOccurrenceAndHalvesStereoPositions) {
    Values mono(200, 0);
    mono[20] = 900;
    mono[30] = -900;
    mono[40] = 900;
    mono[50] = -1200;
    mono[60] = -1200;
    WavPeakRecord r;
    AnalyseWavFile(wav("m.wav", 1, mono), r);
    EXPECT_EQ(r.status, kStatusOk);
    EXPECT_EQ(r.channels, 1);
    // 900 occurs at 20 and 40, and -1200 at 50 and 60; the first occurrence of each is kept.
    EXPECT_EQ(r.maxPositive, 900);
    EXPECT_EQ(r.maxPositivePosition, 20u);
    EXPECT_EQ(r.minNegative, -1200);
    EXPECT_EQ(r.minNegativePosition, 50u);
    EXPECT_EQ(r.maxMagnitude, 1200u);
    EXPECT_EQ(r.maxMagnitudePosition, 50u);

    Values stereo(200, 1);
    stereo[7] = -32768;
    AnalyseWavFile(wav("s.wav", 2, stereo), r);
    EXPECT_EQ(r.channels, 2);
    EXPECT_EQ(r.maxMagnitude, 32768u);
    // Index 7 of interleaved stereo values is frame 7 / 2 = 3, so positions count frames, not
    // values.
    EXPECT_EQ(r.maxMagnitudePosition, 3u);
    EXPECT_EQ(r.minNegativePosition, 3u);
}

TEST_F(LevelTest, StatusCodesOfUnusableFiles) {
    const std::string bad = m_dir.file("bad.wav");
    // This file is expected to be rejected as an invalid WAV format.
    test::WavBuilder().sampleRate(44100).dataBytes(100).writeTo(bad);
    const std::string noData = m_dir.file("nodata.wav");
    test::WavBuilder().noDataChunk().writeTo(noData);
    const std::string empty = m_dir.file("empty.wav");
    test::WavBuilder().data({}).writeTo(empty);
    // The data chunk claims more than the file holds.
    const std::string truncated = m_dir.file("truncated.wav");
    auto bytes = test::WavBuilder().channels(1).dataBytes(100).build();
    // In this canonical layout, offset 40 holds the data chunk size, now 200 for 100 real bytes.
    // The RIFF size at offset 4 is made to match the file (144 - 8 = 136 fits in one byte), so
    // only the data chunk disagrees.
    bytes[40] = 200;
    bytes[4] = static_cast<uint8_t>(bytes.size() - 8);
    test::WriteBytes(truncated, bytes);
    const std::pair<std::string, uint8_t> cases[] = {
        {m_dir.file("missing.wav"), kStatusFileNotExist},
        {m_dir.path(), kStatusErrorOpenFile},
        {bad, kStatusInvalidWavFileFormat},
        {noData, kStatusNoDataChunk},
        {empty, kStatusNullSizeWavFile},
        {truncated, kStatusErrorMemoryStream},
    };
    for (const auto& [path, status] : cases) {
        WavPeakRecord r;
        AnalyseWavFile(path, r);
        EXPECT_EQ(r.status, status) << path;
        // Gain on each unusable file fails with the same status code the analysis reports.
        EXPECT_EQ(ApplyGainToWavFile(path, 1.5f), status) << path;
    }
    EXPECT_STREQ(AnalysisStatusName(6), "ANALISE_ERROR_TMEMORY_STREAM");
    EXPECT_STREQ(GainStatusName(2), "APPLY_GAIN_ERROR_OPEN_FILE");
    // Numbers without a name, such as 8 and 255, get the fallback name.
    EXPECT_STREQ(AnalysisStatusName(8), "UNCOWN ERROR");
    EXPECT_STREQ(GainStatusName(255), "UNCOWN ERROR");
}

TEST_F(LevelTest, GroupPicksTheFirstLoudestFileAndCountsEachFileOnce) {
    const std::string a = peakFile("a.wav", 800);
    const std::string b = peakFile("b.wav", 1000);
    const std::string c = peakFile("c.wav", 1000);
    const std::string link = m_dir.file("link.wav");
    ASSERT_EQ(::symlink(b.c_str(), link.c_str()), 0);
    // "- - -" and "" are skipped without counting as failures. The link and b are one file, and a
    // appears twice. That leaves three analysed files, and the link, listed before c, is the first
    // to reach 1000.
    const std::vector<std::string> paths = {"- - -", a, "", link, c, b, a};
    GroupPeakResult result;
    AnalyseWavGroup(paths, result, true, m_ui);
    EXPECT_EQ(result.analysedFiles, 3u);
    EXPECT_EQ(result.maxMagnitude, 1000u);
    EXPECT_EQ(result.position, 10u);
    EXPECT_EQ(result.loudestPath, link);
    EXPECT_EQ(result.failedFiles, 0u);
    EXPECT_EQ(m_ui.progressKind(), 'l');
    EXPECT_EQ(m_ui.progressTexts().front(), "Analizing WAV files...");
    EXPECT_TRUE(m_ui.boxes().empty());
}

TEST_F(LevelTest, AnalysisErrorsAreOfferedAsAReport) {
    const std::string good = peakFile("good.wav", 30000);
    const std::string missing = m_dir.file("gone.wav");
    m_ui.yes();
    EXPECT_FALSE(AnalyseCommand(std::vector<std::string>{missing, good}, m_ui));
    ASSERT_EQ(m_ui.boxes().size(), 2u);
    EXPECT_EQ(m_ui.boxes()[0].title, "Info");
    // The single Yes opens the error report; the result box follows it.
    EXPECT_EQ(m_ui.boxes()[0].text, "Found 1 errors when analize WAV files!!!\n\nShow errors ?");
    ASSERT_EQ(m_ui.reports().size(), 1u);
    EXPECT_EQ(m_ui.reports()[0].title, "Report: ERRORS");
    EXPECT_EQ(m_ui.reports()[0].lines,
              (std::vector<std::string>{"Found 1 errors when analize WAV files!!!",
                                        "ERROR: ANALISE_FILE_NOT_EXIST", "FILE.: " + missing}));
    EXPECT_EQ(m_ui.boxes()[1].title, "Analize Result:");
    // 20 * log10(30000 / 32768) = -0.766574 dB.
    EXPECT_EQ(m_ui.boxes()[1].text, "Analized 1 WAV files.\n\nLoudest WAV file path:\n\n" + good +
                                        "\n\nMax sample value:  30000 / -0.766574dB\nSample "
                                        "position..:  10");
}

TEST_F(LevelTest, EmptySelectionAnalysesNothing) {
    EXPECT_TRUE(AnalyseCommand({}, m_ui));
    EXPECT_EQ(m_ui.messages(), std::vector<std::string>{"Analize Result:|No analized WAV files !"});
    EXPECT_TRUE(m_ui.progressTexts().empty());
}

TEST_F(LevelTest, LoudEnoughSetNeedsNoNormalize) {
    // 32768 is 0 dB and 30935 is just above -0.5 dB, so neither file is touched.
    for (const int peak : {32768, 30935}) {
        m_ui.clear();
        const std::string path = peakFile("loud.wav", peak);
        const auto before = test::ReadBytes(path);
        EXPECT_TRUE(NormalizeCommand(std::vector<std::string>{path}, true, m_ui));
        ASSERT_EQ(m_ui.messages().size(), 2u);
        EXPECT_EQ(m_ui.messages()[1].rfind("Calculation Result:|No need to execute NORMALIZE to "
                                           "-0.5dB, \nbecouse curent max level alredy is ",
                                           0),
                  0u);
        EXPECT_EQ(test::ReadBytes(path), before);
    }
    EXPECT_EQ(m_ui.messages()[1],
              "Calculation Result:|No need to execute NORMALIZE to -0.5dB, \nbecouse curent max "
              "level alredy is -0.499996dB");
}

TEST_F(LevelTest, NormalizeAsksTwiceThenAppliesOneGainToEveryFile) {
    Values quiet(300, 0);
    quiet[3] = 16384;
    quiet[4] = -3;
    quiet[5] = 1;
    const std::string a = m_dir.file("a.wav");
    test::WavBuilder()
        .channels(1)
        .chunkBeforeData("LIST", {1, 2, 3, 4})
        .data(test::PcmBytes(quiet))
        .chunkAfterData("smpl", std::vector<uint8_t>(12, 7))
        .writeTo(a);
    const std::string b = peakFile("b.wav", 8000);
    const std::string hard = m_dir.file("hard.wav");
    ASSERT_EQ(::link(b.c_str(), hard.c_str()), 0);
    const auto aBefore = test::ReadBytes(a);

    // Yes to the calculation and No to the confirmation leaves every file as it was.
    m_ui.yes().no();
    EXPECT_FALSE(NormalizeCommand(std::vector<std::string>{a, b}, true, m_ui));
    EXPECT_EQ(test::ReadBytes(a), aBefore);
    ASSERT_EQ(m_ui.boxes().size(), 3u);
    EXPECT_EQ(m_ui.boxes()[1].title, "Calculation Result:");
    // The peak of 16384 gives -6.0206 dB. Reaching -0.5 dB takes +5.5206 dB, a factor of
    // x1.888122.
    EXPECT_EQ(m_ui.boxes()[1].text,
              "Curent max sample level in samples:  16384\nCurent max sample level in db:  "
              "-6.020600dB\nPossible GAIN to -0.5dB:  +5.520600dB\nPossible GAIN in coefficent:  "
              "x1.888122\n\nContinue with NORMALISE ?");
    EXPECT_EQ(m_ui.boxes()[2].title, "Start NORMALIZE:");
    EXPECT_EQ(m_ui.boxes()[2].text, "Are You Sure ?");

    m_ui.clear();
    m_ui.yes().yes();
    // a is listed twice and hard is a hard link to b, yet each file is amplified only once.
    EXPECT_TRUE(NormalizeCommand(std::vector<std::string>{a, b, hard, a}, true, m_ui));
    EXPECT_EQ(m_ui.messages().back(), "Normalize procedure report|Normalize OK!");
    const float gain = DbToGain((GroupLevelDb(16384) + 0.5f) * -1.0f);
    Values expected = quiet;
    for (int16_t& v : expected) v = ApplyGainToValue(v, gain);
    // 16384 x 1.888122 rounds to 30935, just above the -0.5 dB boundary.
    EXPECT_EQ(expected[3], 30935);
    EXPECT_EQ(WavValues(a), expected);
    // Everything but the audio is as it was.
    const auto aAfter = test::ReadBytes(a);
    ASSERT_EQ(aAfter.size(), aBefore.size());
    // 12 for the RIFF header, 24 for the fmt chunk, 12 for the LIST chunk and 8 for the data
    // header give the 56 bytes before the samples. The last 20 bytes are the smpl chunk (8 + 12).
    const size_t dataAt = 12 + 24 + 12 + 8;
    EXPECT_TRUE(std::equal(aAfter.begin(), aAfter.begin() + dataAt, aBefore.begin()));
    EXPECT_TRUE(std::equal(aAfter.end() - 20, aAfter.end(), aBefore.end() - 20));
    // b and its hard link: one file, amplified once.
    EXPECT_EQ(WavValues(b)[10], ApplyGainToValue(8000, gain));
    EXPECT_EQ(test::Inode(b), test::Inode(hard));
}

TEST_F(LevelTest, GainFailuresAreCountedAndReported) {
    const std::string good = peakFile("good.wav", 1000);
    // No temporary name fits beside a file whose name is this long.
    const std::string stuck = peakFile(std::string(250, 's'), 1000);
    const auto before = test::ReadBytes(stuck);
    m_ui.yes();
    // The returned count is the number of failed files. The good file is still amplified, 1000 x 2
    // = 2000, and the stuck file keeps its bytes.
    EXPECT_EQ(ApplyGainToWavGroup(std::vector<std::string>{good, stuck}, 2.0f, true, m_ui), 1u);
    EXPECT_EQ(test::ReadBytes(stuck), before);
    EXPECT_EQ(WavValues(good)[10], 2000);
    EXPECT_EQ(m_ui.boxes()[0].text,
              "Found 1 errors when aplly GAIN to WAV files!!!\n\nShow errors ?");
    EXPECT_EQ(m_ui.reports().at(0).lines,
              (std::vector<std::string>{"Found 1 errors when apply GAIN to WAV files!!!",
                                        "ERROR: APPLY_GAIN_ERROR_OPEN_FILE", "FILE.: " + stuck}));
    EXPECT_EQ(m_ui.progressKind(), 'w');
    // The progress window is closed again once the group is done.
    EXPECT_FALSE(m_ui.progressOpen());
}

}  // namespace
}  // namespace kb::audio
