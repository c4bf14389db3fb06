// kbank check and kbank where-used: report lines on stdout as the report window shows them,
// messages on stderr, exit statuses, and the changed bank written with -o.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"

namespace {

class KbankChecks : public KbankCli {
protected:
    // A script with one duplicated path, one unused multisample, a preset with an old reverb
    // damping and a sound used by that preset, which the set list plays.
    std::string script() {
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        bank->multisampleAt(1).setName("Piano");
        // Multisample 1 slot 48 and multisample 2 slot 0 share one path, which makes the duplicate
        // pair reported below.
        bank->multisamplePath(1, 48) = "/lib/C4.wav";
        bank->multisampleAt(2).setName("Copy");
        bank->multisamplePath(2, 0) = "/lib/C4.wav";
        bank->soundAt(5).setName("Grand");
        // Only multisample 1 is used by a sound, so multisample 2 ("Copy") is the unused one.
        bank->soundAt(5).zone(0).setMultisample(1);
        bank->presetAt(10).setName("Concert");
        bank->presetAt(10).upper(0).setSoundNumber(5);
        bank->presetAt(10).upper(0).setOn(true);
        // Preset 10 has reverb type 3 with damping 47 and preset 11 type 2 with damping 48; before
        // fixing, only preset 11 appears in the damping report.
        bank->presetAt(10).bytes[kb::bank::preset::kReverbTypeOffset] = 3;
        bank->presetAt(10).setReverbDamping(47);
        bank->presetAt(11).bytes[kb::bank::preset::kReverbTypeOffset] = 2;
        bank->presetAt(11).setReverbDamping(48);
        // Set-list entry 0 plays preset 10, which gives where-used its set-list line.
        bank->globals().setSetListEntry(0, 10);
        kb::test::TestUi ui;
        const std::string file = path("in.kbs").string();
        EXPECT_TRUE(kb::bank::SaveBankScript(*bank, file, ui));
        return file;
    }
};

TEST_F(KbankChecks, DuplicatedSamplesAsksFirstAndPrintsTheReport) {
    const std::string in = script();
    RunResult r = kbank({"check", "duplicated-samples", in});
    // A long-running check asks first; with no terminal and no answer it exits 2 and prints no
    // report.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(
        r.err.find(
            "Checking for DUPLICATED samples!: WARNING!!! Function with Long Time Execution!"),
        std::string::npos)
        << r.err;

