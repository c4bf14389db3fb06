// kbank kpp, ksp, dif and names: the files written, the banks written with -o, refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "maintenance/side_files.h"
#include "support/test_ui.h"

namespace {

using kb::bank::Bank;

std::unique_ptr<Bank> loadScript(const fs::path& path) {
    auto bank = std::make_unique<Bank>();
    kb::bank::ClearBank(*bank);
    kb::test::TestUi ui;
    // EXPECT rather than ASSERT, because the helper returns a value.
    EXPECT_TRUE(kb::bank::LoadBankScript(*bank, path.string(), ui));
    return bank;
}

void saveScript(Bank& bank, const fs::path& path) {
    kb::test::TestUi ui;
    ASSERT_TRUE(kb::bank::SaveBankScript(bank, path.string(), ui));
}

class SideFileCli : public KbankCli {
protected:
    // a.kbs: sound 5 plays "Piano C" (MS0007) in zone 1 and "Strings" (MS0003) in zone 3, with
    // set-list entry 0 = preset 12 and a named drum sample; b.kbs: "Piano C" is MS0042.
    void SetUp() override {
        // The base SetUp runs first, so the temporary folder exists before the scripts are saved
        // into it.
        KbankCli::SetUp();
        auto a = std::make_unique<Bank>();
        kb::bank::ClearBank(*a);
        a->multisampleAt(3).setName("Strings");
        a->multisampleAt(7).setName("Piano C");
        a->soundAt(5).setName("Layered");
        a->soundAt(5).zone(0).setMultisample(7);
        a->soundAt(5).zone(2).setMultisample(3);
        // The raw globals bytes are written directly here, rather than through a setter.
        a->globals().bytes[1112] = 12;
        a->globals().bytes[1113] = 0;
        a->drumSampleAt(4).setName("BD036 Kick");
        a->drumPath(4) = "/drums/kick.wav";
        saveScript(*a, path("a.kbs"));

        // The same bank is cleared and reused for b: Strings keeps number 3 but Piano C moves to
        // 42, so loading the sound into b has to match multisamples by name.
        kb::bank::ClearBank(*a);
        a->multisampleAt(3).setName("Strings");
        a->multisampleAt(42).setName("Piano C");
        saveScript(*a, path("b.kbs"));
    }
};

TEST_F(SideFileCli, KppSaveThenLoadWithMatchingIntoAnotherBank) {
    RunResult r = kbank({"kpp", "save", path("a.kbs"), "--sound", "5", path("s.kpp")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string kpp = readFile(path("s.kpp"));
    // 832 bytes. From offset 512 come 16-byte, NUL-padded multisample names per zone: zone 1 Piano
    // C, a dashed name for the unused zone 2, zone 3 Strings.
    ASSERT_EQ(kpp.size(), 832u);
    EXPECT_EQ(kpp.substr(512, 16), std::string("Piano C") + std::string(9, '\0'));
    EXPECT_EQ(kpp.substr(528, 16), std::string("---------------") + '\0');
    EXPECT_EQ(kpp.substr(544, 16), std::string("Strings") + std::string(9, '\0'));

    // --yes answers the matching questions, so the load runs without a terminal.
    r = kbank({"--yes", "kpp", "load", path("b.kbs"), "--sound", "8", path("s.kpp"), "-o",
               path("c.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Matching found everything, so the second question is the "all found" one.
    EXPECT_NE(r.out.find("No UNMATCHED multisamples FOUND!!!\n"
                         "Zone Velo 1: [OK]   original: Piano C;   assigned: Piano C\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Zone Velo 2: [NOT USED]\n"), std::string::npos);
    const auto c = loadScript(path("c.kbs"));
    EXPECT_EQ(c->soundAt(8).name(), "Layered");
    // Zone 1 is remapped by name from 7 to b's 42; zone 3's Strings is 3 in both banks.
    EXPECT_EQ(c->soundAt(8).zone(0).multisample(), 42);
    EXPECT_EQ(c->soundAt(8).zone(2).multisample(), 3);
}

TEST_F(SideFileCli, KppLoadWithoutAnAnswerExitsTwoAndWritesNothing) {
    ASSERT_EQ(kbank({"kpp", "save", path("a.kbs"), "--sound", "5", path("s.kpp")}).status, 0);
    const RunResult r =
        kbank({"kpp", "load", path("b.kbs"), "--sound", "8", path("s.kpp"), "-o", path("c.kbs")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Start Automatic matcing procedure ?"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("c.kbs")));
}

TEST_F(SideFileCli, KspAndDifRoundTrips) {
    ASSERT_EQ(kbank({"ksp", "save", path("a.kbs"), path("g.ksp")}).status, 0);
    ASSERT_EQ(kbank({"dif", "save", path("a.kbs"), path("d.dif")}).status, 0);
    const auto a = loadScript(path("a.kbs"));
    const std::string ksp = readFile(path("g.ksp"));
    ASSERT_EQ(ksp.size(), 2048u);
    // The ksp file is exactly the bank's 2048 globals bytes.
    EXPECT_EQ(std::memcmp(ksp.data(), a->globals().bytes, 2048), 0);

    // Chain: the ksp is loaded into b to give c, and a's dif is loaded into c to give d. d then
    // has a's globals and a's drum name and path, and keeps b's multisample 42.
    RunResult r = kbank({"ksp", "load", path("b.kbs"), path("g.ksp"), "-o", path("c.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = kbank({"dif", "load", path("c.kbs"), path("d.dif"), "-o", path("d.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = loadScript(path("d.kbs"));
    EXPECT_EQ(std::memcmp(d->globals().bytes, a->globals().bytes, 2048), 0);
    EXPECT_EQ(d->drumSampleAt(4).name(), "BD036 Kick");
    EXPECT_EQ(d->drumPath(4), "/drums/kick.wav");
    EXPECT_EQ(d->multisampleAt(42).name().substr(0, 7), "Piano C");  // b's own multisamples stay
}

TEST_F(SideFileCli, ADamagedFileFailsWithItsNameAndWritesNoBank) {
    ASSERT_EQ(kbank({"ksp", "save", path("a.kbs"), path("g.ksp")}).status, 0);
    // Cut to 2000 bytes; the error names the file and states both sizes, and no bank is written.
    fs::resize_file(path("g.ksp"), 2000);
    const RunResult r = kbank({"ksp", "load", path("b.kbs"), path("g.ksp"), "-o", path("c.kbs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("Error: Cannot read the system parameter file:\n" + path("g.ksp").string()),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("The file has 2000 bytes; a system parameter file has 2048 bytes."),
              std::string::npos);
    EXPECT_FALSE(fs::exists(path("c.kbs")));
}

TEST_F(SideFileCli, NamesWritesTheListOfTheBank) {
    const RunResult r = kbank({"names", path("a.kbs"), path("n.txt")});
    // names writes the file and prints nothing on stdout.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const auto a = loadScript(path("a.kbs"));
    kb::test::TestUi ui;
    ASSERT_TRUE(kb::maintenance::ExportNameList(*a, path("expected.txt").string(), ui));
    // The file must equal ExportNameList's output for the same bank, which uses CRLF lines and
    // three-digit sound numbers.
    EXPECT_TRUE(readFile(path("n.txt")) == readFile(path("expected.txt")));
    EXPECT_NE(readFile(path("n.txt")).find("\r\n005. Layered\r\n"), std::string::npos);
}

TEST_F(SideFileCli, SubcommandAndSoundAreRequired) {
    // Usage errors, each exit 2: no subcommand, no --sound, sound number 10000 out of range, and
    // dif load without -o.
    EXPECT_EQ(kbank({"kpp", path("a.kbs")}).status, 2);
    EXPECT_EQ(kbank({"kpp", "save", path("a.kbs"), path("s.kpp")}).status, 2);
    EXPECT_EQ(kbank({"kpp", "save", path("a.kbs"), "--sound", "10000", path("s.kpp")}).status, 2);
    EXPECT_EQ(kbank({"dif", "load", path("a.kbs"), path("d.dif")}).status, 2);  // no -o
}

}  // namespace
