// The scans and companions that look at the WAV files on disk (presence, sizes), and the drum
// sample count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "maintenance/check_commands.h"
#include "maintenance/sizes.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::maintenance {
namespace {

using bank::Bank;

// Fixture that keeps one workspace for the whole suite and gives each test a fresh temporary
// folder to write WAV files into.
class FilesAndSizes : public ::testing::Test {
protected:
    // The workspace is built only once per suite, so SetUp must clear the working bank and start a
    // new history before every test, or one test's content would leak into the next.
    static void SetUpTestSuite() { s_ws = std::make_unique<bank::Workspace>(); }
    static void TearDownTestSuite() { s_ws.reset(); }
    void SetUp() override {
        bank::ClearBank(bank());
        s_ws->startNewHistory();
    }
    static Bank& bank() { return s_ws->working(); }
    // Writes a WAV file whose data holds dataBytes bytes and returns its full path inside this
    // test's temporary folder.
    std::string wav(const std::string& name, size_t dataBytes) {
        const std::string path = m_dir.file(name);
        test::WavBuilder().dataBytes(dataBytes).writeTo(path);
        return path;
    }
    static inline std::unique_ptr<bank::Workspace> s_ws;
    test::ScopedTempDir m_dir;
};

// Whether this process can open the file for reading (root can, whatever its mode says).
bool opensForReading(const std::string& path) {
    // Tries a real open instead of reading the mode bits, so the answer matches what the scan
    // meets under the current user.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST_F(FilesAndSizes, WavFilesExistTellsPresentMissingAndUnreadableApart) {
    const std::string present = wav("present.wav", 100);
    const std::string locked = wav("locked.wav", 100);
    // Mode 0 removes every permission; whether the file still opens depends on the user running
    // the test.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // A directory named like a WAV file exists but cannot be read as a file, so the scan reports
    // it as unreadable, not missing.
    const std::string folder = m_dir.file("folder.wav");
    std::filesystem::create_directory(folder);
    const std::string missing = m_dir.file("missing.wav");
    const std::string inMissingFolder = m_dir.file("gone/x.wav");

    bank().multisampleAt(0).setName("Zero");
    bank().multisamplePath(0, 5) = missing;  // multisample 0 is checked too
    bank().multisampleAt(2).setName("Two");
    bank().multisamplePath(2, 0) = present;
    bank().multisamplePath(2, 1) = folder;
    bank().multisamplePath(2, 2) = locked;
    bank().multisamplePath(2, 3) = inMissingFolder;
    // present is used three times, but it exists and opens, so it must appear nowhere in the
    // report.
    bank().multisamplePath(2, 4) = present;
    bank().multisamplePath(3, 0) = present;

    // Without root, the locked file does not open and counts as unreadable.
    const bool lockedOpens = opensForReading(locked);
    // missing, folder and inMissingFolder always count; locked adds a fourth only when it fails to
    // open. Numbering runs on across multisamples, so inMissingFolder takes the last number.
    const unsigned total = lockedOpens ? 3 : 4;
    std::vector<std::string> expected = {
        "Missing " + std::to_string(total) + " WAV files!!!", "Multisample Num: 0 - Zero",
        "1. Missing file: " + missing, "Multisample Num: 2 - Two", "2. Unreadable file: " + folder};
    if (!lockedOpens)
        expected.push_back("3. Unreadable file: " + locked);
    expected.push_back(std::to_string(total) + ". Missing file: " + inMissingFolder);

    test::TestUi ui;
    // Answers yes to "Show missing files ?", so the report follows the info box.
    ui.yes();
    const uint32_t count = RunCheckCommand(*s_ws, CheckId::WavFilesExist, {}, ui).count;
    EXPECT_EQ(count, total);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].title, "Info");
    EXPECT_EQ(ui.boxes()[0].text, expected[0] + "\n\nShow missing files ?");
    ASSERT_EQ(ui.reports().size(), 1u);
    EXPECT_EQ(ui.reports()[0].title, "Report: Missing Files");
    EXPECT_EQ(ui.reports()[0].lines, expected);
    ::chmod(locked.c_str(), 0644);
}

TEST_F(FilesAndSizes, SizesRoundEachSampleUpToSectorsAndCountAMultisampleOncePerSound) {
    bank().multisampleAt(1).setName("Piano");
    // Each sample rounds up to 512-byte sectors: 1000 bytes takes 1024 and 512 takes 512, while
    // the missing and non-WAV files add 0, so multisample 1 totals 1536.
    bank().multisamplePath(1, 0) = wav("a.wav", 1000);      // 2 sectors
    bank().multisamplePath(1, 1) = wav("b.wav", 512);       // 1 sector
    bank().multisamplePath(1, 2) = m_dir.file("none.wav");  // missing: 0
    test::WriteBytes(m_dir.file("junk.wav"), {1, 2, 3});
    bank().multisamplePath(1, 3) = m_dir.file("junk.wav");  // not a WAV file: 0
    bank().multisamplePath(2, 0) = wav("c.wav", 1);         // 1 sector
    EXPECT_EQ(MultisampleSize(bank(), 1), 1536u);
    EXPECT_EQ(MultisampleSize(bank(), 2), 512u);
    EXPECT_EQ(MultisampleSize(bank(), 3), 0u);

    bank().soundAt(4).setName("Grand");
    for (size_t z : {0, 1, 7}) bank().soundAt(4).zone(z).setMultisample(1);
    bank().soundAt(4).zone(9).setMultisample(2);
    // Multisample 1 counts once although three zones use it: 1536 plus 512 for multisample 2 gives
    // 2048.
    EXPECT_EQ(SoundSize(bank(), 4), 2048u);
    EXPECT_EQ(SoundSize(bank(), 5), 0u);

    test::TestUi ui;
    ShowMultisampleSize(bank(), 1, ui);
    ShowSoundSize(bank(), 4, ui);
    ShowMultisampleSize(bank(), 3, ui);
    // 1536/1024 shows as 1.5 kB and 2048 as 2.0 kB; an unnamed multisample shows the dash
    // placeholder, and a zero size is given in bytes.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                                 "Bank Manager|Size of MS0001 [Piano] is 1.5 kB.",
                                 "Bank Manager|Size of sound 0004 [Grand] is 2.0 kB.",
                                 "Bank Manager|Size of MS0003 [- - -           ] is 0 bytes."}));
}

TEST_F(FilesAndSizes, DrumSampleCount) {
    bank().drumPath(0) = "/old/kick.wav";
    bank().drumPath(7) = "/old/old/snare.wav";
    // Three non-empty drum paths, spread as far as index 32767, give a count of 3 whatever their
    // folders.
    bank().drumPath(32767) = "/new/hat.wav";
    test::TestUi ui;
    ShowDrumSampleCount(bank(), ui);
    EXPECT_EQ(
        ui.messages(),
        (std::vector<std::string>{"Count Total DRUM Samples...|Total Drum Samples Count: 3"}));
}

}  // namespace
}  // namespace kb::maintenance
