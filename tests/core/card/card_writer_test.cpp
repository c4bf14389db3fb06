// The card copy on a real FAT32 file system: an image made by mkfs.vfat, mounted in the test.
#include "card/card_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "card/fat_volume.h"
#include "files/split_file.h"
#include "support/fat_image.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::card {
namespace {

namespace fs = std::filesystem;

const std::string kNotFat32 =
    "SD Write Assistant|Destination drive file system is not FAT32!\nMy be this is not SD card "
    "or SD card is not formatted in FAT32!";
const std::string kNoSpace =
    "SD Write Assistant|No free space for all sellected files\nPlease use bigger destination "
    "drive!";
const std::string kNotEmpty =
    "SD Write Assistant|Destination device not empty!\nSD card need to be formatted in FAT32 "
    "file system before start bank recording, and need to be EMPTY!";
const std::string kComplete = "SD Write Assistant|Write COMPLETE!";

// Names come back sorted, so a comparison does not depend on the order the driver lists them in.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a directory of the image in their on-disk order, the label left out.
std::vector<std::string> namesOf(const std::vector<FatDirEntry>& entries) {
    // Keeps the on-disk order, which is the order the files were created in.
    std::vector<std::string> names;
    for (const FatDirEntry& e : entries)
        if (!e.isVolumeLabel())
            names.push_back(e.name);
    return names;
}

class CardWriterTest : public ::testing::Test {
protected:
    // Each test gets a freshly formatted FAT32 image. When it cannot be mounted, GTEST_SKIP here
    // skips the test body.
    void SetUp() override {
        m_card = std::make_unique<test::MountedFatImage>(m_cardDir.path(), "-F 32");
        if (!m_card->mounted())
            GTEST_SKIP() << "no FAT32 card to write to: " << m_card->reason();
    }

    // Each seed gives different content, so a file copied from the wrong source fails the
    // read-back comparison.
    std::string source(const std::string& name, size_t size, uint32_t seed) {
        const std::string path = m_sources.file(name);
        test::WriteBytes(path, test::PatternBytes(size, seed));
        return path;
    }

    // A bank of three volumes ("Bank.kbb", "Bank.K01", "Bank.K02") written by the split writer
    // with a small volume limit.
    std::string threeVolumeBank(size_t volumeBytes) {
        // Writes volumeBytes * 3 - 512 bytes through the split writer and requires exactly three
        // volumes to come out.
        const std::string path = m_sources.file("Bank.kbb");
        bank::MySplitFileWriter writer(volumeBytes);
        EXPECT_TRUE(writer.Open(path, true));
        const std::vector<uint8_t> data = test::PatternBytes(volumeBytes * 3 - 512, 7);
        EXPECT_TRUE(writer.Write(data.data(), data.size()));
        EXPECT_TRUE(writer.Close());
        EXPECT_EQ(writer.volumeNames().size(), 3u);
        return path;
    }

    // Read afresh on each call, so free space and contents reflect the card as it is now.
    CardVolume volume() { return ReadCardVolume(m_card->mountPoint()); }

