/*
 * Exercises the silence-trimming functions on real WAV files. Each test writes PCM values into the
 * fixture's temporary directory and runs RemoveEndSilence, RemoveStartSilence or RemoveFixedStart
 * on a list of paths. It then reads the file back and checks the returned SilenceCounters, where
 * removed and fade count individual values rather than frames. The second fixture drives the
 * bank-level commands instead: it stores paths in multisample slots of a shared Bank, cleared
 * before each test, and checks what the TestUi recorded as boxes, messages, reports and progress.
 * Answers to confirmation boxes are queued on m_ui with yes() and no() before each command call.
 */
#include "audio/silence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "audio_files.h"
#include "bank/bank.h"
#include "support/test_ui.h"

namespace kb::audio {
namespace {

using test::WavValues;
using test::WriteWav;
using Values = std::vector<int16_t>;

// Well above every threshold used here (the reports go up to 190), so loud frames never count as
// silent and mark where the silent tail or head begins.
constexpr int16_t kLoud = 1000;

// `loudFrames` frames of kLoud followed by `tail` (interleaved values).
Values loudThen(size_t loudFrames, uint16_t channels, const Values& tail) {
    // The tail is appended as given, so it must hold a whole number of frames; e.g. loudThen(2, 2,
    // {0, 11}) gives {1000, 1000, 1000, 1000, 0, 11}.
    Values v(loudFrames * channels, kLoud);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

Values repeat(size_t n, int16_t value) {
    return Values(n, value);
}

class SilenceTest : public ::testing::Test {
protected:
    // Writes the values under name in the temporary directory and returns the full path; the case
    // loops below reuse one name, so each iteration writes that file afresh.
    std::string wav(const std::string& name, uint16_t channels, const Values& values) {
        const std::string path = m_dir.file(name);
        WriteWav(path, channels, values);
        return path;
    }
    // Turns a braced list into the vector of paths the silence functions take, so calls read
    // list({a, b}).
    std::vector<std::string> list(std::initializer_list<std::string> paths) { return paths; }

    // Owns every file a test writes; entries() later shows whether anything else was left beside
    // them.
    test::ScopedTempDir m_dir;
    test::TestUi m_ui;
};

TEST_F(SilenceTest, ValueAtTheThresholdIsSilentOneAboveIsNot) {
    struct Case {
        uint16_t channels;
        int threshold;
        Values tail;
        size_t silentFrames;
    };
    // Each tail follows 1100 loud frames and a frame is silent when every value's magnitude is at
    // most the threshold. With T=10 and tail {11, 10, -10, 0}, 11 is loud and the last three are
    // not, so 3 frames go. In the last stereo case the final frame (0, 11) is loud, so nothing
    // goes.
    const Case cases[] = {
        {1, 10, {11, 10, -10, 0}, 3},
        {1, 10, {-11, -10, 10}, 2},
        {1, 0, {1, 0, 0}, 2},
        {1, 0, {-1, 0}, 1},
        {1, 100, {101, -100, 100}, 2},
        // Stereo: one loud channel makes the frame loud.
        {2, 10, {0, 11, 10, -10, 0, 0}, 2},
        {2, 10, {-11, 0, 0, 0}, 1},
        {2, 10, {5, 5, 0, 11}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "T=" << c.threshold << " C=" << c.channels);
        // 1100 loud frames keep every file above 1024 frames, so the minimum-size rule tested
        // further down cannot be what decides the result.
        const Values values = loudThen(1100, c.channels, c.tail);
        const std::string path = wav("f.wav", c.channels, values);
        const SilenceCounters counters = RemoveEndSilence(list({path}), c.threshold, false, m_ui);
        // removed counts values, not frames: 2 silent stereo frames count 4.
        EXPECT_EQ(counters.removed, c.silentFrames * c.channels);
        const Values expected(values.begin(), values.end() - c.silentFrames * c.channels);
        EXPECT_EQ(WavValues(path), expected);
    }
}

TEST_F(SilenceTest, FadeNeedsMoreThan96SilentFrames) {
    for (const uint16_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // With fading on, the last 96 silent frames are kept as a fade-out. So a tail of exactly
        // 96 frames leaves the file byte-for-byte unchanged, and 97 frames remove one frame.
        const std::string at96 =
            wav("a.wav", channels, loudThen(2000, channels, repeat(96 * channels, 0)));
        const auto before = test::ReadBytes(at96);
        SilenceCounters counters = RemoveEndSilence(list({at96}), 0, true, m_ui);
        EXPECT_EQ(test::ReadBytes(at96), before);
        EXPECT_EQ(counters.removed, 0u);
        EXPECT_EQ(counters.fade, 0u);

        const std::string at97 =
            wav("b.wav", channels, loudThen(2000, channels, repeat(97 * channels, 0)));
        counters = RemoveEndSilence(list({at97}), 0, true, m_ui);
        // 96 of the 97 silent frames stay as the fade, so 2000 + 96 frames remain; fade counts
        // those kept values, 96 per channel.
        EXPECT_EQ(WavValues(at97).size(), (2000u + 96u) * channels);
        EXPECT_EQ(counters.removed, 1u * channels);
        EXPECT_EQ(counters.fade, 96u * channels);
    }
}

// Run k of the fade (C values from the last value of the last loud frame on) is scaled by
// (96 - k) / 96, truncated toward zero.
Values expectedFade(const Values& original, size_t channels, size_t keptFrames, size_t first) {
    // Starts from the kept frames; the loop then scales 96 values per channel beginning at first,
    // which lies inside the last loud frame. For mono with first = 1499, k = 0 leaves index 1499
    // at 96/96 and k = 95 scales index 1594 by 1/96. Index 1595, the last kept, is untouched.
    Values out(original.begin(), original.begin() + keptFrames * channels);
    for (size_t k = 0; k < 96; ++k) {
        for (size_t v = 0; v < channels; ++v) {
            const size_t at = first + k * channels + v;
            // Widened to int before multiplying so 32767 * 96 does not overflow int16; the factor
            // is at most 1, so the result fits back into int16.
            out[at] = static_cast<int16_t>(int{original[at]} * int(96 - k) / 96);
        }
    }
    return out;
}

TEST_F(SilenceTest, MonoFadeStartsAtTheLastLoudSample) {
    Values tail;
    for (int i = 0; i < 200; ++i)
        tail.push_back(static_cast<int16_t>((i % 2 ? -1 : 1) * (100 - i % 7)));
    Values values = loudThen(1500, 1, tail);
    // A value far from the tail's marks the start of the fade: it is the last loud sample, scaled
    // by 96/96.
    values[1499] = 30000;
    const std::string path = wav("m.wav", 1, values);
    const SilenceCounters counters = RemoveEndSilence(list({path}), 100, true, m_ui);
    const Values got = WavValues(path);
    ASSERT_EQ(got.size(), 1500u + 96u);
    EXPECT_EQ(got[1499], 30000);          // factor 96/96
    EXPECT_EQ(got[1500], 100 * 95 / 96);  // 98
    EXPECT_EQ(got[1501], -99 * 94 / 96);  // -96: truncated toward zero
    EXPECT_EQ(got[1595], values[1595]);   // the final kept sample is not scaled
    EXPECT_EQ(got, expectedFade(values, 1, 1596, 1499));
    EXPECT_EQ(counters.removed, 200u - 96u);
    EXPECT_EQ(counters.fade, 96u);
}

TEST_F(SilenceTest, StereoFadeRunsPairTheRightValueWithTheNextLeft) {
    Values tail;
    // Every tail value is -90 or 77, within threshold 90, so all 200 stereo frames are silent.
    for (int i = 0; i < 400; ++i) tail.push_back(static_cast<int16_t>(i % 3 == 0 ? -90 : 77));
    Values values = loudThen(1200, 2, tail);
    // Extremes in the last loud frame: the left value precedes the fade and the right one starts
    // it with factor 96/96, so both survive unchanged.
    values[2 * 1199] = -32768;
    values[2 * 1199 + 1] = 32767;
    const std::string path = wav("s.wav", 2, values);
    const SilenceCounters counters = RemoveEndSilence(list({path}), 90, true, m_ui);
    const Values got = WavValues(path);
    ASSERT_EQ(got.size(), 2u * (1200 + 96));
    EXPECT_EQ(got[2 * 1199], -32768);  // left of the last loud frame: before the fade
    EXPECT_EQ(got[2 * 1199 + 1], 32767);
    // first = 2 * 1200 - 1 = 2399 is that right value, so run k scales the right value of frame
    // 1199 + k together with the left value of frame 1200 + k. 1296 frames are kept: 1200 loud
    // plus 96.
    EXPECT_EQ(got, expectedFade(values, 2, 1296, 2 * 1200 - 1));
    EXPECT_EQ(counters.removed, 2u * (200 - 96));
    EXPECT_EQ(counters.fade, 192u);
}

TEST_F(SilenceTest, AllSilentFileBecomesEmptyOrKeepsARampedFade) {
    // Every value equals the threshold, which still counts as silent, so without fading all 1500
    // frames go and only the header of an empty data chunk is left.
    const std::string plain = wav("plain.wav", 1, repeat(1500, 50));
    SilenceCounters counters = RemoveEndSilence(list({plain}), 50, false, m_ui);
    EXPECT_EQ(test::ReadBytes(plain), test::WavBuilder().channels(1).data({}).build());
    EXPECT_EQ(counters.removed, 1500u);

    const std::string faded = wav("faded.wav", 1, repeat(1500, -50));
    // With no loud sample at all the fade starts at index 0: got[0] stays -50, and got[95] is -50
    // * 1 / 96, which truncates to 0.
    counters = RemoveEndSilence(list({faded}), 50, true, m_ui);
    const Values got = WavValues(faded);
    ASSERT_EQ(got.size(), 96u);
    for (size_t k = 0; k < 96; ++k) EXPECT_EQ(got[k], -50 * int(96 - k) / 96) << k;
    EXPECT_EQ(counters.removed, 1500u - 96u);
    EXPECT_EQ(counters.fade, 96u);
}

TEST_F(SilenceTest, FilesBelow1024FramesAreNeverTouched) {
    // 1023 frames is one short of the limit. The stereo file holds 2046 values but still only 1023
    // frames, so the limit is counted in frames. The 1024-frame file is all zeros and is emptied.
    const std::string mono = wav("mono.wav", 1, repeat(1023, 0));
    const std::string stereo = wav("stereo.wav", 2, repeat(2 * 1023, 0));
    const std::string handled = wav("handled.wav", 1, repeat(1024, 0));
    const auto monoBytes = test::ReadBytes(mono);
    const auto stereoBytes = test::ReadBytes(stereo);
    // The 0 is an index into the start threshold table, not a threshold; index 0 means T = 0.
    const SilenceCounters counters = RemoveStartSilence(list({mono, stereo, handled}), 0, m_ui);
    EXPECT_EQ(test::ReadBytes(mono), monoBytes);
    EXPECT_EQ(test::ReadBytes(stereo), stereoBytes);
    EXPECT_TRUE(WavValues(handled).empty());
    EXPECT_EQ(counters.removed, 1024u);
}

TEST_F(SilenceTest, StartCutsUseTheStartThresholdTable) {
    const Values values = [] {
        // Head values against thresholds 0, 3 and 10. At T = 0 only the first 0 is silent. At T =
        // 3 the 3 and -3 are silent too, and 4 is the first loud value. At T = 10 all four go.
        Values v = {0, 3, -3, 4};
        v.resize(1100, kLoud);
        return v;
    }();
    const size_t expectedCut[kStartCommandCount] = {1, 3, 4};  // T = 0, 3, 10
    for (size_t index = 0; index < kStartCommandCount; ++index) {
        // Rewritten from the original values each round, because the previous round cut the file.
        const std::string path = wav("start.wav", 1, values);
        const SilenceCounters counters = RemoveStartSilence(list({path}), index, m_ui);
        EXPECT_EQ(counters.removed, expectedCut[index]);
        EXPECT_EQ(WavValues(path), Values(values.begin() + expectedCut[index], values.end()));
    }
}

TEST_F(SilenceTest, FixedCutRemovesFramesOnlyFromFilesThatHoldThem) {
    Values stereo;
    // Each value equals its index, so the remaining values show exactly where the cut fell.
    for (int i = 0; i < 2 * 2048; ++i) stereo.push_back(static_cast<int16_t>(i));
    const std::string exact = wav("exact.wav", 2, stereo);
    const std::string shorter = wav("short.wav", 1, repeat(1500, 7));
    const auto shortBytes = test::ReadBytes(shorter);
    // Cutting 2048 frames from a file of exactly 2048 stereo frames empties it, leaving the
    // 44-byte header. The 1500-frame mono file holds fewer than 2048 frames, so it is left
    // byte-for-byte as it was and adds nothing to removed.
    SilenceCounters counters = RemoveFixedStart(list({exact, shorter}), 2048, m_ui);
    EXPECT_TRUE(WavValues(exact).empty());
    EXPECT_EQ(test::ReadBytes(exact).size(), 44u);
    EXPECT_EQ(test::ReadBytes(shorter), shortBytes);
    EXPECT_EQ(counters.removed, 2u * 2048);

    const std::string one = wav("one.wav", 2, stereo);
    // One stereo frame is two values, so the result starts at the third value and removed is 2.
    counters = RemoveFixedStart(list({one}), 1, m_ui);
    EXPECT_EQ(WavValues(one), Values(stereo.begin() + 2, stereo.end()));
    EXPECT_EQ(counters.removed, 2u);
}

TEST_F(SilenceTest, RewriteDropsOtherChunksAndWritesTheCanonicalHeader) {
    const Values values = loudThen(1100, 2, repeat(20, 0));
    const std::string path = m_dir.file("chunks.wav");
    // A LIST chunk sits before the data and a smpl chunk after it. The rewritten file must equal a
    // builder output holding only the format and data, so both chunks are dropped.
    test::WavBuilder()
        .channels(2)
        .chunkBeforeData("LIST", {'I', 'N', 'F', 'O', 1, 2, 3})
        .data(test::PcmBytes(values))
        .chunkAfterData("smpl", std::vector<uint8_t>(36, 9))
        .writeTo(path);
    // Threshold 0 with 20 zero values at the end: 10 stereo frames are removed.
    RemoveEndSilence(list({path}), 0, false, m_ui);
    const Values kept(values.begin(), values.end() - 20);
    const auto expected = test::WavBuilder().channels(2).data(test::PcmBytes(kept)).build();
    EXPECT_EQ(test::ReadBytes(path), expected);
    EXPECT_EQ(expected.size(), 44u + kept.size() * 2);  // RIFF size = data size + 36
}

TEST_F(SilenceTest, FileUsedInSeveralSlotsIsCutOnce) {
    Values values;
    for (int i = 0; i < 3000; ++i) values.push_back(static_cast<int16_t>(i));
    const std::string path = wav("shared.wav", 1, values);
    const std::string link = m_dir.file("link.wav");
    const std::string hard = m_dir.file("hard.wav");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    // The same file again, through a spelling that differs only as text.
    const std::string dotted = m_dir.path() + "/./shared.wav";
    const SilenceCounters counters =
        RemoveFixedStart(list({path, "- - -", path, link, "", hard, dotted}), 100, m_ui);
    EXPECT_EQ(counters.removed, 100u);
    const Values expected(values.begin() + 100, values.end());
    EXPECT_EQ(WavValues(path), expected);
    EXPECT_EQ(WavValues(hard), expected);  // the hard link names the new file too
    // Equal inodes show that after the rewrite, path and hard link are still two names of one
    // file.
    EXPECT_EQ(test::Inode(hard), test::Inode(path));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link still points at the rewritten file
}

TEST_F(SilenceTest, RewrittenFileKeepsItsPermissionBitsAndNoTemporaryIsLeft) {
    const std::string path = wav("perm.wav", 1, loudThen(1100, 1, repeat(10, 0)));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    RemoveEndSilence(list({path}), 0, false, m_ui);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the original name remains, so nothing used during the rewrite was left in the
    // directory.
    EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"perm.wav"});
}

TEST_F(SilenceTest, FileThatCannotBeRewrittenIsLeftAsItWasAndReported) {
    // No temporary name fits beside a file whose name is this long.
    const std::string path = wav(std::string(250, 'n'), 1, loudThen(1100, 1, repeat(10, 0)));
    const auto before = test::ReadBytes(path);
    const SilenceCounters counters = RemoveEndSilence(list({path}), 0, false, m_ui);
    // A failed rewrite must leave the bytes as they were, count nothing, record the path once in
    // failures, close the progress display and leave no stray file in the directory.
    EXPECT_EQ(test::ReadBytes(path), before);
    EXPECT_EQ(counters.removed, 0u);
    ASSERT_EQ(counters.failures.size(), 1u);
    EXPECT_EQ(counters.failures[0].path, path);
    EXPECT_FALSE(m_ui.progressOpen());
    EXPECT_EQ(m_dir.entries().size(), 1u);
}

TEST_F(SilenceTest, MissingAndRejectedFilesAreSkippedQuietly) {
    const std::string bad = m_dir.file("bad.wav");
    // Written with an explicit 44100 sample rate. Although it is fully silent and long enough, it
    // is skipped like the missing file: no bytes change, nothing is counted, and it adds no
    // failure or message.
    test::WavBuilder()
        .channels(1)
        .sampleRate(44100)
        .data(test::PcmBytes(repeat(2000, 0)))
        .writeTo(bad);
    const auto badBytes = test::ReadBytes(bad);
    const SilenceCounters counters =
        RemoveStartSilence(list({m_dir.file("missing.wav"), bad}), 0, m_ui);
    EXPECT_EQ(test::ReadBytes(bad), badBytes);
    EXPECT_EQ(counters.removed, 0u);
    EXPECT_TRUE(counters.failures.empty());
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST(SilenceParse, FrameCountText) {
    // Surrounding spaces and a leading sign are accepted, and negatives parse as themselves. Empty
    // text, text that is not a whole integer and values too large all give -1, so a parsed "-1"
    // and bad input look the same; the fixed-count command rejects both with one message.
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"12", 12},  {" 12 ", 12}, {"+5", 5},   {"-3", -3},         {"2048", 2048},
        {"", -1}, {"abc", -1}, {"12x", -1},  {"1.5", -1}, {"99999999999", -1}};
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseFrameCount(text), value) << text;
}

