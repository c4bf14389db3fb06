// kbank import-r2 and setlist-r2: exit statuses, the report on stdout, the bytes written.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/revazev2_bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/revazev2_builder.h"
#include "support/test_ui.h"

namespace {

using kb::bank::Bank;
using kb::bank::Revazev2Bank;

// A version-3 file with a named preset, a set list and samples on a kept and a dropped key.
void WriteRevazev2(const std::string& path) {
    auto old = std::make_unique<Revazev2Bank>();
    // Starts from the reset state, so only the fields set below differ from it.
    kb::bank::ResetRevazev2Bank(*old);
    // A 24-byte name padded with spaces; after the import it reads back as preset 2, trailing
    // spaces included.
    kb::bytes::putPaddedText(old->presetAt(0, 2).bytes, 24, "Imported", ' ');
    // All 160 set-list entries hold 9000+i, so each converted entry can be checked by its index.
    for (size_t i = 0; i < 160; ++i)
        old->globals(0).setSetListEntry(i, static_cast<uint16_t>(9000 + i));
    // This globals byte turns out to be the first byte of the set-list block that setlist-r2
    // writes into a built bank.
    old->globals(0).bytes[512] = 33;
    // The data offset of a version-3 file expressed in 512-byte blocks, which is where the first
    // sample is placed.
    const uint32_t first = static_cast<uint32_t>(kb::test::Revazev2TestDataOffset(3) / 512);
    // Key 60 is kept and is read back at key 48 of the converted bank; key 2 lies in the dropped
    // range 0-11 and shows up in the report.
    kb::test::PlaceRevazev2Sample(*old, 4, 60, first, 2, false, "/lib/c4.wav");
    kb::test::PlaceRevazev2Sample(*old, 4, 2, first + 2, 1, false, "/lib/low.wav");
    ASSERT_TRUE(kb::test::WriteRevazev2Volumes(kb::test::BuildRevazev2File(*old, 3), path));
}

std::unique_ptr<Bank> LoadScript(const std::string& path) {
    auto bank = std::make_unique<Bank>();
    kb::bank::ClearBank(*bank);
    kb::test::TestUi ui;
    EXPECT_TRUE(kb::bank::LoadBankScript(*bank, path, ui));
    return bank;
}

TEST_F(KbankCli, ImportR2PrintsTheReportAndWritesTheConvertedBank) {
    WriteRevazev2(path("r2.kbb"));
    {
        auto into = std::make_unique<Bank>();
        kb::bank::ClearBank(*into);
        // This drum path survives the import, so --into brings in the given bank's own content
        // instead of starting from a cleared one.
        into->drumPath(5) = "/drums/snare.wav";
        kb::test::TestUi ui;
        ASSERT_TRUE(kb::bank::SaveBankScript(*into, path("into.kbs").string(), ui));
    }
    RunResult r =
        kbank({"import-r2", path("r2.kbb"), "-o", path("out.kbs"), "--into", path("into.kbs")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Counts traced: one named preset, no sounds, one multisample with samples; the 160 imported
    // entries leave 160-199 to be reset; one dropped key slot, listed with its path.
    EXPECT_EQ(r.out,
              "Report: Revazev 2 import\n"
              "Presets converted: 1\n"
              "Sounds converted: 0\n"
              "Multisamples converted: 1\n"
              "Set list entries 160-199 reset: the Revazev 2 set list has 160 entries\n"
              "Key slots dropped (Revazev 2 keys 0-11 and 126-127): 1\n"
              "MS0004 key 2: /lib/low.wav\n");
    EXPECT_NE(r.err.find("Info: Bank loading OK!"), std::string::npos) << r.err;
    const auto bank = LoadScript(path("out.kbs").string());
    EXPECT_EQ(bank->presetAt(2).shortName(), "Imported                ");
    EXPECT_EQ(bank->multisamplePath(4, 48), "/lib/c4.wav");
    EXPECT_EQ(bank->globals().setListEntry(159), 9159);
    EXPECT_EQ(bank->drumPath(5), "/drums/snare.wav");

    // A damaged file: the message, exit 1, nothing written.
    std::vector<char> junk(2048, 'j');
    {
        std::ofstream(path("bad.kbb"), std::ios::binary)
            .write(junk.data(), static_cast<long>(junk.size()));
    }
    r = kbank({"import-r2", path("bad.kbb"), "-o", path("bad.kbs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: Invalid Avrel VOXA Revazev 2 Sampler Bank!"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(path("bad.kbs")));
    // A missing input file also exits 1, with its own message.
    r = kbank({"import-r2", path("missing.kbb"), "-o", path("bad.kbs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not exist!"), std::string::npos) << r.err;
}

TEST_F(KbankCli, SetListR2RewritesOnlyTheSetListOfABuiltBank) {
    WriteRevazev2(path("r2.kbb"));
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    RunResult r = kbank({"build", path("a.kbs"), path("t.kbb")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Snapshot of the built bank for a byte-by-byte comparison afterwards.
    const std::string before = readFile(path("t.kbb"));

    r = kbank({"setlist-r2", path("r2.kbb"), path("t.kbb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string after = readFile(path("t.kbb"));
    // The bank is rewritten in place and keeps its size.
    ASSERT_EQ(after.size(), before.size());
    // Only the six set-list copies differ, each holding the converted block.
    const size_t copies[] = {2560, 15364608, 30726656, 46088704, 61450752, 76812800};
    std::string expected = before;
    const std::string block = after.substr(copies[0], 1024);
    for (size_t at : copies) expected.replace(at, 1024, block);
    EXPECT_TRUE(after == expected);
    // Confirms the block actually changed, so the comparison above is not passing trivially.
    EXPECT_NE(before.substr(copies[0], 1024), block);
    EXPECT_EQ(static_cast<uint8_t>(block[0]), 33);

    r = kbank({"verify", path("t.kbb")});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(kbank({"convert", path("t.kbb"), path("back.kbs")}).status, 0);
    const auto bank = LoadScript(path("back.kbs").string());
    // Entries 0-159 come from the Revazev 2 file; entries 160-199, beyond its 160-entry list, read
    // 10000.
    for (size_t i = 0; i < 200; ++i)
        EXPECT_EQ(bank->globals().setListEntry(i), i < 160 ? 9000 + i : 10000) << i;

    // A script and a damaged bank file are refused and left as they were.
    const std::string script = readFile(path("a.kbs"));
    // A script given as the target is refused with exit 1 and left byte for byte as it was.
    r = kbank({"setlist-r2", path("r2.kbb"), path("a.kbs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a script file, not a bank file!"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(path("a.kbs")) == script);

    std::string damaged = after;
    // Flipping one bit at byte 700, before the first set-list copy, makes the bank invalid; it is
    // refused and left unchanged.
    damaged[700] = static_cast<char>(damaged[700] ^ 0x10);
    {
        std::ofstream(path("d.kbb"), std::ios::binary)
            .write(damaged.data(), static_cast<long>(damaged.size()));
    }
    r = kbank({"setlist-r2", path("r2.kbb"), path("d.kbb")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: Invalid Avrel VOXA 3 Sampler Bank!"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(path("d.kbb")) == damaged);
}

}  // namespace