    test::ScopedTempDir m_cardDir;
    test::ScopedTempDir m_sources;
    std::unique_ptr<test::MountedFatImage> m_card;
};

TEST_F(CardWriterTest, ReadsFat32LabelAndSpaceOfTheMountedCard) {
    const CardVolume v = volume();
    EXPECT_TRUE(v.ready);
    EXPECT_EQ(v.fileSystem, "FAT32");
    EXPECT_EQ(v.label, "KBCARD");
    EXPECT_TRUE(v.spaceKnown);
    // More than 60 MiB must be free, which the "too big" refusal below relies on.
    EXPECT_GT(v.freeBytes, uint64_t{60} << 20);
    EXPECT_LE(v.freeBytes, v.totalBytes);
    std::string error;
    // The volume label entry alone does not make the root count as non-empty.
    EXPECT_TRUE(CardRootIsEmpty(v, error)) << "a card with only its label counts as empty";
}

TEST_F(CardWriterTest, WritesBankOsAndMp3FilesInOrderByteForByte) {
    const std::string bankPath = threeVolumeBank(64 * 1024);
    source("Bank.TXT", 3000, 11);
    source("Bank.KBS", 5000, 12);
    CardWritePlan plan;
    plan.bankChosen = true;
    plan.bank = SelectBankFiles(bankPath);
    plan.osChosen = true;
    plan.os = SelectFiles({source("SYSTEM1.AS2", 70000, 21), source("System2.as2", 100, 22)});
    plan.mp3Chosen = true;
    plan.mp3 = SelectFiles({source("First Song.mp3", 150000, 31), source("b.mp3", 700, 32),
                            source("MP3_LIST.TXT", 40, 33)});
    // Five lines: three bank volumes, the text file and the script. The first volume is 65536
    // bytes, the volume limit.
    ASSERT_EQ(BankMemoLines(plan.bank).size(), 5u);
    EXPECT_EQ(BankMemoLines(plan.bank)[0], bankPath + "   Size: 65536 bytes");

    test::TestUi ui;
    ASSERT_TRUE(WriteToCard(plan, volume(), ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kComplete});
    // The progress window is closed again by the end, after reaching 100.
    EXPECT_FALSE(ui.progressOpen());
    EXPECT_EQ(ui.progressKind(), 'w');
    EXPECT_EQ(ui.progressTexts().front(), "Write to SD Card...");
    EXPECT_EQ(ui.lastPercent(), 100);

    // The directory entries in the image tell the order in which the files were created.
    m_card->unmount();
    // The image is unmounted before this, so the reader parses the raw FAT structures, not the
    // driver's view.
    FatVolumeReader reader;
    ASSERT_TRUE(reader.open(m_card->image()));
    const auto root = reader.rootDirectory();
    ASSERT_TRUE(root.has_value());
    // The order runs bank volumes, then companions, then OS files as given, and the Mp3 folder
    // last.
    EXPECT_EQ(namesOf(*root),
              (std::vector<std::string>{"Bank.kbb", "Bank.K01", "Bank.K02", "Bank.TXT", "Bank.KBS",
                                        "SYSTEM1.AS2", "System2.as2", "Mp3"}));
    std::vector<std::pair<FatDirEntry, std::string>> files;
    for (const FatDirEntry& e : *root) {
        if (e.isVolumeLabel())
            continue;
        if (e.isDirectory()) {
            const auto mp3 = reader.directory(e.firstCluster);
            ASSERT_TRUE(mp3.has_value());
            EXPECT_EQ(namesOf(*mp3),
                      (std::vector<std::string>{"First Song.mp3", "b.mp3", "MP3_LIST.TXT"}));
            for (const FatDirEntry& m : *mp3) files.emplace_back(m, m_sources.file(m.name));
        } else {
            files.emplace_back(e, m_sources.file(e.name));
        }
    }
    // 3 bank volumes + 2 companions + 2 OS files + 3 MP3 files = 10.
    ASSERT_EQ(files.size(), 10u);
    for (const auto& [entry, sourcePath] : files) {
        SCOPED_TRACE(entry.name);
        const auto bytes = reader.fileContents(entry);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(*bytes == test::ReadBytes(sourcePath));
    }
}

TEST_F(CardWriterTest, RefusalsWriteNothing) {
    const std::string small = source("Small.kbb", 1000, 1);
    const std::string huge = m_sources.file("Huge.kbb");
    { std::ofstream(huge, std::ios::binary); }
    fs::resize_file(huge, uint64_t{200} << 20);  // sparse: bigger than the card, costs no disk

    struct Case {
        const char* what;
        std::string bank;
        std::function<void()> prepare;
        std::function<CardVolume()> volume;
        std::string message;
    };
    test::ScopedTempDir plainFolder;
    // The cases run in order and share the card. "hidden file" leaves .hidden behind, and "empty
    // folder" removes it first, so reordering them changes what each one tests.
    const Case cases[] = {
        {"plain folder", small, [] {}, [&] { return ReadCardVolume(plainFolder.path()); },
         kNotFat32},
        {"no drive picked", small, [] {}, [] { return CardVolume{}; }, kNotFat32},
        {"too big", huge, [] {}, [&] { return volume(); }, kNoSpace},
        {"hidden file", small,
         [&] {
             // A single dot-file is enough to make the card non-empty.
             test::WriteBytes(m_card->mountPoint() + "/.hidden", {1, 2, 3});
         },
         [&] { return volume(); }, kNotEmpty},
        {"empty folder", small,
         [&] {
             fs::remove(m_card->mountPoint() + "/.hidden");
             // An empty folder also counts as content.
             fs::create_directory(m_card->mountPoint() + "/DIR");
         },
         [&] { return volume(); }, kNotEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const std::vector<std::string> before = listing(m_card->mountPoint());
        CardWritePlan plan;
        plan.bankChosen = true;
        plan.bank = SelectBankFiles(c.bank);
        test::TestUi ui;
        EXPECT_FALSE(WriteToCard(plan, c.volume(), ui));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message});
        // Every refusal comes before the progress window opens, and nothing on the card changes.
        EXPECT_TRUE(ui.progressTexts().empty());
        EXPECT_EQ(listing(m_card->mountPoint()), before);
    }
}