// The commands over a bank: one bank for the suite (it is large), cleared for every test.
class SilenceCommandTest : public SilenceTest {
protected:
    // One Bank for the whole suite, built once because it is large; SetUp clears it before every
    // test so slot paths set by one test cannot reach the next.
    static void SetUpTestSuite() { s_bank = std::make_unique<bank::Bank>(); }
    static void TearDownTestSuite() { s_bank.reset(); }
    void SetUp() override { bank::ClearBank(*s_bank); }
    bank::Bank& bank() { return *s_bank; }

    // 1100 loud mono frames, then 617 frames of 60: silent from threshold 60 on.
    std::string tailOf617() {
        // 617 frames of value 60 after 1100 loud frames are silent for any threshold of 60 or
        // more, and 617 * 2 = 1234 bytes of 16-bit mono.
        const std::string path = wav("tail.wav", 1, loudThen(1100, 1, repeat(617, 60)));
        // The first slot and slot (9999, 113) hold the same path, so the commands see the file
        // twice yet the totals count it once.
        bank().multisamplePath(1, 0) = path;
        bank().multisamplePath(9999, 113) = path;
        return path;
    }

    static std::unique_ptr<bank::Bank> s_bank;
};
std::unique_ptr<bank::Bank> SilenceCommandTest::s_bank;

