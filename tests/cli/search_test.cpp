// kbank search: the search assistant's result lines on stdout, the lists chosen with --in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"

namespace {

class KbankSearch : public KbankCli {
protected:
    // Saves a script whose names and one path contain "pad" in different letter cases, plus a
    // sound and a path that do not, and returns the script's path.
    std::string script() {
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        bank->presetAt(12).setName("Warm PAD 2");
        bank->soundAt(6).setName("Warm Pad");
        bank->soundAt(7).setName("Bass");
        bank->multisampleAt(2).setName("Pads");
        bank->multisamplePath(12, 5) = "/lib/Pad/Warm C4.wav";
        // Contains no "pad", so of the two paths only slot 5 matches.
        bank->multisamplePath(12, 6) = "/lib/Bass/C4.wav";
        kb::test::TestUi ui;
        const std::string file = path("in.kbs").string();
        EXPECT_TRUE(kb::bank::SaveBankScript(*bank, file, ui));
        return file;
    }
};

TEST_F(KbankSearch, PrintsTheListsChosen) {
    const std::string in = script();
    struct Case {
        std::vector<std::string> options;
        std::string out;
    };
    // The text "pAd" matches "PAD", "Pad" and "Pads", so the search ignores case. With no --in,
    // the presets, sounds and multisamples lists are printed with count headers, and paths are
    // left out; a path line names the multisample and the slot as F005.
    for (const Case& c : {
             Case{{},
                  "Presets: 1\n0012 Warm PAD 2\nSounds: 1\n0006 Warm Pad\n"
                  "Multisamples: 1\n0002 Pads\n"},
             // One list: its lines alone.
             Case{{"--in", "paths"}, "MS0012 - F005 /lib/Pad/Warm C4.wav\n"},
             Case{{"--in", "sounds"}, "0006 Warm Pad\n"},
             Case{{"--in", "paths", "--in", "presets"},
                  "Presets: 1\n0012 Warm PAD 2\nPaths: 1\nMS0012 - F005 /lib/Pad/Warm C4.wav\n"},
             Case{{"--in", "multisamples,sounds"},
                  "Sounds: 1\n0006 Warm Pad\nMultisamples: 1\n0002 Pads\n"},
         }) {
        std::vector<std::string> args{"search", in, "pAd"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = kbank(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.options.size();
    }
}

TEST_F(KbankSearch, EmptyTextAndNothingFoundAreNoFailure) {
    const std::string in = script();
    // Empty text gives the three default lists with zero counts and exit 0; a single list with no
    // match prints nothing at all.
    RunResult r = kbank({"search", in, ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Presets: 0\nSounds: 0\nMultisamples: 0\n");
    r = kbank({"search", in, "zither", "--in", "paths"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(KbankSearch, UsageErrorsAndAMissingBank) {
    const std::string in = script();
    // Missing search text or an unknown list name such as "drums" is a usage error (exit 2); a
    // missing bank exits 1 with stdout empty and a message on stderr.
    EXPECT_EQ(kbank({"search", in}).status, 2);
    EXPECT_EQ(kbank({"search", in, "pad", "--in", "drums"}).status, 2);
    const RunResult r = kbank({"search", path("missing.kbs").string(), "pad"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
}

}  // namespace
