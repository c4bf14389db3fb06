/*
 * Tests the step that converts a bank's sample files into the form the instrument plays, rewrites
 * the bank's paths to the converted copies, and reports what was converted, refused or already
 * fine. The fixture writes source audio under a "lib" folder of a temporary directory. It runs
 * PrepareBankSamples inside a workspace edit, so every path change becomes one undoable step.
 * Other tests call PrepareFiles directly on a list of files, with no edit or history. The cases
 * cover the report text, undo and redo, cancellation, report order, targets that would collide
 * with originals or each other, and CommonFolder.
 */
#include "audio/prepare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "bank/workspace.h"
#include "files/validation.h"
#include "support/audio_files.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::audio {
namespace {

namespace fs = std::filesystem;
using test::AudioSpec;

// A 24-bit PCM WAV: the tests treat it as a file that needs converting.
constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;

class PrepareTest : public ::testing::Test {
protected:
    // m_lib and m_out are built from m_dir, which works because m_dir is declared before them.
    // Neither folder is created here: audio() makes the library folders, and unfinishedFiles copes
    // with a destination that was never made.
    PrepareTest() : m_lib(m_dir.file("lib")), m_out(m_dir.file("out")) {}

    // An audio file below the library folder.
    std::string audio(const std::string& name, AudioSpec shape) {
        // Building the path from the name lets nested names such as "piano/C4.wav" reproduce their
        // folder layout, which the converted paths then mirror under m_out.
        const std::string path = m_lib + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        test::WriteAudio(path, shape, test::Sine(440, shape.rate));
        return path;
    }
    std::string canonical(const std::string& name) {
        const std::string path = m_lib + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        // A stereo WAV with 400 data bytes, made by WavBuilder; the tests expect preparation to
        // count it as already in the instrument's form.
        test::WavBuilder().channels(2).dataBytes(400).writeTo(path);
        return path;
    }

    PrepareSummary prepare(test::TestUi& ui) {
        // The summary is whatever the lambda returns; running inside edit() is what lets the
        // history test undo and redo the path changes.
        return m_ws.edit("Prepare Samples For The Instrument",
                         [&](editing::Edit& e) { return PrepareBankSamples(e, m_out, ui); });
    }

    // Files left in the destination tree that are not finished canonical files.
    std::vector<std::string> unfinishedFiles() const {
        std::vector<std::string> bad;
        if (!fs::exists(m_out))
            return bad;
        // Any regular file whose probe status is not Ok is listed, so a partly written target
        // would show up here.
        for (const auto& e : fs::recursive_directory_iterator(m_out))
            if (e.is_regular_file() &&
                bank::ProbeSampleFile(e.path().string()).status != bank::SampleFileStatus::Ok)
                bad.push_back(e.path().string());
        return bad;
    }

    // The working bank is the copy that edits change and undo restores.
    bank::Bank& bank() { return m_ws.working(); }