TEST_F(SilenceCommandTest, EndCheckReportsBytesPerThreshold) {
    tailOf617();
    EXPECT_TRUE(CheckEndSilenceCommand(bank(), false, m_ui));
    ASSERT_EQ(m_ui.reports().size(), 1u);
    const auto& report = m_ui.reports()[0];
    EXPECT_EQ(report.title, "Report: Scan Report");
    ASSERT_EQ(report.lines.size(), 22u);
    EXPECT_EQ(report.lines[0], "REPORT: Delete empty samples from end of WAV files!");
    EXPECT_EQ(report.lines[1], std::string(59, '-'));
    EXPECT_EQ(report.lines[7],
              "Treshold value:  +/-50     Removed: 0 bytes,      In Fades: 0 bytes.");
    EXPECT_EQ(report.lines[8],
              "Treshold value:  +/-60     Removed: 1 234 bytes,      In Fades: 0 bytes.");
    EXPECT_EQ(report.lines[21],
              "Treshold value:  +/-190     Removed: 1 234 bytes,      In Fades: 0 bytes.");

    m_ui.clear();
    // With fading, 96 frames stay: (617 - 96) * 2 = 1042 bytes removed and 96 * 2 = 192 bytes in
    // fades.
    EXPECT_TRUE(CheckEndSilenceCommand(bank(), true, m_ui));
    EXPECT_EQ(m_ui.reports()[0].lines[8],
              "Treshold value:  +/-60     Removed: 1 042 bytes,      In Fades: 192 bytes.");
}

