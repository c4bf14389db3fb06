// kbank replace, relink and reorganize-sounds: exit statuses, printed counts and the paths and
// records of the script they write.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace {

using kb::bank::Bank;

class KbankLists : public KbankCli {
protected:
    // Each bank starts from ClearBank, so any field a test does not set has its cleared value.
    std::unique_ptr<Bank> freshBank() {
        auto b = std::make_unique<Bank>();
        kb::bank::ClearBank(*b);
        return b;
    }
    void save(Bank& b, const std::string& name) {
        kb::test::TestUi ui;
        // An ASSERT inside a void helper only returns from the helper; the failure is recorded and
        // the test carries on.
        ASSERT_TRUE(kb::bank::SaveBankScript(b, path(name).string(), ui));
    }
    std::unique_ptr<Bank> load(const std::string& name) {
        auto b = freshBank();
        kb::test::TestUi ui;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(kb::bank::LoadBankScript(*b, path(name).string(), ui));
        return b;
    }
};

TEST_F(KbankLists, RelinkMovesABackslashLibraryToThisSystem) {
    fs::create_directories(path("lib/Piano"));
    kb::test::WriteBytes(path("lib/Piano/C4.wav").string(), {1});
    auto b = freshBank();
    b->multisamplePath(1, 0) = "D:\\Lib\\Piano\\C4.wav";
    b->multisamplePath(1, 1) = "D:\\Lib\\Piano\\D4.wav";
    b->multisamplePath(2, 0) = "E:\\Elsewhere\\x.wav";
    save(*b, "in.kbs");
    // Counts traced: 3 paths in all, none of the Windows paths exist before, the 2 under the
    // prefix are rewritten, and only lib/Piano/C4.wav exists afterwards, so "Existing after" is 1.
    // D4.wav is changed even though it is missing.
    const RunResult r = kbank({"relink", path("in.kbs"), "D:\\Lib\\", path("lib"), "-o", path("out.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Paths:              3\nExisting before:    0\nExisting after:     1\nChanged:            2\n");
    auto after = load("out.kbs");
    EXPECT_EQ(after->multisamplePath(1, 0), path("lib/Piano/C4.wav").string());
    EXPECT_EQ(after->multisamplePath(1, 1), path("lib/Piano/D4.wav").string());
    EXPECT_EQ(after->multisamplePath(2, 0), "E:\\Elsewhere\\x.wav");
}

TEST_F(KbankLists, ReplaceInMultisampleOrDrumPaths) {
    auto b = freshBank();
    b->multisamplePath(1, 0) = "/a/Lib/x.wav";
    b->drumPath(1) = "/a/Lib/bd.wav";
    save(*b, "in.kbs");
    // Without --drums only multisample paths are searched, so exactly 1 path changes and the drum
    // path keeps "Lib".
    RunResult r = kbank({"replace", path("in.kbs"), "Lib", "Library", "-o", path("ms.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 paths changed\n");
    auto ms = load("ms.kbs");
    EXPECT_EQ(ms->multisamplePath(1, 0), "/a/Library/x.wav");
    EXPECT_EQ(ms->drumPath(1), "/a/Lib/bd.wav");
    // Same input with --drums: now the drum path is rewritten.
    r = kbank({"replace", path("in.kbs"), "Lib", "Library", "--drums", "-o", path("d.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(load("d.kbs")->drumPath(1), "/a/Library/bd.wav");
}

TEST_F(KbankLists, ReorganizeSoundsNeedsItsAnswer) {
    auto b = freshBank();
    b->soundAt(5).setName("Five");
    b->presetAt(0).setName("P");
    b->presetAt(0).upper(0).setSoundNumber(5);
    save(*b, "in.kbs");
    // stdin is /dev/null, so the confirmation gets no answer; the run exits 2 and writes no output
    // file.
    RunResult r = kbank({"reorganize-sounds", path("in.kbs"), "-o", path("out.kbs")});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(path("out.kbs")));
    r = kbank({"--yes", "reorganize-sounds", path("in.kbs"), "-o", path("out.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sound 5 moves to slot 0, and the preset layer that played it follows it to number 0.
    EXPECT_NE(r.err.find("Auto SOUND reorder Info...: 1 SOUNDS reordered!"), std::string::npos) << r.err;
    auto after = load("out.kbs");
    EXPECT_EQ(after->soundAt(0).name(), "Five");
    EXPECT_EQ(after->presetAt(0).upper(0).soundNumber(), 0);
}

}  // namespace
