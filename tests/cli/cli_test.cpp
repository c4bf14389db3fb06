// Black-box tests of the installed kbank binary: exit statuses, output and bytes on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

TEST_F(KbankCli, NewThenInfoJsonShowsACleanBank) {
    const RunResult made = kbank({"new", path("a.kbs")});
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult info = kbank({"info", "--json", path("a.kbs")});
    ASSERT_EQ(info.status, 0) << info.err;
    const std::string& j = info.out;
    // The fixed sizes and zero counts that a newly made, empty script reports.
    for (const char* expected :
         {"\"kind\":\"script\"", "\"formatVersion\":2", "\"totalSize\":304300000", "\"sampleDataStart\":296089600",
          "\"sampleDataSize\":0", "\"namesDataSize\":8209376", "\"usedPresets\":0", "\"usedSounds\":0",
          "\"usedMultisamples\":0", "\"filledMultisampleSlots\":0", "\"usedDrumSamples\":0"}) {
        EXPECT_NE(j.find(expected), std::string::npos) << expected << " in " << j;
    }
    EXPECT_NE(j.find("\"storedPath\":\"" + path("a.kbs").string() + "\""), std::string::npos) << j;
    // The output is one JSON object: it starts with '{' and ends with "}\n".
    EXPECT_EQ(j.front(), '{');
    EXPECT_EQ(j.substr(j.size() - 2), "}\n");
    EXPECT_NE(info.err.find("Info: Script loading OK!"), std::string::npos);
}

TEST_F(KbankCli, ConvertOfAScriptGivesTheSameBytes) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    const RunResult r = kbank({"convert", path("a.kbs"), path("b.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Converting a script to a script gives back every byte unchanged.
    EXPECT_TRUE(readFile(path("a.kbs")) == readFile(path("b.kbs")));
}

TEST_F(KbankCli, BuildThenConvertGivesTheBuiltBankBack) {
    // A script with one stereo sample and one drum sample.
    kb::test::WavBuilder().channels(2).dataBytes(3000).writeTo(path("s.wav").string());
    kb::test::WavBuilder().channels(1).dataBytes(700, 7).writeTo(path("d.wav").string());
    {
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        bank->multisampleAt(1).setName("Piano");
        bank->multisamplePath(1, 48) = path("s.wav").string();
        bank->drumPath(1) = path("d.wav").string();
        bank->presetAt(0).setName("First");
        kb::test::TestUi ui;
        ASSERT_TRUE(kb::bank::SaveBankScript(*bank, path("s.kbs").string(), ui));
    }
    // Bank to script and back: the second build must equal the first byte for byte, so the
    // conversion keeps all the built bank holds.
    RunResult r = kbank({"build", path("s.kbs"), path("b.kbb")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = kbank({"convert", path("b.kbb"), path("c.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first build is renamed so the second build can write to b.kbb again and both can be
    // compared.
    fs::rename(path("b.kbb"), path("first.kbb"));
    r = kbank({"build", path("c.kbs"), path("b.kbb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(path("first.kbb")) == readFile(path("b.kbb")));

    const RunResult info = kbank({"info", "--json", path("b.kbb")});
    ASSERT_EQ(info.status, 0) << info.err;
    for (const char* expected : {"\"kind\":\"bank\"", "\"usedPresets\":1", "\"usedMultisamples\":1",
                                 "\"filledMultisampleSlots\":1", "\"usedDrumSamples\":1", "\"sampleDataSize\":4096"}) {
        EXPECT_NE(info.out.find(expected), std::string::npos) << expected << " in " << info.out;
    }
}

TEST_F(KbankCli, SizePrintsTheEstimate) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    const RunResult r = kbank({"size", path("a.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    // An empty bank's 304 300 000 bytes / 1 048 576 = 290.20, so MB here means 1 048 576 bytes.
    EXPECT_EQ(r.out,
              "Estimated Bank Size is:  290.20 MB  /  304 300 000 bytes\n\n"
              "Sample Data Size: 0 bytes\n"
              "Path/Names Data Size: 8 209 376 bytes\n");
}

TEST_F(KbankCli, VerifyReportsTheCoreMessageOnACorruptedFile) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    RunResult r = kbank({"verify", path("a.kbs")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK\n");
    {
        std::fstream f(path("a.kbs"), std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites the byte at offset 552 so that verify fails with status 1, FAILED on stdout
        // and the core message on stderr.
        f.seekp(512 + 40);
        f.put('\x7F');
    }
    r = kbank({"verify", path("a.kbs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "FAILED\n");
    EXPECT_NE(r.err.find("ERRORR: Invalid Script"), std::string::npos) << r.err;
}

TEST_F(KbankCli, QuestionsNeedAnAnswerWithoutATerminal) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    // A second new on an existing file asks to overwrite: with no answer it exits 2, --yes
    // overwrites (0), --no declines (1).
    RunResult r = kbank({"new", path("a.kbs")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Overwrite SCRIPT File: OVERWRITE SCRIPT FILE ? Are You Sure ?"), std::string::npos) << r.err;
    r = kbank({"new", path("a.kbs"), "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = kbank({"--no", "new", path("a.kbs")});
    EXPECT_EQ(r.status, 1) << r.err;
}

TEST_F(KbankCli, QuietHidesInformationButNotErrors) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    // --quiet after the command hides the information message, leaving stderr empty; on an error
    // the status is still 1.
    RunResult r = kbank({"verify", "--quiet", path("a.kbs")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    r = kbank({"-q", "verify", path("missing.kbs")});
    EXPECT_EQ(r.status, 1);
}

TEST_F(KbankCli, UsageErrorsExitWithTwo) {
    // No arguments, an unknown command, a missing argument, an unknown option, and --yes together
    // with --no.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"frobnicate"}, {"build", "only-one-arg.kbs"}, {"info", "--bogus", "x.kbs"}, {"--yes", "--no", "new", "x"}};
    for (const auto& args : bad) {
        const RunResult r = kbank(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? std::string("(no arguments)") : args[0]) << r.err;
    }
}

TEST_F(KbankCli, HelpListsEveryCommand) {
    const RunResult r = kbank({"--help"});
    EXPECT_EQ(r.status, 0);
    // Checks that these six command names appear in the help text.
    for (const char* name : {"new", "info", "size", "build", "convert", "verify"}) {
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    }
    // --help after a command also exits 0.
    EXPECT_EQ(kbank({"build", "--help"}).status, 0);
}

}  // namespace
