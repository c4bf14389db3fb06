// kbank combine: two source bank files built by the project from WAV files that are gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/bank_file.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

using kb::bank::Bank;

// Each suite builds the two source banks once and then deletes their WAV files, so combine has
// only the sample data stored inside a.kbb and b.kbb to work from; the WAV paths stay recorded in
// the banks.
class KbankCombine : public KbankCli {
protected:
    // a.kbb: sounds 0 "A zero" (multisample 1) and 1 "A one" (multisample 2), preset 0 with
    // upper 1 on sound 1. b.kbb: sound 0 "B zero" (multisample 1), sound 2 "B two"
    // (multisample 3), preset 4 with upper 3 on sound 2, global byte 100 = 9.
    static void SetUpTestSuite() {
        // mkdtemp replaces the XXXXXX in tmpl in place and returns null on failure; the assertion
        // then ends SetUpTestSuite early.
        char tmpl[] = "/tmp/kbank-combine-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        s_sources = tmpl;
        // Writes a WAV with the given channel count, data size and seed under the suite folder,
        // and returns its path so it can be stored as a multisample slot path.
        const auto wav = [](const std::string& name, uint16_t channels, size_t bytes,
                            uint32_t seed) {
            const std::string p = (s_sources / name).string();
            kb::test::WavBuilder().channels(channels).dataBytes(bytes, seed).writeTo(p);
            return p;
        };
        kb::test::TestUi ui;
        auto bank = std::make_unique<Bank>();
        kb::bank::ClearBank(*bank);
        bank->multisamplePath(1, 0) = wav("a1.wav", 1, 1000, 1);
        // Slot 7 of multisample 2 is stereo with 2000 data bytes; the first test checks that this
        // length survives the combine as 4 sectors.
        bank->multisamplePath(2, 7) = wav("a2.wav", 2, 2000, 2);
        bank->soundAt(0).setName("A zero");
        bank->soundAt(0).zone(0).setMultisample(1);
        bank->soundAt(1).setName("A one");
        bank->soundAt(1).zone(0).setMultisample(2);
        bank->presetAt(0).setName("A preset");
        bank->presetAt(0).upper(0).setSoundNumber(1);
        bank->presetAt(0).upper(0).setOn(true);
        ASSERT_TRUE(kb::bank::BuildBankFile(*bank, (s_sources / "a.kbb").string(), ui));

        // Clearing the same Bank object again keeps anything of A's bank out of b.kbb.
        kb::bank::ClearBank(*bank);
        bank->multisamplePath(1, 3) = wav("b1.wav", 1, 700, 3);
        bank->multisamplePath(3, 0) = wav("b3.wav", 1, 513, 4);
        bank->soundAt(0).setName("B zero");
        bank->soundAt(0).zone(0).setMultisample(1);
        bank->soundAt(2).setName("B two");
        bank->soundAt(2).zone(0).setMultisample(3);
        bank->presetAt(4).setName("B preset");
        bank->presetAt(4).upper(2).setSoundNumber(2);
        bank->presetAt(4).upper(2).setOn(true);
        bank->globals().bytes[100] = 9;
        ASSERT_TRUE(kb::bank::BuildBankFile(*bank, (s_sources / "b.kbb").string(), ui));
        // Deleting the WAVs after both builds means a combine that reread the sources' WAV files
        // would fail.
        for (const char* name : {"a1.wav", "a2.wav", "b1.wav", "b3.wav"})
            fs::remove(s_sources / name);
    }
    static void TearDownTestSuite() { fs::remove_all(s_sources); }

    static std::string source(const char* name) { return (s_sources / name).string(); }

    // Picks the reader by extension: .kbs is loaded as a script, anything else as a bank file.
    // EXPECT rather than ASSERT lets it still return the bank, so a failed load surfaces in the
    // test's later checks.
    static std::unique_ptr<Bank> load(const fs::path& p) {
        auto bank = std::make_unique<Bank>();
        kb::bank::ClearBank(*bank);
        kb::test::TestUi ui;
        const bool ok = p.extension() == ".kbs" ? kb::bank::LoadBankScript(*bank, p.string(), ui)
                                                : kb::bank::ReadBankFile(*bank, p.string(), ui);
        EXPECT_TRUE(ok) << p;
        return bank;
    }

    static fs::path s_sources;
};

fs::path KbankCombine::s_sources;

