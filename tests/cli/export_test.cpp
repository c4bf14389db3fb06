// kbank export, msn and common-path on a bank built by the project's own writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/bank_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

// The WAV sizes are chosen to give a known sector count in the export: 1400 bytes is 3 sectors of
// 512, while 600 and 900 bytes are 2 each.
class KbankExport : public KbankCli {
protected:
    // lib/Piano/C4.wav (stereo, 1,400 bytes: 3 sectors) in multisample 1 slot 60, lib/Pad/D4.wav in
    // multisample 2, lib/Drums/K.wav as drum sample 3; built into bank.kbb.
    void SetUp() override {
        KbankCli::SetUp();
        for (const char* folder : {"lib/Piano", "lib/Pad", "lib/Drums"})
            fs::create_directories(path(folder));
        kb::test::WavBuilder().channels(2).dataBytes(1400, 3).writeTo(
            path("lib/Piano/C4.wav").string());
        kb::test::WavBuilder().channels(1).dataBytes(600, 4).writeTo(
            path("lib/Pad/D4.wav").string());
        kb::test::WavBuilder().channels(1).dataBytes(900, 5).writeTo(
            path("lib/Drums/K.wav").string());
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        bank->multisampleAt(1).setName("Piano");
        bank->multisamplePath(1, 60) = path("lib/Piano/C4.wav").string();
        bank->multisampleAt(2).setName("Pad");
        bank->multisamplePath(2, 0) = path("lib/Pad/D4.wav").string();
        bank->drumPath(3) = path("lib/Drums/K.wav").string();
        kb::test::TestUi ui;
        ASSERT_TRUE(kb::bank::BuildBankFile(*bank, path("bank.kbb").string(), ui));
    }

    // The exported file's audio: the source's audio followed by the zero padding of its last
    // sector.
    static std::string paddedAudio(const std::string& wav, size_t sectors) {
        // Skips the 44 bytes the test takes as the header and pads with zeros to whole sectors,
        // for example 1400 bytes to 1536.
        std::string audio = readFile(wav).substr(44);
        audio.resize(sectors * 512, '\0');
        return audio;
    }
};

TEST_F(KbankExport, FullExportMirrorsTheLibrary) {
    RunResult r = kbank({"export", path("bank.kbb"), path("out")});
    // The full export asks a question; without --yes it is a usage error and creates no folder.
    EXPECT_EQ(r.status, 2) << "the warning question needs an answer";
    EXPECT_FALSE(fs::exists(path("out")));

    r = kbank({"--yes", "export", path("bank.kbb"), path("out")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Info: Export Complete Sucessfully!"), std::string::npos) << r.err;
    // The common path ".../lib/P" is a character prefix: it is replaced by the export folder
    // whole, so "Piano" and "Pad" lose their shared first letter.
    const std::string piano = readFile(path("out/iano/C4.wav"));
    // 1580 bytes is the 44-byte header plus 3 sectors of 512.
    ASSERT_EQ(piano.size(), 1580u);
    EXPECT_EQ(piano.substr(44), paddedAudio(path("lib/Piano/C4.wav"), 3));
    EXPECT_TRUE(fs::exists(path("out/iano/Piano.msn")));
    EXPECT_EQ(readFile(path("out/ad/D4.wav")).substr(44), paddedAudio(path("lib/Pad/D4.wav"), 2));
    EXPECT_TRUE(fs::exists(path("out/ad/Pad.msn")));
}

TEST_F(KbankExport, FlatExportsPrintTheirReport) {
    // An export of one multisample writes flat into the folder and prints its report on stdout.
    RunResult r = kbank({"export", path("bank.kbb"), path("one"), "--ms", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Report: Exported sample names\nExport OK!\nExported files count: 1\n\n" +
                         path("one/C4.wav").string() +
                         "\n\nExported MULTISAMPLE NAME: Piano.msn\n");

    // The range 0-10 includes drum sample 3; 900 bytes pad to 2 sectors.
    r = kbank({"export", path("bank.kbb"), path("drums"), "--drums", "0-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "Report: Exported sample names\nExport OK!\nExported Drum Samples WAV files count: 1\n\n" +
            path("drums/K.wav").string() + "\n");
    EXPECT_EQ(readFile(path("drums/K.wav")).substr(44), paddedAudio(path("lib/Drums/K.wav"), 2));

    r = kbank({"--yes", "export", path("bank.kbb"), path("tree"), "--drums", "all"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Exporting all drums mirrors each sample's full source path under the folder, appended to it
    // as text.
    EXPECT_TRUE(fs::exists(path("tree").string() + path("lib/Drums/K.wav").string()));
}

TEST_F(KbankExport, RefusalsAndUsageErrors) {
    // Multisample 5 has no samples, so the export is refused with status 1.
    RunResult r = kbank({"export", path("bank.kbb"), path("one"), "--ms", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error!: Not possible to EXPORT EMPTY multisample!"), std::string::npos)
        << r.err;
    // Same bytes under another extension: the file is not accepted as a bank, so the run fails
    // with status 1.
    fs::copy_file(path("bank.kbb"), path("bank.bin"));
    r = kbank({"export", path("bank.bin"), path("one"), "--ms", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error!: Not loaded VALID BANK FILE!"), std::string::npos) << r.err;
    // A single number, a reversed range, an out-of-range end and non-numbers are all usage errors,
    // as is giving --ms and --drums together.
    for (const char* bad : {"5", "3-1", "0-32768", "a-b"}) {
        EXPECT_EQ(kbank({"export", path("bank.kbb"), path("one"), "--drums", bad}).status, 2)
            << bad;
    }
    EXPECT_EQ(
        kbank({"export", path("bank.kbb"), path("one"), "--ms", "1", "--drums", "all"}).status, 2);
}

TEST_F(KbankExport, CommonPathAndNameFiles) {
    // The common path is a character prefix of all sample paths, so it ends at "lib/P", not at a
    // folder.
    RunResult r = kbank({"common-path", path("bank.kbb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path("lib/P").string() + "\n");

    // msn writes one name file per named multisample, in the folder of that multisample's WAV
    // files.
    r = kbank({"msn", path("bank.kbb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Report: Saved Multisamples Names\nCreated files: 2\n\n" +
                         path("lib/Piano/Piano.msn").string() + "\n" +
                         path("lib/Pad/Pad.msn").string() + "\n");
    EXPECT_TRUE(fs::exists(path("lib/Pad/Pad.msn")));
}

}  // namespace