    test::ScopedTempDir m_dir;
    std::string m_lib;
    std::string m_out;
    bank::Workspace m_ws;
};

TEST_F(PrepareTest, PathsPointAtTheConvertedFilesUndoRestoresThemAndASecondRunFindsNothing) {
    // Expected outcome: C4 (24-bit at 44.1 kHz) and E4 (AIFF) are converted, D4 is already fine,
    // and the 3-channel file and the missing one are refused, giving 2, 1 and 2.
    const std::string c4 = audio("piano/C4.wav", {kWav24, 44100, 2, 4410});
    const std::string d4 = canonical("piano/D4.wav");
    const std::string e4 = audio("pad/E4.aif", {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 1, 480});
    const std::string surround =
        audio("pad/surround.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 3, 480});
    const std::string missing = m_lib + "/missing.wav";
    bank().multisamplePath(0, 0) = c4;
    bank().multisamplePath(0, 1) = d4;
    bank().multisamplePath(0, 2) = e4;
    bank().multisamplePath(0, 3) = surround;
    bank().multisamplePath(0, 4) = missing;
    // C4 is referenced from three places and E4 from two, yet each is converted once: converted
    // stays 2 and every reference is rewritten.
    bank().multisamplePath(9999, 113) = c4;
    bank().drumPath(5) = c4;
    bank().drumPath(32767) = e4;

    test::TestUi ui;
    const PrepareSummary s = prepare(ui);
    EXPECT_TRUE(s.ran);
    EXPECT_EQ(s.converted, 2u);
    EXPECT_EQ(s.alreadyFine, 1u);
    EXPECT_EQ(s.refused, 2u);
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, kPrepareReportTitle);
    const std::string newC4 = m_out + "/piano/C4.wav";
    // The target keeps the path below the sources' common folder (m_lib) and takes a .wav
    // extension, so "pad/E4.aif" becomes m_out + "/pad/E4.wav".
    const std::string newE4 = m_out + "/pad/E4.wav";
    EXPECT_EQ(ui.reports()[0].lines,
              (std::vector<std::string>{
                  "Prepared samples folder: " + m_out,
                  "Converted: 2   Already in the instrument's form: 1   Refused: 2   Clipped: 0",
                  "",
                  "Converted files:",
                  "1. " + c4 + " (WAV 24-bit, 44100 Hz, stereo) -> " + newC4,
                  "2. " + e4 + " (AIFF 16-bit, 48000 Hz, mono) -> " + newE4,
                  "",
                  "Refused files:",
                  "1. " + surround +
                      ": 3 channels: the instrument plays mono and stereo only (WAV 16-bit, 48000 "
                      "Hz, 3 channels)",
                  "2. " + missing + ": missing file",
                  "",
                  "Already in the instrument's form:",
                  "1. " + d4,
              }));

    const std::vector<std::string> after = {newC4, d4, newE4, surround, missing};
    const std::vector<std::string> before = {c4, d4, e4, surround, missing};
    // Only the first five multisample slots are compared; the other references are checked one by
    // one.
    const auto paths = [&] {
        std::vector<std::string> p(bank().multisamplePaths(0).begin(),
                                   bank().multisamplePaths(0).begin() + 5);
        return p;
    };
    EXPECT_EQ(paths(), after);
    EXPECT_EQ(bank().multisamplePath(9999, 113), newC4);
    EXPECT_EQ(bank().drumPath(5), newC4);
    EXPECT_EQ(bank().drumPath(32767), newE4);
    // 4410 frames at 44100 Hz become 4410 × 48000 / 44100 = 4800 frames at 48 kHz.
    EXPECT_EQ(test::ReadCanonical(newC4).frames(), 4800u);
    EXPECT_EQ(test::ReadCanonical(newE4).channels, 1);
    EXPECT_TRUE(unfinishedFiles().empty());
    EXPECT_TRUE(fs::exists(c4)) << "the originals stay";

    // The whole preparation is one history step, so a single undo restores all five slots, the far
    // slot and both drums.
    EXPECT_EQ(m_ws.history().stepCount(), 1u);
    ASSERT_TRUE(m_ws.undo());
    EXPECT_EQ(paths(), before);
    EXPECT_EQ(bank().multisamplePath(9999, 113), c4);
    EXPECT_EQ(bank().drumPath(5), c4);
    EXPECT_EQ(bank().drumPath(32767), e4);
    ASSERT_TRUE(m_ws.redo());
    EXPECT_EQ(paths(), after);

    test::TestUi again;
    const PrepareSummary second = prepare(again);
    // On the second run the converted copies are already in the instrument's form, so newC4, d4
    // and newE4 give 3 already fine; the two refusals remain.
    EXPECT_EQ(second.converted, 0u);
    EXPECT_EQ(second.alreadyFine, 3u);
    EXPECT_EQ(m_ws.history().stepCount(), 1u) << "nothing to do records no step";
}

TEST_F(PrepareTest, PreparedBankPassesValidation) {
    // FLAC at 96 kHz, extensible float WAV and 24-bit AIFF: three different kinds, all
    // convertible.
    bank().multisamplePath(3, 0) =
        audio("a/one.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 9600});
    bank().multisamplePath(3, 1) =
        audio("b/two.wav", {SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 44100, 1, 4410});
    bank().drumPath(0) =
        audio("drums/kick.aiff", {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 1, 4410});
    test::TestUi ui;
    EXPECT_EQ(CountConvertibleSampleFiles(bank()), 3u);
    EXPECT_EQ(prepare(ui).converted, 3u);
    bank::BankSizeInfo sizes;
    // ValidateBank returning 0 means the prepared bank raises no validation problem; the
    // convertible count then drops to 0.
    EXPECT_EQ(bank::ValidateBank(bank(), sizes, ui), 0u);
    EXPECT_EQ(CountConvertibleSampleFiles(bank()), 0u);
    // The common folder of "a/", "b/" and "drums/" is m_lib itself, so the drum keeps its "drums/"
    // subfolder.
    EXPECT_EQ(bank().drumPath(0), m_out + "/drums/kick.wav");
}

// Presses Cancel once the conversions have started, while files are being written.
class CancelWhileConverting : public test::TestUi {
public:
    void ProgressText(std::string_view text) override {
        TestUi::ProgressText(text);
        // Cancel is requested on the first "Converting" progress text, so it lands after the
        // conversions have begun rather than before.
        if (text.starts_with("Converting"))
            cancelAtNextPoll();
    }
};

TEST_F(PrepareTest, CancelChangesNoPathAndLeavesNoHalfWrittenFile) {
    // Twelve one-second 24-bit stereo FLAC files, each of which needs converting.
    for (int i = 0; i < 12; ++i)
        bank().multisamplePath(0, size_t(i)) =
            audio("s" + std::to_string(i) + ".flac",
                  {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 2, 44100});
    const std::vector<std::string> before(bank().multisamplePaths(0).begin(),
                                          bank().multisamplePaths(0).end());
    CancelWhileConverting ui;
    const PrepareSummary s = prepare(ui);
    // A cancelled run changes nothing: no report, progress closed, paths as before, no history
    // step, and no partial target left in m_out.
    EXPECT_TRUE(s.cancelled);
    EXPECT_FALSE(s.ran);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Info|Sample preparation cancelled: no path was changed."});
    EXPECT_TRUE(ui.reports().empty());
    EXPECT_FALSE(ui.progressOpen());
    EXPECT_EQ(std::vector<std::string>(bank().multisamplePaths(0).begin(),
                                       bank().multisamplePaths(0).end()),
              before);
    EXPECT_EQ(m_ws.history().stepCount(), 0u);
    EXPECT_TRUE(unfinishedFiles().empty());
}

// Many files on all cores: the report lists them in the order given, run after run.
TEST_F(PrepareTest, ReportOrderIsStable) {
    std::vector<std::string> files;
    // Names run from f100 down to f77, and lengths from 441 × 30 = 13230 frames down to 441 × 7 =
    // 3087.
    for (int i = 0; i < 24; ++i) {
        // Longer files first, so that the early ones finish last.
        files.push_back(
            audio("f" + std::to_string(100 - i) + ".wav", {kWav24, 44100, 1, 441 * (30 - i)}));
    }
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        test::TestUi ui;
        const PrepareSummary s = PrepareFiles(files, m_out, ui);
        ASSERT_EQ(s.converted, files.size());
        ASSERT_EQ(ui.reports().size(), 1u);
        const auto& lines = ui.reports()[0].lines;
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(lines[4 + i].rfind(std::to_string(i + 1) + ". " + files[i] + " (", 0), 0u)
                << lines[4 + i];
        // The second run's whole report must match the first, line for line.
        if (run == 0)
            first = lines;
        else
            EXPECT_EQ(lines, first);
    }
}

// Targets that would replace an original, or that two sources would share, are refused.
TEST_F(PrepareTest, TargetsNeverReplaceOriginalsOrEachOther) {
    const std::string deep = audio("x.wav", {kWav24, 48000, 1, 480});
    const std::string aif = audio("a.aif", {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 1, 480});
    const std::string flac = audio("a.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1, 480});
    const std::string fine = canonical("b.wav");
    const std::string b = audio("b.aiff", {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 1, 480});
    const auto original = [](const std::string& p) { return test::ReadCanonical(p).samples; };
    const auto fineBefore = original(fine);
    test::TestUi ui;
    // The destination is the library folder itself.
    const PrepareSummary s = PrepareFiles({deep, aif, flac, fine, b}, m_lib, ui);
    EXPECT_EQ(s.converted, 1u);
    EXPECT_EQ(s.refused, 3u);
    const auto& lines = ui.reports()[0].lines;
    // The report ends with the three refusals, a blank line, the "Already in the instrument's
    // form:" heading and one entry, so the refusals are end − 6 to end − 3.
    const std::vector<std::string> refused(lines.end() - 6, lines.end() - 3);
    EXPECT_EQ(refused,
              (std::vector<std::string>{
                  "1. " + deep + ": the converted file would replace the original " + deep,
                  "2. " + flac + ": its converted name " + m_lib + "/a.wav is taken by " + aif,
                  "3. " + b + ": the converted file would replace the original " + fine,
              }));
    EXPECT_EQ(original(fine), fineBefore);
    // a.wav comes from the 48 kHz AIFF, so no rate change: 480 frames in, 480 out.
    EXPECT_EQ(test::ReadCanonical(m_lib + "/a.wav").frames(), 480u);
}

TEST(CommonFolder, IsTheSharedPrefixCutBackToAFolder) {
    const struct {
        std::vector<std::string> paths;
        std::string folder;
    } cases[] = {
        {{}, ""},
        {{"/lib/piano/C4.wav"}, "/lib/piano/"},
        {{"/lib/Piano/C4.wav", "/lib/Pad/C4.wav"}, "/lib/"},
        {{"D:\\Lib\\Piano\\C4.wav", "D:\\Lib\\Pad\\C4.wav"}, "D:\\Lib\\"},
        {{"/lib/a.wav", "/lib/a.wav.bak"}, "/lib/"},
        {{"a.wav", "b.wav"}, ""},
    };
    // The cases show the prefix cut back to its last separator, with either kind of slash.
    // "/lib/Piano" and "/lib/Pad" share "/lib/P", which gives "/lib/". "a.wav" and "a.wav.bak"
    // give their folder, and names without any folder, or an empty list, give "".
    for (const auto& c : cases) EXPECT_EQ(CommonFolder(c.paths), c.folder);
}

}  // namespace
}  // namespace kb::audio
