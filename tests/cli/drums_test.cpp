/*
 * Tests the CLI's drums add command. Each test saves an input script through the library, runs
 * kbank on it and reloads the output script with loadScript to check where each drum path landed.
 * The first test fills positions near the end of the range, around one already in use, and checks
 * the warning when files are left over. The second test checks the status-2 usage errors for
 * out-of-range start positions and missing arguments.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "editing/drum_editing.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"

namespace {

// Returns the bank even when loading fails; the EXPECT marks the test failed instead of aborting
// it.
std::unique_ptr<kb::bank::Bank> loadScript(const fs::path& p) {
    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    kb::test::TestUi ui;
    EXPECT_TRUE(kb::bank::LoadBankScript(*bank, p.string(), ui));
    return bank;
}

TEST_F(KbankCli, DrumsAddPlacesFilesFromThePositionAndReportsShortfall) {
    {
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        // An occupied position in the middle of the target range, which the add must step over and
        // leave intact.
        bank->drumPath(32765) = "/kept/used.wav";
        kb::test::TestUi ui;
        ASSERT_TRUE(kb::bank::SaveBankScript(*bank, path("in.kbs").string(), ui));
    }
    RunResult r =
        kbank({"drums", "add", path("in.kbs"), "--from", "32764", path("BD064r1Acoustic.wav"),
               "/x/b.wav", "/x/c.wav", "/x/d.wav", "-o", path("out.kbs")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.err.find(
            "WARNING!: Added only 3 from 4 files,\nbecouse no more free Drum sample positions!"),
        std::string::npos)
        << r.err;
    auto bank = loadScript(path("out.kbs"));
    EXPECT_EQ(bank->drumPath(32764), path("BD064r1Acoustic.wav").string());
    // The sample name is the file name without its .wav extension, and that name is what gives
    // group 1.
    EXPECT_EQ(bank->drumSampleAt(32764).name(), "BD064r1Acoustic");
    EXPECT_EQ(kb::editing::DrumSampleGroup(bank->drumSampleAt(32764)), 1);
    EXPECT_EQ(bank->drumPath(32765), "/kept/used.wav");
    EXPECT_EQ(bank->drumPath(32766), "/x/b.wav");
    EXPECT_EQ(bank->drumPath(32767), "/x/c.wav");

    // A fresh run on the same input: one file at position 1, with room to spare, gives the success
    // message.
    r = kbank({"drums", "add", path("in.kbs"), "--from", "1", "/x/a.wav", "-o", path("out2.kbs")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Info: OK!\n\nAll files are added succesfully!"), std::string::npos)
        << r.err;
    EXPECT_EQ(loadScript(path("out2.kbs"))->drumPath(1), "/x/a.wav");
}

TEST_F(KbankCli, DrumsAddUsageErrors) {
    // Start positions 0 and 32768 lie outside the accepted range; the other cases lack -o or any
    // subcommand arguments.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"drums", "add", "x.kbs", "--from", "0", "/a.wav", "-o", "o.kbs"},
             {"drums", "add", "x.kbs", "--from", "32768", "/a.wav", "-o", "o.kbs"},
             {"drums", "add", "x.kbs", "--from", "1", "/a.wav"},
             {"drums"}}) {
        EXPECT_EQ(kbank(args).status, 2) << args.size();
    }
}

}  // namespace