TEST_F(KbankCombine, BankFileWithSelectedSoundsPresetsAndGlobals) {
    const fs::path out = path("combined.kbb");
    // Selections fill destination positions in the order the flags are given. Sounds "1:0-1" then
    // "2:0" land at 0, 1 and 2. Presets "2:4" then "1:0" land at 0 and 1. B's preset also needs
    // B's sound 2, which is appended at 3.
    RunResult r =
        kbank({"combine", source("a.kbb"), source("b.kbb"), "-o", out.string(), "--sounds", "1:0-1",
               "--sounds", "2:0", "--presets", "2:4", "--presets", "1:0", "--globals", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // One loading message per source file, and nothing else.
    EXPECT_EQ(r.err, "Info: Bank loading OK!\nInfo: Bank loading OK!\n");

    r = kbank({"verify", out.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    auto bank = load(out);
    EXPECT_EQ(bank->soundAt(0).name(), "A zero");
    EXPECT_EQ(bank->soundAt(1).name(), "A one");
    EXPECT_EQ(bank->soundAt(2).name(), "B zero");
    EXPECT_EQ(bank->soundAt(3).name(), "B two");  // brought along by B's preset
    EXPECT_EQ(bank->presetAt(0).name(), "B preset");
    // B's preset pointed at its sound 2; after the move its upper 2 is renumbered to the sound's
    // new position, 3.
    EXPECT_EQ(bank->presetAt(0).upper(2).soundNumber(), 3);
    EXPECT_EQ(bank->presetAt(1).name(), "A preset");
    // A's sound 1 keeps position 1, so A's preset reference needs no change.
    EXPECT_EQ(bank->presetAt(1).upper(0).soundNumber(), 1);
    EXPECT_EQ(bank->globals().bytes[100], 9);
    // Four multisamples, each with the path and the sample length of its source.
    EXPECT_EQ(bank->soundAt(3).zone(0).multisample(), 4);
    // A's two multisamples keep numbers 1 and 2, so B's multisample 3 arrives as 4, still naming
    // its source path.
    EXPECT_EQ(bank->multisamplePath(4, 0), source("b3.wav"));
    // 2000 data bytes at 512 bytes per sector: 2000 / 512 is about 3.9, rounded up to 4 sectors.
    EXPECT_EQ(bank->multisampleAt(2).slot(7).lengthSectors(), 4);
    EXPECT_TRUE(bank->multisampleAt(2).slot(7).isStereo());
}

TEST_F(KbankCombine, TakenPositionsFollowYesAndNoAndAreNeverGuessed) {
    // "2:0@0" asks for B's sound 0 at position 0, which A's sound 0 already takes. With no answer
    // given, the run is a usage error and the output is not written.
    const std::vector<std::string> args = {
        "combine",  source("a.kbb"), source("b.kbb"), "-o",   path("c.kbs").string(),
        "--sounds", "1:0-1",         "--sounds",      "2:0@0"};
    RunResult r = kbank(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Destination sound position is already assigned!"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(path("c.kbs")));

    std::vector<std::string> withNo = args;
    // --no keeps A's sound at 0 and gives B's sound the next free position, 2.
    withNo.insert(withNo.begin(), "--no");
    ASSERT_EQ(kbank(withNo).status, 0);
    auto bank = load(path("c.kbs"));
    // B's multisample 1 becomes multisample 3 here, and the check below finds its slot 3 path
    // there.
    EXPECT_EQ(bank->soundAt(0).name(), "A zero");
    EXPECT_EQ(bank->soundAt(2).name(), "B zero");
    // The script names the sources' WAV files.
    EXPECT_EQ(bank->multisamplePath(3, 3), source("b1.wav"));

    std::vector<std::string> withYes = args;
    // --yes lets B's sound overwrite position 0; A's sound 1, which was not contested, stays where
    // it was.
    withYes.push_back("--yes");
    ASSERT_EQ(kbank(withYes).status, 0);
    bank = load(path("c.kbs"));
    EXPECT_EQ(bank->soundAt(0).name(), "B zero");
    EXPECT_EQ(bank->soundAt(1).name(), "A one");
}

TEST_F(KbankCombine, AllOfOneSourceKeepsItsNumbers) {
    // --all with a single source copies everything and renumbers nothing, so B's preset 4 still
    // points at sound 2.
    ASSERT_EQ(
        kbank({"combine", source("b.kbb"), "-o", path("all.kbs").string(), "--all", "1"}).status,
        0);
    auto bank = load(path("all.kbs"));
    EXPECT_EQ(bank->soundAt(0).name(), "B zero");
    EXPECT_EQ(bank->soundAt(2).name(), "B two");
    EXPECT_EQ(bank->presetAt(4).upper(2).soundNumber(), 2);
    EXPECT_EQ(bank->globals().bytes[100], 9);
}

TEST_F(KbankCombine, BadSelectionsAreUsageErrors) {
    // Each selection is malformed or out of range. The cases cover a source number beyond the two
    // given, source 0, a reversed range, an oversized range or destination, a missing colon, a
    // non-number and an open range. Each must fail as a usage error without writing a file.
    for (const char* bad : {"3:0", "0:1", "1:5-2", "1:0-10000", "1", "1:x", "1:0@10000", "1:0-"}) {
        const RunResult r = kbank({"combine", source("a.kbb"), source("b.kbb"), "-o",
                                   path("x.kbs").string(), "--sounds", bad});
        EXPECT_EQ(r.status, 2) << bad << r.err;
        EXPECT_FALSE(fs::exists(path("x.kbs"))) << bad;
    }
    // --globals names source 2 while only one source is given.
    EXPECT_EQ(
        kbank({"combine", source("a.kbb"), "-o", path("x.kbs").string(), "--globals", "2"}).status,
        2);
    EXPECT_EQ(kbank({"combine", "-o", path("x.kbs").string()}).status, 2);

    const RunResult twice =
        kbank({"combine", source("a.kbb"), source("a.kbb"), "-o", path("x.kbs").string()});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("ERROR!: This bank is alredy opened in another source slot!"),
              std::string::npos)
        << twice.err;
    EXPECT_FALSE(fs::exists(path("x.kbs")));

    const RunResult missing =
        kbank({"combine", path("none.kbb").string(), "-o", path("x.kbs").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Error: File " + path("none.kbb").string() + " not exist!\n");
}

}  // namespace