TEST_F(CardWriterTest, Fat16CardIsRefused) {
    test::ScopedTempDir dir;
    // A 32 MiB image formatted as FAT16.
    test::MountedFatImage fat16(dir.path(), "-F 16", uint64_t{32} << 20);
    if (!fat16.mounted())
        GTEST_SKIP() << fat16.reason();
    const CardVolume v = ReadCardVolume(fat16.mountPoint());
    EXPECT_EQ(v.fileSystem, "FAT16");
    CardWritePlan plan;
    plan.bankChosen = true;
    plan.bank = SelectBankFiles(source("Small.kbb", 1000, 1));
    test::TestUi ui;
    EXPECT_FALSE(WriteToCard(plan, v, ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kNotFat32});
}

TEST_F(CardWriterTest, CorruptionOnTheCardIsFoundByTheReadBack) {
    const std::string bankPath = source("Bank.kbb", 300000, 5);
    CardWritePlan plan;
    plan.bankChosen = true;
    plan.bank = SelectBankFiles(bankPath);
    plan.osChosen = true;
    plan.os = SelectFiles({source("OS.AS2", 20000, 6)});
    const std::vector<uint8_t> bankBytes = test::ReadBytes(bankPath);
    // 64 bytes from offset 4096 of the bank, so the corruption lands inside the card's copy of
    // Bank.kbb.
    const std::vector<uint8_t> needle(bankBytes.begin() + 4096, bankBytes.begin() + 4096 + 64);

    CardWriteHooks hooks;
    // Runs after the copy and before the read-back, so only verification can notice the change.
    hooks.beforeVerify = [&] { ASSERT_TRUE(m_card->corruptImageAt(needle, 10)); };
    test::TestUi ui;
    EXPECT_FALSE(WriteToCard(plan, volume(), ui, hooks));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "SD Write Assistant|Verification failed!\n" + m_card->mountPoint() +
                                    "/Bank.kbb\nThe data read back from the card differ from the "
                                    "source file.\nThe card may be fake or worn out: do not use "
                                    "it for this bank.");
    EXPECT_FALSE(ui.progressOpen());
}

// Presses Cancel once a file's copy is under way (after its first buffer).
class CancelMidFileUi : public test::TestUi {
public:
    // The first percent strictly between 0 and 100 asks for Cancel, which the writer sees at its
    // next poll.
    void ProgressPercent(int percent) override {
        if (percent > 0 && percent < 100)
            cancelAtNextPoll();
        TestUi::ProgressPercent(percent);
    }
};

TEST_F(CardWriterTest, CancelMidCopyRemovesTheUnfinishedFileAndSkipsTheRest) {
    CardWritePlan plan;
    plan.bankChosen = true;
    // 10 MiB, so the bank's copy reports intermediate percents and is cancelled during that copy.
    plan.bank = SelectBankFiles(source("Bank.kbb", 10 << 20, 3));
    plan.osChosen = true;
    plan.os = SelectFiles({source("OS.AS2", 2000, 4)});
    CancelMidFileUi ui;
    EXPECT_FALSE(WriteToCard(plan, volume(), ui));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"SD Write Assistant|Write to SD card cancelled!\nThe "
                                       "unfinished file " +
                                       m_card->mountPoint() + "/Bank.kbb was removed."});
    // Nothing is left: not the partial bank, and not the OS file queued after it. Some drivers
    // list the label as an entry.
    EXPECT_TRUE(listing(m_card->mountPoint()).empty() ||
                listing(m_card->mountPoint()) == std::vector<std::string>{"KBCARD"});
    m_card->unmount();
    FatVolumeReader reader;
    ASSERT_TRUE(reader.open(m_card->image()));
    EXPECT_TRUE(namesOf(*reader.rootDirectory()).empty());
}

// Notes what the card's root holds while a file's copy is under way.
class ListMidFileUi : public test::TestUi {
public:
    explicit ListMidFileUi(std::string root) : m_root(std::move(root)) {}
    void ProgressPercent(int percent) override {
        // Takes only the first mid-copy snapshot; later percents leave it alone.
        if (percent > 0 && percent < 100 && midCopy.empty()) {
            midCopy = listing(m_root);
            std::erase(midCopy, "KBCARD");  // the label, as some FAT drivers list it
        }
        TestUi::ProgressPercent(percent);
    }
    std::vector<std::string> midCopy;

private:
    std::string m_root;
};

