/*
 * Runs kbank prepare on a bank script and on loose audio files, then checks the report on stdout,
 * where the converted files land and the exit statuses of usage errors. The writeScript helper
 * saves a cleared bank whose multisample and drum paths point at the files it is given, and the
 * tests first write real audio with the support writers so there is data to convert. The first
 * test follows one bank through three runs: the unprepared script fails to build, the prepared
 * script builds, and preparing that prepared script again converts nothing and writes the same
 * bytes. The other tests cover prepare with --to and no bank, and the argument combinations it
 * refuses with status 2.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/audio_files.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

// The same sample is placed in two slots (MS1 key 48 and MS2 key 0), yet the report lists two
// converted files in all, so a path used twice is converted only once.
void writeScript(const fs::path& script, const std::string& sample, const std::string& drum) {
    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    bank->multisampleAt(1).setName("Piano");
    bank->multisamplePath(1, 48) = sample;
    bank->multisamplePath(2, 0) = sample;
    bank->drumPath(1) = drum;
    kb::test::TestUi ui;
    ASSERT_TRUE(kb::bank::SaveBankScript(*bank, script.string(), ui));
}

TEST_F(KbankCli, PrepareRepointsTheBankSoThatItBuildsAndASecondRunChangesNothing) {
    fs::create_directories(path("lib/keys"));
    fs::create_directories(path("lib/drums"));
    const std::string sample = path("lib/keys/C4.wav").string();
    const std::string drum = path("lib/drums/kick.flac").string();
    // WAV 24-bit stereo at 44100 Hz and FLAC 16-bit mono at 96000 Hz, as the report below echoes
    // them back.
    kb::test::WriteAudio(sample, {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, 4410},
                         kb::test::Sine(440, 44100));
    kb::test::WriteAudio(drum, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 96000, 1, 9600},
                         kb::test::Sine(60, 96000));
    writeScript(path("s.kbs"), sample, drum);
    // With --no answering the build's question, building the unprepared bank exits 1.
    EXPECT_EQ(kbank({"--no", "build", path("s.kbs"), path("refused.kbb")}).status, 1);

    // prepare of a bank takes the script, the destination folder and the -o script it writes.
    RunResult r = kbank({"prepare", path("s.kbs"), path("out"), "-o", path("p.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = path("out").string();
    // Each file keeps its sub-folder below lib (keys, drums) inside out, and the FLAC file becomes
    // a .wav.
    EXPECT_EQ(r.out,
              "Report: Prepared Samples\nPrepared samples folder: " + out + "\n" +
                  "Converted: 2   Already in the instrument's form: 0   Refused: 0   Clipped: 0\n"
                  "\n"
                  "Converted files:\n"
                  "1. " +
                  sample + " (WAV 24-bit, 44100 Hz, stereo) -> " + out + "/keys/C4.wav\n" + "2. " +
                  drum + " (FLAC 16-bit, 96000 Hz, mono) -> " + out + "/drums/kick.wav\n");
    // prepare writes new files and leaves the source audio in place.
    EXPECT_TRUE(fs::exists(sample)) << "the original stays";
    r = kbank({"build", path("p.kbs"), path("b.kbb")});
    EXPECT_EQ(r.status, 0) << r.err;

    // Preparing the prepared script again: both paths already point at converted files, nothing is
    // converted, and p2.kbs has exactly the bytes of p.kbs.
    r = kbank({"prepare", path("p.kbs"), path("out"), "-o", path("p2.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Converted: 0   Already in the instrument's form: 2"), std::string::npos)
        << r.out;
    EXPECT_TRUE(readFile(path("p.kbs")) == readFile(path("p2.kbs")));
}

TEST_F(KbankCli, PrepareFilesWithoutABank) {
    const std::string a = path("in/a.aiff").string();
    const std::string b = path("in/sub/b.wav").string();
    fs::create_directories(path("in/sub"));
    kb::test::WriteAudio(a, {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 1, 480},
                         kb::test::Sine(440, 48000));
    // Three channels is a form prepare refuses: b is listed with its reason and nothing is written
    // for it, while a is converted to out/a.wav with its 480 frames.
    kb::test::WriteAudio(b, {SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 3, 441},
                         kb::test::Sine(440, 44100));
    const RunResult r = kbank({"prepare", "--to", path("out"), a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(kb::test::ReadCanonical(path("out/a.wav").string()).frames() == 480u);
    EXPECT_FALSE(fs::exists(path("out/sub/b.wav")));
    EXPECT_NE(r.out.find("1. " + b + ": 3 channels: the instrument plays mono and stereo only"),
              std::string::npos)
        << r.out;
}

TEST_F(KbankCli, PrepareUsageErrors) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    // Each case is a usage error with exit 2: a bank needs both a destination folder and -o, --to
    // needs at least one file, and --to cannot be combined with -o.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"prepare", path("a.kbs"), path("out")},          // no -o
             {"prepare", path("a.kbs"), "-o", path("b.kbs")},  // no destination
             {"prepare", "--to", path("out")},                 // no files
             {"prepare", "--to", path("out"), path("a.kbs"), "-o", path("b.kbs")},
         }) {
        const RunResult r = kbank(args);
        EXPECT_EQ(r.status, 2) << r.err;
    }
    // None of the refused runs wrote b.kbs.
    EXPECT_FALSE(fs::exists(path("b.kbs")));
}

}  // namespace