TEST_F(SilenceCommandTest, StartCheckReportsTheStartTable) {
    const std::string path = wav("s.wav", 1, [] {
        // 30 leading zeros, 60 bytes of mono, silent at every start threshold.
        Values v(30, 0);
        v.resize(1100, kLoud);
        return v;
    }());
    bank().multisamplePath(5, 3) = path;
    EXPECT_TRUE(CheckStartSilenceCommand(bank(), m_ui));
    const auto& lines = m_ui.reports().at(0).lines;
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "REPORT: Delete empty samples from START of WAV files!");
    EXPECT_EQ(lines[3], "Treshold value:  +/-3     Removed: 60 bytes, ");
    EXPECT_EQ(lines[4], "Treshold value:  +/-10     Removed: 60 bytes, ");
}

TEST_F(SilenceCommandTest, RemoveEndAsksTwiceThenShowsTheTotals) {
    const std::string path = tailOf617();
    const auto before = test::ReadBytes(path);
    // Confirms the first warning and declines the second, so the command returns false and the
    // file keeps every byte.
    m_ui.yes().no();
    EXPECT_FALSE(RemoveEndSilenceCommand(bank(), 60, false, m_ui));
    EXPECT_EQ(test::ReadBytes(path), before);

    m_ui.clear();
    m_ui.yes().yes();
    EXPECT_TRUE(RemoveEndSilenceCommand(bank(), 60, false, m_ui));
    // Threshold 60 makes the whole 617-frame tail silent, leaving only the 1100 loud frames.
    EXPECT_EQ(WavValues(path).size(), 1100u);
    ASSERT_EQ(m_ui.boxes().size(), 3u);
    EXPECT_EQ(m_ui.boxes()[0].title, "WARNING!!!");
    EXPECT_EQ(m_ui.boxes()[0].text,
              "WARNING!!!\nThis function try to remove silence from end of EVERY ONE WAV file "
              "loaded in you multisample list!\nThis will make permanent change in you WAV "
              "files!\n\nAre You Sure to continue?");
    EXPECT_EQ(m_ui.boxes()[1].text, "WARNING!!!\nAre You REALLY Sure to continue?");
    EXPECT_EQ(m_ui.messages(),
              std::vector<std::string>{"Sample Editor|Null samples: 617 samples = 1 234 bytes.\n"
                                       "Total samples in fades: 0 samples = 0 bytes."});
    // The progress display was opened with kind 'w' and is closed again once the command finishes.
    EXPECT_EQ(m_ui.progressKind(), 'w');
    EXPECT_FALSE(m_ui.progressOpen());
}