TEST_F(CardWriterTest, AFileIsUnderItsNameOnlyOnceComplete) {
    // A program killed mid-copy must not leave a partial bank where the instrument loads it.
    CardWritePlan plan;
    plan.bankChosen = true;
    plan.bank = SelectBankFiles(source("Bank.kbb", 6 << 20, 5));
    ListMidFileUi ui(m_card->mountPoint());
    ASSERT_TRUE(WriteToCard(plan, volume(), ui));
    ASSERT_EQ(ui.midCopy.size(), 1u) << testing::PrintToString(ui.midCopy);
    // During the copy the file exists only under a temporary "Bank.kbb.tmp-" name.
    EXPECT_TRUE(ui.midCopy[0].starts_with("Bank.kbb.tmp-")) << ui.midCopy[0];
    std::vector<std::string> after = listing(m_card->mountPoint());
    std::erase(after, "KBCARD");
    // Once complete, only the final name remains, with every byte matching the source.
    EXPECT_EQ(after, std::vector<std::string>{"Bank.kbb"});
    EXPECT_TRUE(test::ReadBytes(m_card->mountPoint() + "/Bank.kbb") ==
                test::PatternBytes(6 << 20, 5));
}

TEST_F(CardWriterTest, FirstFailureStopsTheCopyWithItsCause) {
    // Two OS files of one name: the second cannot be created, nothing after it is written.
    CardWritePlan plan;
    plan.osChosen = true;
    // A second folder, so two OS sources can share the name OS.AS2.
    fs::create_directory(m_sources.file("other"));
    plan.os = SelectFiles({source("OS.AS2", 2000, 1), source("other/OS.AS2", 3000, 2)});
    plan.mp3Chosen = true;
    plan.mp3 = SelectFiles({source("a.mp3", 100, 3)});
    test::TestUi ui;
    EXPECT_FALSE(WriteToCard(plan, volume(), ui));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "SD Write Assistant|Write to SD card failed!\n" +
                                    m_card->mountPoint() +
                                    "/OS.AS2\nCannot create the file on the card: File exists");
    m_card->unmount();
    FatVolumeReader reader;
    ASSERT_TRUE(reader.open(m_card->image()));
    // The MP3 part is never reached, so the root holds only the first OS.AS2 and no Mp3 folder.
    EXPECT_EQ(namesOf(*reader.rootDirectory()), std::vector<std::string>{"OS.AS2"});
}

TEST(CardCopyPercent, NeverDividesByZeroAndStaysInRange) {
    struct Case {
        uint64_t copied, size;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 100},      {0, 100, 0},
        {50, 100, 50},    {100, 100, 100},
        {1023, 1024, 99}, {512, 1000, 51},
        {150, 100, 100},  {uint64_t{1} << 62, uint64_t{1} << 63, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyPercent(c.copied, c.size), c.percent) << c.copied << " / " << c.size;
}

TEST(CardSelection, BankSetNamesVolumesAndCompanionsAndSkipsMissingFiles) {
    test::ScopedTempDir dir;
    const std::string bankPath = dir.file("My.Bank.kbb");
    for (const char* name : {"My.Bank.kbb", "My.Bank.K01", "My.Bank.K03", "My.Bank.KBS"})
        test::WriteBytes(dir.file(name), std::vector<uint8_t>(10, 1));
    // Slots are filled by index: 0 is the .kbb, n is .K0n up to .K99, plus fixed indices for the
    // text and script files. Paths are set even for files that do not exist, such as K02.
    const BankFileSet set = SelectBankFiles(bankPath);
    EXPECT_EQ(set.files[0].path, bankPath);
    EXPECT_EQ(set.files[2].path, dir.file("My.Bank.K02"));
    EXPECT_EQ(set.files[99].path, dir.file("My.Bank.K99"));
    EXPECT_EQ(set.files[kBankTextIndex].path, dir.file("My.Bank.TXT"));
    EXPECT_EQ(set.files[kBankScriptIndex].path, dir.file("My.Bank.KBS"));
    // Only the four files present count: 4 * 10 = 40 bytes, one memo line each.
    EXPECT_EQ(set.totalBytes, 40u);
    EXPECT_EQ(BankMemoLines(set).size(), 4u);

    // A missing file and a directory are both left out of a selection.
    const FileSelection none = SelectFiles({dir.file("missing.mp3"), dir.path()});
    EXPECT_TRUE(none.files.empty());
    EXPECT_EQ(none.totalBytes, 0u);

    CardWritePlan plan;
    plan.bank = set;
    plan.os = SelectFiles({bankPath});
    plan.osChosen = true;
    // The bank is set but not chosen, so only the OS selection's 10 bytes count.
    EXPECT_EQ(plan.totalBytes(), 10u) << "an unchosen part does not count";
}

}  // namespace
}  // namespace kb::card
