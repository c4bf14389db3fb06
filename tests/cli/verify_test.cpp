// kbank verify: warnings while loading fail the verification; --against proves a built bank
// matches its script, naming the first difference.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "kbank_cli.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace {

using kb::bank::Bank;

class KbankVerify : public KbankCli {
protected:
    // A script with a stereo sample in MS0001 slot 048 and a mono drum sample, and its build.
    void makeProject() {
        // A stereo WAV with 3000 data bytes and a mono WAV with 700 data bytes.
        kb::test::WavBuilder().channels(2).dataBytes(3000).writeTo(path("s.wav").string());
        kb::test::WavBuilder().channels(1).dataBytes(700, 7).writeTo(path("d.wav").string());
        auto bank = projectBank();
        saveScript(*bank, "p.kbs");
        // The build must succeed, because every comparison below runs against b.kbb.
        const RunResult r = kbank({"build", path("p.kbs"), path("b.kbb")});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Shared by the build and by each variant in TheFirstDifferenceIsNamed, so every variant
    // differs from the build in exactly one way.
    std::unique_ptr<Bank> projectBank() {
        auto bank = std::make_unique<Bank>();
        kb::bank::ClearBank(*bank);
        bank->multisampleAt(1).setName("Piano");
        bank->multisamplePath(1, 48) = path("s.wav").string();
        bank->drumPath(1) = path("d.wav").string();
        bank->soundAt(5).setName("Strings");
        return bank;
    }
    void saveScript(Bank& bank, const std::string& name) {
        kb::test::TestUi ui;
        ASSERT_TRUE(kb::bank::SaveBankScript(bank, path(name).string(), ui));
    }
};

TEST_F(KbankVerify, APathTextWithALineTooFewOrTooManyFails) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    const std::vector<uint8_t> good = kb::test::ReadBytes(path("a.kbs").string());
    const std::string line = "- - -\r\n";
    for (bool remove : {true, false}) {
        std::vector<uint8_t> bytes = good;
        // The edit is made 512 bytes before the end of the file: one "- - -" CRLF line is removed
        // just before that point or an extra one inserted there, so the number of path lines no
        // longer fits.
        const auto endOfText = bytes.end() - 512;
        if (remove) {
            bytes.erase(endOfText - static_cast<std::ptrdiff_t>(line.size()), endOfText);
        } else {
            bytes.insert(endOfText, line.begin(), line.end());
        }
        kb::test::WriteBytes(path("bad.kbs").string(), bytes);
        const RunResult r = kbank({"verify", path("bad.kbs")});
        EXPECT_EQ(r.status, 1) << (remove ? "removed" : "added");
        // The loader's warning is reported on stdout after "FAILED: ", and it fails the
        // verification.
        EXPECT_NE(r.out.find("FAILED: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Bad s->Count Size!"), std::string::npos) << r.out;
    }
    // The unchanged script still verifies and prints only OK.
    const RunResult ok = kbank({"verify", path("a.kbs")});
    EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
    EXPECT_EQ(ok.out, "OK\n");
}

TEST_F(KbankVerify, ABuiltBankMatchesItsScript) {
    makeProject();
    const RunResult r = kbank({"verify", path("b.kbb"), "--against", path("p.kbs")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "OK\n");
}

TEST_F(KbankVerify, TheFirstDifferenceIsNamed) {
    makeProject();
    {
        // One record byte: the sound's name.
        auto bank = projectBank();
        // A one-letter name change; the difference is named by sound number and field.
        bank->soundAt(5).setName("Strinks");
        saveScript(*bank, "record.kbs");
        const RunResult r = kbank({"verify", path("b.kbb"), "--against", path("record.kbs")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "DIFFERS: sound 0005 name\n") << r.err;
    }
    {
        // One path: another file with the same audio, so that every record still matches.
        fs::copy_file(path("s.wav"), path("copy.wav"));
        auto bank = projectBank();
        bank->multisamplePath(1, 48) = path("copy.wav").string();
        saveScript(*bank, "path.kbs");
        const RunResult r = kbank({"verify", path("b.kbb"), "--against", path("path.kbs")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "DIFFERS: path of multisample MS0001 slot 048\n") << r.err;
    }
    {
        // One sample byte: the WAV file's audio changed after the build.
        std::vector<uint8_t> wav = kb::test::ReadBytes(path("s.wav").string());
        // The message below reports byte 1234, so offset 44 is where the audio data starts; this
        // flips one bit of that audio byte after the build.
        wav[44 + 1234] ^= 0x40;
        kb::test::WriteBytes(path("s.wav").string(), wav);
        const RunResult r = kbank({"verify", path("b.kbb"), "--against", path("p.kbs")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "DIFFERS: multisample MS0001 slot 048 byte 1234 differs from the WAV file's audio data: " +
                             path("s.wav").string() + "\n")
            << r.err;
    }
}

TEST_F(KbankVerify, AgainstNeedsABankFile) {
    ASSERT_EQ(kbank({"new", path("a.kbs")}).status, 0);
    // A script passed as the bank to check is refused with exit 1 when --against is given.
    const RunResult r = kbank({"verify", path("a.kbs"), "--against", path("a.kbs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a script!"), std::string::npos) << r.err;
}

}  // namespace