TEST_F(SilenceCommandTest, RemoveStartShowsTheRemovedCount) {
    const std::string path = wav("s.wav", 2, [] {
        // 20 leading zero values are 10 stereo frames; the message counts the 20 values as samples
        // at 2 bytes each.
        Values v(20, 0);
        v.resize(3000, kLoud);
        return v;
    }());
    bank().multisamplePath(2, 7) = path;
    m_ui.yes().yes();
    EXPECT_TRUE(RemoveStartSilenceCommand(bank(), 0, m_ui));
    EXPECT_EQ(m_ui.messages(),
              std::vector<std::string>{"Sample Editor|Removed samples: 20 samples = 40 bytes.\n"});
}

TEST_F(SilenceCommandTest, FixedCountInputIsChecked) {
    const std::string path = tailOf617();
    const auto before = test::ReadBytes(path);
    // Each refused input gets its own error and leaves the file alone: "abc" fails to parse, -1 is
    // negative, 0 is rejected separately, and 2049 is above the 2048 maximum.
    const std::pair<const char*, const char*> refused[] = {
        {"abc", "Invalid Value!|ERROR"},
        {"-1", "Invalid Value!|ERROR"},
        {"0", "No possible to remove 0 samples!|ERROR"},
        {"2049", "Max samples for remove is 2048!|ERROR"},
    };
    for (const auto& [input, message] : refused) {
        m_ui.clear();
        m_ui.yes().yes();
        EXPECT_FALSE(RemoveFixedStartCommand(bank(), m_ui, [&] { return std::string(input); }));
        EXPECT_EQ(m_ui.messages(), std::vector<std::string>{message});
    }
    EXPECT_EQ(test::ReadBytes(path), before);

    m_ui.clear();
    // An accepted count asks a third time, naming the count in the last box.
    m_ui.yes().yes().yes();
    EXPECT_TRUE(RemoveFixedStartCommand(bank(), m_ui, [] { return std::string("17"); }));
    EXPECT_EQ(m_ui.boxes()[2].text,
              "WARNING!!!\nAre You REALLY Sure to continue with REMOVING 17 samples?");
    EXPECT_EQ(m_ui.messages(),
              std::vector<std::string>{
                  "Sample Editor|Stereo samples are included in calculation like 2 mono "
                  "samples!\n\nTotally removed samples:\nRemoved 17 aligned to MONO samples >> "
                  "equal to 34 bytes.\n"});
    // 17 frames are cut from the start of the 1717-frame mono file; as mono the 17 samples are 34
    // bytes.
    EXPECT_EQ(WavValues(path).size(), 1100u + 617u - 17u);
}

TEST_F(SilenceCommandTest, FailedRewriteIsReported) {
    // The same overlong name as in FileThatCannotBeRewrittenIsLeftAsItWasAndReported, so the
    // rewrite fails; the command returns false and lists the file in an ERRORS report.
    const std::string path = wav(std::string(250, 'x'), 1, loudThen(1100, 1, repeat(10, 0)));
    bank().multisamplePath(1, 0) = path;
    m_ui.yes().yes();
    EXPECT_FALSE(RemoveEndSilenceCommand(bank(), 0, false, m_ui));
    ASSERT_EQ(m_ui.reports().size(), 1u);
    const auto& report = m_ui.reports()[0];
    EXPECT_EQ(report.title, "Report: ERRORS");
    ASSERT_EQ(report.lines.size(), 3u);
    EXPECT_EQ(report.lines[0],
              "Found 1 WAV files that could not be read or rewritten; they are unchanged!");
    EXPECT_EQ(report.lines[2], "FILE.: " + path);
}

}  // namespace
}  // namespace kb::audio
