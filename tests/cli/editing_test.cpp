// kbank place: the automatic placement by name without the desktop.
#include <gtest/gtest.h>

#include <memory>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"

namespace {

// Each test starts from an empty lib folder and a new a.kbs created by the CLI itself, so SetUp
// asserts that `kbank new` succeeds.
class KbankPlace : public KbankCli {
protected:
    void SetUp() override {
        KbankCli::SetUp();
        fs::create_directory(path("lib"));
        ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    }
    std::unique_ptr<kb::bank::Bank> load(const fs::path& script) {
        auto b = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*b);
        kb::test::TestUi ui;
        EXPECT_TRUE(kb::bank::LoadBankScript(*b, script.string(), ui));
        return b;
    }
};

TEST_F(KbankPlace, NumberCriterionPlacesByNoteAndReportsTheCount) {
    // Only a and c match the number criterion. Both name note 060 and so target the same slot; b,
    // without the blank, is not counted, which gives 2 from 3.
    const std::string a = path("lib/Piano 060.wav"), b = path("lib/Piano060.wav"),
                      c = path("lib/Soft 060.wav");
    const RunResult r =
        kbank({"place", path("a.kbs"), "--ms", "7", a, b, c, "-o", path("out.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Info: Added 2 from 3 files."), std::string::npos) << r.err;
    const auto bank = load(path("out.kbs"));
    // Slot 48 holds note 060, so without transposition slot s takes note s + 12; slot 47 keeps the
    // empty-slot text.
    EXPECT_EQ(bank->multisamplePath(7, 48), c);  // the later of the two matches wins
    EXPECT_EQ(bank->multisamplePath(7, 47), "- - -");
}

TEST_F(KbankPlace, NameCriterionTranspositionAndTheNameFileQuestion) {
    // A .msn file beside the WAV makes place ask whether to use it as the multisample name.
    std::ofstream(path("lib/Warm Strings.msn")).put('x');
    const std::string f = path("lib/Str C 4.wav");
    // Without --yes/--no and no terminal, the question cannot be asked.
    RunResult r = kbank({"place", path("a.kbs"), "--ms", "2", "--criterion", "name-blank",
                         "--transpose", "+12", f, "-o", path("out.kbs")});
    EXPECT_EQ(r.status, 2) << r.err;
    // --yes is a global option placed before the command; it answers the name-file question, so
    // the run completes.
    r = kbank({"--yes", "place", path("a.kbs"), "--ms", "2", "--criterion", "name-blank",
               "--transpose", "+12", f, "-o", path("out.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bank = load(path("out.kbs"));
    // T = 60: slot s looks for note s + 24, so C 4 (note 48) lands in slot 24.
    EXPECT_EQ(bank->multisamplePath(2, 24), f);
    // The answer yes takes the multisample name from the .msn file's name.
    EXPECT_EQ(kb::bank::MultisampleNameToText(*bank, 2), "Warm Strings");
}

TEST_F(KbankPlace, BadArgumentsAreUsageErrors) {
    // In order, the cases are multisample 0, multisample 10000, a transposition without a sign,
    // and an unknown criterion.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"place", path("a.kbs"), "--ms", "0", "x.wav", "-o",
                                   path("o.kbs")},
          {"place", path("a.kbs"), "--ms", "10000", "x.wav", "-o", path("o.kbs")},
          {"place", path("a.kbs"), "--ms", "1", "--transpose", "5", "x.wav", "-o", path("o.kbs")},
          {"place", path("a.kbs"), "--ms", "1", "--criterion", "octave", "x.wav", "-o",
           path("o.kbs")}}) {
        EXPECT_EQ(kbank(args).status, 2) << args[4];
    }
    // No usage error may leave an output script behind.
    EXPECT_FALSE(fs::exists(path("o.kbs")));
}

}  // namespace
