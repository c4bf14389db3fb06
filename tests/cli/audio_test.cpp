// kbank silence, level and normalize: exit statuses, output and the WAV files on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

// Packs the samples as little-endian 16-bit values: `loudValues` copies of `loud`, then
// `quietValues` zeros, two bytes each, so pcm(1100, 1000, 617) gives (1100 + 617) x 2 = 3434
// bytes. A negative `loud` is cast to uint16_t, so its two's-complement bytes are stored; -16384
// becomes 0x00, 0xC0.
std::vector<uint8_t> pcm(size_t loudValues, int16_t loud, size_t quietValues) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < loudValues + quietValues; ++i) {
        const auto v = static_cast<uint16_t>(i < loudValues ? loud : 0);
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

class AudioCli : public KbankCli {
protected:
    // A mono file of 1100 frames at `loud` followed by `silentFrames` zero frames.
    std::string wav(const std::string& name, size_t silentFrames, int16_t loud = 1000) {
        const std::string p = path(name).string();
        // With one channel each frame is one 2-byte value, so the 1100 loud frames always take
        // 2200 bytes; the size checks below expect a 44-byte header in front of them.
        kb::test::WavBuilder().channels(1).data(pcm(1100, loud, silentFrames)).writeTo(p);
        return p;
    }
    // A script whose multisample 3 uses `paths` in slots 0, 1, ...
    std::string script(const std::vector<std::string>& paths) {
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        // Each call writes the same bank.kbs, so a second call in one test replaces the first
        // script.
        for (size_t k = 0; k < paths.size(); ++k) bank->multisamplePath(3, k) = paths[k];
        kb::test::TestUi ui;
        const std::string p = path("bank.kbs").string();
        EXPECT_TRUE(kb::bank::SaveBankScript(*bank, p, ui));
        return p;
    }
    static size_t sizeOf(const std::string& p) { return readFile(p).size(); }
};

TEST_F(AudioCli, SilenceReportPrintsTheReportLines) {
    const std::string bank = script({wav("a.wav", 617)});
    // The 617 zero frames of a mono 16-bit file are 617 x 2 = 1234 bytes, the "Removed: 1 234
    // bytes" expected when --no-fade counts nothing as fade.
    RunResult r = kbank({"silence", "report", "end", bank, "--no-fade"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Takes everything up to and including the first "-\n", that is the two title lines and the
    // line of 59 dashes.
    EXPECT_EQ(r.out.substr(0, r.out.find("-\n") + 2),
              "Report: Scan Report\nREPORT: Delete empty samples from end of WAV files!\n" +
                  std::string(59, '-') + "\n");
    EXPECT_NE(
        r.out.find("Treshold value:  +/-0     Removed: 1 234 bytes,      In Fades: 0 bytes.\n"),
        std::string::npos)
        << r.out;
    r = kbank({"silence", "report", "end", bank});
    // Without --no-fade, 192 of the 1234 silent bytes are counted as fade, leaving 1234 - 192 =
    // 1042 removed.
    EXPECT_NE(r.out.find("Removed: 1 042 bytes,      In Fades: 192 bytes."), std::string::npos);
    r = kbank({"silence", "report", "start", bank});
    ASSERT_EQ(r.status, 0) << r.err;
    // The file begins with loud values, so trimming its start removes nothing; the threshold shown
    // is +/-3.
    EXPECT_NE(r.out.find("Treshold value:  +/-3     Removed: 0 bytes, \n"), std::string::npos);
}

TEST_F(AudioCli, TrimNeedsBothAnswersAndAValidThreshold) {
    const std::string file = wav("a.wav", 617);
    const std::string bank = script({file});
    const size_t before = sizeOf(file);
    // Each of these runs exits 2: the first has no answer, and thresholds 15 (end) and 20 (start)
    // are refused even with --yes.
    EXPECT_EQ(kbank({"silence", "trim", "end", bank, "--threshold", "10"}).status, 2);
    EXPECT_EQ(kbank({"silence", "trim", "end", bank, "--threshold", "15", "--yes"}).status, 2);
    EXPECT_EQ(kbank({"silence", "trim", "start", bank, "--threshold", "20", "--yes"}).status, 2);
    // Answering No exits 1, and the next line checks that none of these runs touched the file.
    EXPECT_EQ(kbank({"--no", "silence", "trim", "end", bank, "--threshold", "10"}).status, 1);
    EXPECT_EQ(sizeOf(file), before);

    const RunResult r =
        kbank({"silence", "trim", "end", bank, "--threshold", "0", "--no-fade", "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.err.find("Sample Editor: Null samples: 617 samples = 1 234 bytes.\nTotal samples in "
                   "fades: 0 samples = 0 bytes."),
        std::string::npos)
        << r.err;
    // Only the 617 zero frames go, leaving the header and the 1100 loud frames: 44 + 2200 bytes.
    EXPECT_EQ(sizeOf(file), 44u + 2200u);
}

TEST_F(AudioCli, FixedStartCutChecksTheCountAndCutsAFileInThreeSlotsOnce) {
    const std::string file = wav("a.wav", 0);
    const std::string link = path("link.wav").string();
    // The script lists the file twice and a symlink to it once; all three resolve to one file.
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const std::string bank = script({file, file, link});
    RunResult r = kbank({"--yes", "silence", "cut-start", bank, "--frames", "abc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Invalid Value!: ERROR"), std::string::npos) << r.err;
    // 2049 is one more than the 2048 frames the command accepts; the size check after it shows
    // both refusals left the file whole.
    r = kbank({"--yes", "silence", "cut-start", bank, "--frames", "2049"});
    EXPECT_NE(r.err.find("Max samples for remove is 2048!: ERROR"), std::string::npos) << r.err;
    EXPECT_EQ(sizeOf(file), 44u + 2200u);

    r = kbank({"silence", "cut-start", bank, "--frames", "100", "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 2200 - 100 x 2 = 2000 bytes remain, so the file shared by three slots was cut once, not
    // three times.
    EXPECT_EQ(sizeOf(file), 44u + 2000u);
    EXPECT_NE(r.err.find("Removed 100 aligned to MONO samples >> equal to 200 bytes."),
              std::string::npos);
}

TEST_F(AudioCli, LevelOfFilesAndOfAMultisample) {
    const std::string a = wav("a.wav", 0, 1000);
    const std::string b = wav("b.wav", 0, -16384);
    // b's magnitude 16384 beats a's 1000, and 20 x log10(16384 / 32768) = -6.0206 dB; its loud
    // values start at frame 0, hence position 0.
    RunResult r = kbank({"level", a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Analize Result:: Analized 2 WAV files.\n\nLoudest WAV file path:\n\n" +
                         b + "\n\nMax sample value:  16384 / -6.020600dB\nSample position..:  0"),
              std::string::npos)
        << r.err;

    // Slot 0 holds "- - -" and slot 1 the real file; only one file is analyzed.
    r = kbank({"level", script({"- - -", a}), "--ms", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Analized 1 WAV files."), std::string::npos) << r.err;

    // A missing file exits 1: the error report goes to stdout, the result message to stderr.
    r = kbank({"--yes", "level", path("missing.wav").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "Report: ERRORS\nFound 1 errors when analize WAV files!!!\nERROR: "
              "ANALISE_FILE_NOT_EXIST\nFILE.: " +
                  path("missing.wav").string() + "\n");
    EXPECT_NE(r.err.find("Analize Result:: No analized WAV files !"), std::string::npos);
}

TEST_F(AudioCli, NormalizeRaisesTheMultisampleTogether) {
    const std::string a = wav("a.wav", 10, 16384);
    const std::string b = wav("b.wav", 10, 8192);
    const std::string bank = script({a, b});
    // Without an answer, normalizing exits 2 before any file is changed.
    EXPECT_EQ(kbank({"normalize", bank, "--ms", "3"}).status, 2);
    const RunResult r = kbank({"normalize", bank, "--ms", "3", "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Normalize procedure report: Normalize OK!"), std::string::npos) << r.err;
    const auto first = [](const std::string& p) {
        const std::string bytes = readFile(p);
        // Bytes 44 and 45 are the first sample after the header, joined little-endian and read as
        // signed.
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[44]) |
                                    (static_cast<uint8_t>(bytes[45]) << 8));
    };
    // Both files get the same gain, set by the louder a: 16384 becomes 30935, so b's 8192 is
    // raised by the same factor instead of to full scale on its own.
    EXPECT_EQ(first(a), 30935);
    EXPECT_EQ(first(b), 15467);  // 8192 x 1.888122 = 15467.5 in single precision, rounded down
}

}  // namespace
