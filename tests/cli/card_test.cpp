// kbank card: list and write, the latter on a FAT32 image mounted in the test.
#include "kbank_cli.h"

#include "support/fat_image.h"

namespace {

// The exact stderr text expected whenever the destination is not a FAT32 file system.
const std::string kNotFat32 =
    "SD Write Assistant: Destination drive file system is not FAT32!\nMy be this is not SD card "
    "or SD card is not formatted in FAT32!\n";

// Writes `size` copies of `fill`, so each test can tell on the card which input a copied file came
// from.
void writeFile(const fs::path& p, size_t size, char fill) {
    std::ofstream(p, std::ios::binary) << std::string(size, fill);
}

// Only the status is checked, so the test passes on machines with no removable drives at all.
TEST_F(KbankCli, CardListRunsWithoutRemovableDrives) {
    const RunResult r = kbank({"card", "list"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(KbankCli, CardWriteRefusesAFolderThatIsNoFat32Card) {
    writeFile(path("B.kbb"), 600, 'b');
    fs::create_directory(path("notacard"));
    // A plain folder in the test directory is not FAT32; the empty check after it shows nothing
    // was copied before the refusal.
    const RunResult r = kbank({"card", "write", path("B.kbb"), path("notacard")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kNotFat32);
    EXPECT_TRUE(fs::is_empty(path("notacard")));
}

TEST_F(KbankCli, CardWriteNamesAMissingInput) {
    writeFile(path("B.kbb"), 600, 'b');
    RunResult r = kbank({"card", "write", path("missing.kbb"), m_dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.kbb"), std::string::npos);
    // A missing --os file is named in the error; the run after it has no destination, which is a
    // usage error (2).
    r = kbank({"card", "write", path("B.kbb"), m_dir, "--os", path("none.AS2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File not found: " + path("none.AS2").string()), std::string::npos);
    EXPECT_EQ(kbank({"card", "write", path("B.kbb")}).status, 2);
}

TEST_F(KbankCli, CardWriteCopiesBankOsAndMp3ToAFat32Card) {
    fs::create_directory(path("img"));
    kb::test::MountedFatImage image(path("img").string(), "-F 32");
    // Mounting the image may be impossible on the machine running the tests, so the test is
    // skipped with the image's reason instead of failing.
    if (!image.mounted())
        GTEST_SKIP() << image.reason();
    writeFile(path("B.kbb"), 5000, 'b');
    writeFile(path("B.K01"), 700, '1');
    writeFile(path("OS.AS2"), 300, 'o');
    writeFile(path("x.mp3"), 2000, 'x');
    const RunResult r = kbank({"-q", "card", "write", path("B.kbb"), image.mountPoint(), "--os",
                               path("OS.AS2"), "--mp3", path("x.mp3")});
    EXPECT_EQ(r.status, 0) << r.err;
    // B.K01 was not named on the command line but lies next to B.kbb and appears on the card; the
    // MP3 goes into an Mp3 folder.
    EXPECT_EQ(readFile(fs::path(image.mountPoint()) / "B.K01"), std::string(700, '1'));
    EXPECT_EQ(readFile(fs::path(image.mountPoint()) / "Mp3" / "x.mp3"), std::string(2000, 'x'));

    // The card is no longer empty: a second write is refused and changes nothing.
    const RunResult again = kbank({"card", "write", path("B.kbb"), image.mountPoint()});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("Destination device not empty!"), std::string::npos);
}

}  // namespace