    r = kbank({"--yes", "check", "duplicated-samples", in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Report: Check for DUPLICATED samples!\n"
              "Dublicate Found! -------------------------------------------\n"
              "Sample 048 from MS0001: /lib/C4.wav\n"
              "and\n"
              "Sample 000 from MS0002: /lib/C4.wav\n"
              "\n");

    // --no is also accepted after the command; the check is skipped and the status is 0.
    r = kbank({"check", "duplicated-samples", in, "--no"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(KbankChecks, NoneFoundIsAMessageAndExitZero) {
    const std::string in = script();
    // When nothing is found, stdout stays empty, the message goes to stderr and the status is 0.
    const RunResult r = kbank({"check", "multisample-names", in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Checking for Multisample Name Invalid Chars ...: No Multisample Names "
                         "Invalid Chars Found!"),
              std::string::npos)
        << r.err;
}

TEST_F(KbankChecks, CurrentItemsAndUsageErrors) {
    const std::string in = script();
    // The sound to look up is chosen with --sound; preset 10's upper 1 has it switched on.
    RunResult r = kbank({"check", "sound-use", in, "--sound", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Report: Where Is Used This Sound?\n"
              "Sound [0005] is used and Switch ON in 1 presets and Switch OFF in 0 presets.\n"
              "ON in Preset: 0010: Concert\n");
    r = kbank({"check", "multisample-use", in, "--ms", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Report: Multisample in sounds\nMultisample [0001] is used in 1 sounds:\nSound: "
              "0005: Grand\n");

    // Each run below exits 2: no --sound, sound 10000, an unknown check, fix checks with --yes but
    // without -o, -o on non-latin, and removal without an answer; a missing input file exits 1.
    EXPECT_EQ(kbank({"check", "sound-use", in}).status, 2);
    EXPECT_EQ(kbank({"check", "sound-use", in, "--sound", "10000"}).status, 2);
    EXPECT_EQ(kbank({"check", "no-such-check", in}).status, 2);
    EXPECT_EQ(kbank({"--yes", "check", "fix-duplicated-sounds", in}).status, 2);
    EXPECT_EQ(kbank({"--yes", "check", "fix-stereo-group", in}).status, 2);
    EXPECT_EQ(kbank({"check", "non-latin", in, "-o", path("x.kbs")}).status, 2);
    EXPECT_EQ(kbank({"check", "remove-unused-multisamples", in}).status, 2);
    EXPECT_EQ(kbank({"check", "non-latin", path("missing.kbs")}).status, 1);
}

TEST_F(KbankChecks, RemoveUnusedWritesTheChangedBankAndLeavesTheInputAlone) {
    const std::string in = script();
    const std::string before = readFile(in);
    RunResult r =
        kbank({"--yes", "check", "remove-unused-multisamples", in, "-o", path("out.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Report: Removed Multisamples Names\nRemoved multisamples: 1\n\nMS0002  Copy\n");
    EXPECT_EQ(readFile(in), before);
    // Checking the written bank finds no unused multisample, so the removal was saved.
    r = kbank({"check", "unused-multisamples", path("out.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("No UNUSED multisamples found!"), std::string::npos);

    // Answered No: nothing runs and nothing is written.
    r = kbank({"--no", "check", "remove-unused-multisamples", in, "-o", path("no.kbs")});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(path("no.kbs")));
}

TEST_F(KbankChecks, ReverbDampingFixesWithOutputAndSaysSoWithout) {
    const std::string in = script();
    const std::string report =
        "Report: CHECK PRESETS for reverbs STEREO REVERB or KS REAL REVERB!\n"
        "Fonded [ 1 ] presets with reverbs STEREO REVERB or KS REAL REVERB\n"
        "\n"
        "Preset 0011 [ - - -                    ] - reverb 02  Damping: 048!\n";
    // Without -o the report still prints, and stderr tells the user to give -o OUT.kbs to save the
    // fix.
    RunResult r = kbank({"check", "reverb-damping", in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, report);
    EXPECT_NE(r.err.find("give -o OUT.kbs"), std::string::npos) << r.err;

    // With -o the same report prints, since it describes the bank before the fix.
    r = kbank({"check", "reverb-damping", in, "-o", path("fixed.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, report);
    // In the fixed bank, preset 10's damping reads 99, which the check reports from then on.
    r = kbank({"check", "reverb-damping", path("fixed.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Preset 0010 [ Concert ] - reverb 03  Damping: 099!"), std::string::npos)
        << r.out;
}

TEST_F(KbankChecks, SoundWorkersReportAndWriteTheFixedBank) {
    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    // Sounds 5 and 6 are identical (name Grand, zone 0 on multisample 1); preset 10 uses 6, and
    // sound 7 is used by no preset.
    for (size_t s : {5, 6}) {
        bank->soundAt(s).setName("Grand");
        bank->soundAt(s).zone(0).setMultisample(1);
    }
    bank->soundAt(7).setName("Spare");
    bank->presetAt(10).setName("Concert");
    bank->presetAt(10).upper(0).setSoundNumber(6);
    bank->presetAt(10).upper(0).setOn(true);
    kb::test::TestUi ui;
    const std::string in = path("sounds.kbs").string();
    ASSERT_TRUE(kb::bank::SaveBankScript(*bank, in, ui));

    RunResult r = kbank({"check", "free-sounds", in});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sound 6 is used by preset 10, so only 5 and 7 are free.
    EXPECT_EQ(r.out,
              "Report: FREE Sounds, not used in any preset\nSound 0005 [ Grand ]\nSound 0007 [ "
              "Spare ]\n");

    r = kbank({"--yes", "check", "fix-duplicated-sounds", in, "-o", path("fixed.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Report: Automatic fix DUPLICATED SOUNDS!\nPreset 0010 [ Concert ] Upper 1: Sound "
              "0006 [ Grand ] -> Sound 0005 [ Grand ]\n");
    r = kbank({"check", "free-sounds", path("fixed.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Report: FREE Sounds, not used in any preset\nSound 0006 [ Grand ]\nSound 0007 [ "
              "Spare ]\n");

    // Multisample 1 has no files: every sound is mono, and none has the Stereo bit.
    r = kbank({"--yes", "check", "fix-stereo-group", in, "-o", path("stereo.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Automatic sounds STEREO GROUP checker...: No change in sounds STEREO "
                         "GROUP status."),
              std::string::npos)
        << r.err;
}

TEST_F(KbankChecks, WhereUsedPrintsTheChain) {
    const std::string in = script();
    // The chain runs from the path to the two slots holding it, to sound 5 using multisample 1, to
    // preset 10 using sound 5, to set-list entry 0 playing preset 10.
    RunResult r = kbank({"where-used", in, "--path", "/lib/C4.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Report: Where Is This Used?\n"
              "Where is this used: WAV file /lib/C4.wav\n"
              "Multisample slots: 2\n"
              "  MS0001 [Piano] slot 048\n"
              "  MS0002 [Copy] slot 000\n"
              "Sounds: 1\n"
              "  Sound 0005 [Grand]: zone 01 MS0001\n"
              "Presets: 1\n"
              "  Preset 0010 [Concert]: upper 1 ON sound 0005\n"
              "Set-list entries: 1\n"
              "  Entry 000: preset 0010 [Concert]\n");
    r = kbank({"where-used", in, "--sound", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Where is this used: sound 0005 [Grand]\nPresets: 1\n"), std::string::npos)
        << r.out;
    // Where-used needs exactly one target: none, or --ms together with --sound, exits 2.
    EXPECT_EQ(kbank({"where-used", in}).status, 2);
    EXPECT_EQ(kbank({"where-used", in, "--ms", "1", "--sound", "5"}).status, 2);
}

}  // namespace
