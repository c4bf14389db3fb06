/*
 * Tests the split file writer and reader that store one byte stream as a chain of volumes. The
 * volumes are named by VolumeName, and each one is cut at the writer's limit. The writer builds
 * the chain away from the destination and puts it in place only on a successful Close, which also
 * removes higher volumes of the same name. Abort, destruction, a second Open and any failure leave
 * the old files untouched. The reader opens the chain, jumps and reads across volume boundaries,
 * and reports positions at or past the total through the test UI.
 */
#include "files/split_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>

#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::bank {
namespace {

namespace fs = std::filesystem;
using test::PatternBytes;
using test::ReadBytes;
using test::ScopedTempDir;
using test::WriteBytes;

// Reader messages as the test UI records them, title and text joined by a bar.
constexpr const char* kOutside =
    "Error|Go to Position outside all files in MySplitFileReader_GoToPosition!";
constexpr const char* kShortRead = "Error|Error 1 in MySplitFileReader!";

uint64_t fileSize(const std::string& path) {
    return fs::file_size(path);
}

// Writes `data` as one chain, in writes of `piece` bytes, and closes it.
void writeChain(const std::string& path, uint64_t limit, const std::vector<uint8_t>& data,
                size_t piece) {
    MySplitFileWriter w(limit);
    ASSERT_TRUE(w.Open(path, true)) << w.errorMessage();
    for (size_t at = 0; at < data.size(); at += piece) {
        ASSERT_TRUE(w.Write(data.data() + at, std::min(piece, data.size() - at)))
            << w.errorMessage();
    }
    ASSERT_TRUE(w.Close()) << w.errorMessage();
    EXPECT_EQ(w.bytesWritten(), data.size());
}

std::vector<uint8_t> concatFiles(const std::vector<std::string>& paths) {
    std::vector<uint8_t> all;
    for (const auto& p : paths) {
        const auto b = ReadBytes(p);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

TEST(VolumeName, ReplacesTheExtensionOrAppends) {
    // Volume 0 is the given path itself; each other volume keeps the base name and replaces the
    // last extension with K and a two-digit number.
    EXPECT_EQ(VolumeName("/b/Pop.KBB", 0), "/b/Pop.KBB");
    EXPECT_EQ(VolumeName("/b/Pop.KBB", 1), "/b/Pop.K01");
    EXPECT_EQ(VolumeName("/b/Pop.KBB", 98), "/b/Pop.K98");
    // A dot in a folder name is not an extension, so the number is appended.
    EXPECT_EQ(VolumeName("/b.d/Pop", 2), "/b.d/Pop.K02");
    EXPECT_EQ(VolumeName("/b/Pop.x.KBB", 3), "/b/Pop.x.K03");
}

TEST(SplitFileWriter, VolumesAreCutExactlyAtTheLimit) {
    constexpr uint64_t kLimit = 1000;
    struct Case {
        size_t total;
        std::vector<uint64_t> sizes;
    };
    // The sizes expected for each total: a total equal to the limit makes no empty second volume,
    // and one byte more opens a second volume of 1.
    const Case cases[] = {
        {1000, {1000}},
        {1001, {1000, 1}},
        {2000, {1000, 1000}},
        {2500, {1000, 1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        ScopedTempDir dir;
        const std::string path = dir.file("b.KBB");
        const auto data = PatternBytes(c.total, static_cast<uint32_t>(c.total));
        // Pieces of 7 bytes do not divide 1000, so some writes straddle the volume boundary.
        writeChain(path, kLimit, data, 7);
        std::vector<std::string> names;
        for (unsigned i = 0; i < c.sizes.size(); ++i) {
            names.push_back(VolumeName(path, i));
            EXPECT_EQ(fileSize(names.back()), c.sizes[i]) << names.back();
        }
        EXPECT_FALSE(fs::exists(VolumeName(path, static_cast<unsigned>(c.sizes.size()))));
        EXPECT_EQ(concatFiles(names), data);
        // The folder holds exactly the volumes, so nothing written on the way is left.
        EXPECT_EQ(dir.entries().size(), c.sizes.size()) << "temporary files left behind";
    }
}

TEST(SplitFileWriter, RecordCutAcrossTheBoundaryAndReadBack) {
    constexpr uint64_t kLimit = 4096;
    ScopedTempDir dir;
    const std::string path = dir.file("b.KBB");
    // The head stops 40 bytes before the limit, so the 100-byte record is split 40 / 60 across the
    // two volumes.
    const auto head = PatternBytes(kLimit - 40, 1);
    const auto record = PatternBytes(100, 2);
    MySplitFileWriter w(kLimit);
    ASSERT_TRUE(w.Open(path, true));
    ASSERT_TRUE(w.Write(head.data(), head.size()));
    ASSERT_TRUE(w.Write(record.data(), record.size()));
    ASSERT_TRUE(w.Close()) << w.errorMessage();
    ASSERT_EQ(w.volumeNames().size(), 2u);

    const auto first = ReadBytes(path);
    const auto second = ReadBytes(VolumeName(path, 1));
    ASSERT_EQ(first.size(), kLimit);
    ASSERT_EQ(second.size(), 60u);
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + 40, first.end() - 40));
    EXPECT_TRUE(std::equal(record.begin() + 40, record.end(), second.begin()));

    test::TestUi ui;
    MySplitFileReader r(ui);
    ASSERT_TRUE(r.Open(path, true));
    EXPECT_EQ(r.TotalSize(), kLimit + 60);
    EXPECT_EQ(r.FileSize(0), kLimit);
    EXPECT_EQ(r.FileSize(1), 60u);
    // limit - 40 is the first byte of the record, which lies 40 bytes before the end of volume 0.
    ASSERT_TRUE(r.GoToPosition(kLimit - 40));
    std::vector<uint8_t> got(100);
    // Ends exactly at the end of the data: the read succeeds, the final move is refused.
    EXPECT_EQ(r.Read(got.data(), got.size()), 100u);
    EXPECT_EQ(got, record);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kOutside});
}

TEST(SplitFileWriter, LargeWritesSpanManyVolumesAndSmallWritesAreBuffered) {
    constexpr uint64_t kLimit = 300000;
    ScopedTempDir dir;
    const std::string path = dir.file("big.KBB");
    // One write larger than the write buffer, then records of 20 bytes.
    const auto data = PatternBytes(2'500'000 + 20 * 5000, 9);
    MySplitFileWriter w(kLimit);
    ASSERT_TRUE(w.Open(path, true));
    ASSERT_TRUE(w.Write(data.data(), 2'500'000));
    for (size_t at = 2'500'000; at < data.size(); at += 20)
        ASSERT_TRUE(w.Write(data.data() + at, 20));
    ASSERT_TRUE(w.Close()) << w.errorMessage();
    const auto& names = w.volumeNames();
    ASSERT_EQ(names.size(), 9u);
    for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_EQ(fileSize(names[i]), kLimit);
    EXPECT_EQ(fileSize(names.back()), data.size() - 8 * kLimit);
    EXPECT_EQ(concatFiles(names), data);

    // Read back in records of 20 and in large pieces, across every boundary.
    test::TestUi ui;
    MySplitFileReader r(ui);
    ASSERT_TRUE(r.Open(path, true));
    ASSERT_EQ(r.TotalSize(), data.size());
    std::vector<uint8_t> got(data.size());
    // Stops one record short of the end, so no read ends at the total and no outside message
    // appears; the last 20 bytes are left unchecked.
    for (size_t at = 0; at + 20 < data.size(); at += 20)
        ASSERT_EQ(r.Read(got.data() + at, 20), 20u);
    EXPECT_TRUE(std::equal(got.begin(), got.end() - 20, data.begin()));
    ASSERT_TRUE(r.GoToPosition(1));
    // This read starts at 1 and ends at size - 1, one byte before the total, so the position stays
    // valid.
    ASSERT_EQ(r.Read(got.data(), data.size() - 2), data.size() - 2);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + (data.size() - 2), data.begin() + 1));
    EXPECT_EQ(r.Position(), data.size() - 1);
    // Jumps back and forth hit the read-ahead cache in every state.
    for (uint64_t pos : {299990ull, 5ull, 600001ull, 299999ull, 300000ull, 10ull}) {
        ASSERT_TRUE(r.GoToPosition(pos));
        uint8_t rec[20];
        ASSERT_EQ(r.Read(rec, sizeof rec), sizeof rec);
        EXPECT_EQ(0, std::memcmp(rec, data.data() + pos, sizeof rec)) << pos;
        EXPECT_EQ(r.Position(), pos + 20);
    }
    // None of these reads reached the total, so the UI must have stayed silent.
    EXPECT_TRUE(ui.messages().empty());
}

TEST(SplitFileWriter, SplitOffWritesOneFileAndLinesEndWithCrLf) {
    ScopedTempDir dir;
    const std::string path = dir.file("s.KBS");
    // Open with false writes a single file: the limit of 10 would otherwise have split these 21
    // bytes.
    MySplitFileWriter w(10);
    ASSERT_TRUE(w.Open(path, false));
    const std::vector<std::string> lines{"C:/a.wav", "", "- - -"};
    ASSERT_TRUE(w.WriteLines(lines));
    ASSERT_TRUE(w.Close());
    const auto bytes = ReadBytes(path);
    // Each line, the empty one too, is followed by CR LF.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "C:/a.wav\r\n\r\n- - -\r\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"s.KBS"});
}

TEST(SplitFileWriter, NewFilesGetTheUsualPermissions) {
    ScopedTempDir dir;
    const std::string path = dir.file("p.KBB");
    writeChain(path, 100, PatternBytes(150), 150);
    // umask can only be read by setting it, so it is set to 0 and at once set back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file is created with mode 0666 minus the process umask, for example 0644 under a umask
    // of 022.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(SplitFileWriter, DestinationIsUntouchedUntilClose) {
    ScopedTempDir dir;
    const std::string path = dir.file("b.KBB");
    const auto old = PatternBytes(50, 3);
    WriteBytes(path, old);
    const auto data = PatternBytes(250, 4);

    {  // Abort
        MySplitFileWriter w(100);
        ASSERT_TRUE(w.Open(path, true));
        ASSERT_TRUE(w.Write(data.data(), data.size()));
        // 250 bytes at a limit of 100 have been written, but the destination still holds the old
        // 50 and no second volume exists before Close.
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_FALSE(fs::exists(VolumeName(path, 1)));
        w.Abort();
        // After Abort, Close reports failure and places nothing.
        EXPECT_FALSE(w.Close());
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.KBB"});

    {  // destroyed without Close
        MySplitFileWriter w(100);
        ASSERT_TRUE(w.Open(path, true));
        ASSERT_TRUE(w.Write(data.data(), data.size()));
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.KBB"});

    {  // a second Open discards the first chain
        MySplitFileWriter w(100);
        ASSERT_TRUE(w.Open(dir.file("other.KBB"), true));
        ASSERT_TRUE(w.Write(data.data(), data.size()));
        // Reopening drops the chain started for other.KBB, which never appears in the folder.
        ASSERT_TRUE(w.Open(path, true));
        ASSERT_TRUE(w.Write(data.data(), 10));
        ASSERT_TRUE(w.Close());
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.KBB"});
    EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(data.begin(), data.begin() + 10));
}

// Restores the file size limit and SIGXFSZ handling of the test process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
};

TEST(SplitFileWriter, FailedWriteKeepsTheOldFileAndReportsTheCause) {
    ScopedTempDir dir;
    const std::string path = dir.file("b.KBB");
    const auto old = PatternBytes(50, 3);
    WriteBytes(path, old);
    const auto data = PatternBytes(3 << 20, 5);
    // The default limit is used, so only the process file size limit can make the write fail.
    MySplitFileWriter w;
    ASSERT_TRUE(w.Open(path, true));
    bool written = true;
    {
        // The limit is 1 MiB against a 3 MiB write, and it is lifted again at the end of the
        // block.
        FileSizeLimit limit(1 << 20);
        written = w.Write(data.data(), data.size());
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(w.failed());
    EXPECT_NE(w.errorMessage().find("Cannot write file " + path), std::string::npos)
        << w.errorMessage();
    // The failure is sticky: later Write and Close calls fail too, and the old destination and the
    // folder stay as they were.
    EXPECT_FALSE(w.Write(data.data(), 1));
    EXPECT_FALSE(w.Close());
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.KBB"});
}

TEST(SplitFileWriter, VolumeThatCannotBeCreatedIsReported) {
    ScopedTempDir dir;
    // Parent is a regular file: even root cannot create anything there.
    WriteBytes(dir.file("plain"), {1});
    {
        MySplitFileWriter w;
        // The parent path is a regular file, so creating the first volume fails in Open, and Write
        // and Close fail after it.
        EXPECT_FALSE(w.Open(dir.file("plain/b.KBB"), true));
        EXPECT_NE(w.errorMessage().find("Cannot create file " + dir.file("plain/b.KBB")),
                  std::string::npos)
            << w.errorMessage();
        EXPECT_FALSE(w.Write("x", 1));
        EXPECT_FALSE(w.Close());
    }
    // The folder disappears while the chain is written: the second volume cannot be created.
    const std::string sub = dir.file("sub");
    fs::create_directory(sub);
    MySplitFileWriter w(100);
    ASSERT_TRUE(w.Open(sub + "/b.KBB", true));
    const auto data = PatternBytes(101);
    // Exactly 100 bytes fill volume 0 without creating volume 1; the next byte needs volume 1
    // after its folder is gone, and the error names b.K01.
    ASSERT_TRUE(w.Write(data.data(), 100));
    fs::remove_all(sub);
    EXPECT_FALSE(w.Write(data.data() + 100, 1));
    EXPECT_NE(w.errorMessage().find("Cannot create file " + sub + "/b.K01"), std::string::npos)
        << w.errorMessage();
    EXPECT_FALSE(w.Close());
}

TEST(SplitFileWriter, CloseRemovesHigherVolumesOfAnEarlierChain) {
    ScopedTempDir dir;
    const std::string path = dir.file("b.KBB");
    // A single write of 250 at a limit of 100 gives three volumes: 100, 100 and 50.
    writeChain(path, 100, PatternBytes(250, 1), 250);  // b.KBB, b.K01, b.K02
    ASSERT_TRUE(fs::exists(VolumeName(path, 2)));
    // A stray far volume of the same name is also part of what a reader would see.
    WriteBytes(VolumeName(path, 98), {7});
    // An unrelated file with another base name stays.
    WriteBytes(dir.file("c.K01"), {1});

    const auto two = PatternBytes(150, 2);
    // The new chain has two volumes, and Close removes b.K02 and the stray b.K98 but keeps c.K01.
    writeChain(path, 100, two, 150);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b.K01", "b.KBB", "c.K01"}));
    EXPECT_EQ(concatFiles({path, VolumeName(path, 1)}), two);

    const auto one = PatternBytes(30, 3);
    // One volume is enough now, so Close also removes b.K01, and the reader sees only the 30 new
    // bytes.
    writeChain(path, 100, one, 30);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b.KBB", "c.K01"}));
    EXPECT_EQ(ReadBytes(path), one);

    test::TestUi ui;
    MySplitFileReader r(ui);
    ASSERT_TRUE(r.Open(path, true));
    EXPECT_EQ(r.TotalSize(), 30u);
}

TEST(SplitFileWriter, UnsplitFileLeavesVolumesOfTheSameBaseName) {
    ScopedTempDir dir;
    const std::string bank = dir.file("song.KBB");
    writeChain(bank, 100, PatternBytes(150), 150);
    MySplitFileWriter w;
    // Open with false means the chain is not split, so song.K01 of the split bank stays next to
    // song.KBS.
    ASSERT_TRUE(w.Open(dir.file("song.KBS"), false));
    ASSERT_TRUE(w.Write("abc", 3));
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"song.K01", "song.KBB", "song.KBS"}));
}

TEST(SplitFileReader, PositionAtTheTotalIsOutsideAllFiles) {
    ScopedTempDir dir;
    const std::string path = dir.file("b.KBB");
    const auto data = PatternBytes(250, 6);
    writeChain(path, 100, data, 250);
    test::TestUi ui;
    MySplitFileReader r(ui);
    ASSERT_TRUE(r.Open(path, true));
    ASSERT_TRUE(r.GoToPosition(120));
    // 250 is the total, one byte past the last one, so the move is refused and reported.
    EXPECT_FALSE(r.GoToPosition(250));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kOutside});
    EXPECT_EQ(r.Position(), 120u) << "a refused move changes nothing";
    uint8_t b = 0;
    ASSERT_EQ(r.Read(&b, 1), 1u);
    EXPECT_EQ(b, data[120]);
    ui.clear();
    // 249 is the last byte and is a valid position.
    ASSERT_TRUE(r.GoToPosition(249));
    EXPECT_TRUE(ui.messages().empty());

    // Reading past the end returns what is there and reports both errors.
    ASSERT_TRUE(r.GoToPosition(240));
    uint8_t buf[20];
    // Only 10 of the 20 bytes exist past 240; the read returns them and posts the outside message,
    // then the short-read message.
    EXPECT_EQ(r.Read(buf, sizeof buf), 10u);
    EXPECT_EQ(0, std::memcmp(buf, data.data() + 240, 10));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{kOutside, kShortRead}));
}

TEST(SplitFileReader, GapInTheChainIsNotReported) {
    ScopedTempDir dir;
    const std::string path = dir.file("g.KBB");
    const auto a = PatternBytes(70, 1);
    const auto c = PatternBytes(30, 2);
    WriteBytes(path, a);
    WriteBytes(VolumeName(path, 2), c);
    test::TestUi ui;
    MySplitFileReader r(ui);
    ASSERT_TRUE(r.Open(path, true));
    // The missing K01 counts as size 0, so the total is 70 + 0 + 30 = 100.
    EXPECT_EQ(r.TotalSize(), 100u);
    EXPECT_TRUE(r.FileExists(0));
    EXPECT_FALSE(r.FileExists(1));
    EXPECT_TRUE(r.FileExists(2));
    EXPECT_EQ(r.FileSize(1), 0u);
    std::vector<uint8_t> got(99);
    // A read of 99 bytes crosses the gap but stops one byte before the total, so no message is
    // posted.
    ASSERT_EQ(r.Read(got.data(), got.size()), 99u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), got.begin()));
    EXPECT_TRUE(std::equal(c.begin(), c.end() - 1, got.begin() + 70));
    EXPECT_TRUE(ui.messages().empty());

    // With volumes off only the first file counts.
    ASSERT_TRUE(r.Open(path, false));
    EXPECT_EQ(r.TotalSize(), 70u);
}

TEST(SplitFileReader, NothingToReadGivesFalseWithoutMessage) {
    ScopedTempDir dir;
    test::TestUi ui;
    MySplitFileReader r(ui);
    // A missing file, an empty file and a folder each make Open fail, and none of them posts a
    // message.
    EXPECT_FALSE(r.Open(dir.file("none.KBB"), true));
    WriteBytes(dir.file("empty.KBB"), {});
    EXPECT_FALSE(r.Open(dir.file("empty.KBB"), true));
    // A folder with the name of a volume is not a volume.
    fs::create_directory(dir.file("d.KBB"));
    EXPECT_FALSE(r.Open(dir.file("d.KBB"), true));
    EXPECT_TRUE(ui.messages().empty());
}

// The one test at the real limit: ~4 GiB on disk, skipped when the disk has no room.
TEST(SplitFileLarge, RealVolumeLimitPlusOneByte) {
    ScopedTempDir dir;
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &vfs), 0);
    // The free space is the blocks free to unprivileged users times the fragment size.
    const uint64_t freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // Room for a full volume plus 2 GiB to spare.
    const uint64_t needed = VOLUME_LIMIT + (uint64_t{2} << 30);
    if (freeBytes < needed) {
        GTEST_SKIP() << "needs " << needed << " free bytes in " << dir.path() << ", has "
                     << freeBytes;
    }
    const std::string path = dir.file("L.KBB");
    // Every 8-byte word holds its own stream offset, so a read at any position shows where it
    // really came from.
    constexpr size_t kChunk = size_t{7} << 20;  // VOLUME_LIMIT is 4095 MiB = 585 x 7 MiB
    static_assert(VOLUME_LIMIT % kChunk == 0);
    std::vector<uint64_t> words(kChunk / 8);
    {
        MySplitFileWriter w;
        ASSERT_TRUE(w.Open(path, true));
        // Each 7 MiB chunk is rewritten so that word i holds at + 8 * i, the stream offset of that
        // word.
        for (uint64_t at = 0; at < VOLUME_LIMIT; at += kChunk) {
            for (size_t i = 0; i < words.size(); ++i) words[i] = at + 8 * i;
            ASSERT_TRUE(w.Write(words.data(), kChunk)) << w.errorMessage();
        }
        const uint8_t last = 0xA5;
        // One more byte past VOLUME_LIMIT goes to a second volume of 1 byte.
        ASSERT_TRUE(w.Write(&last, 1));
        ASSERT_TRUE(w.Close()) << w.errorMessage();
    }
    EXPECT_EQ(fileSize(path), VOLUME_LIMIT);
    EXPECT_EQ(fileSize(VolumeName(path, 1)), 1u);

    test::TestUi ui;
    MySplitFileReader r(ui);
    ASSERT_TRUE(r.Open(path, true));
    EXPECT_EQ(r.TotalSize(), VOLUME_LIMIT + 1);
    // Each position is a multiple of 8, so the word read back must equal the position: the last
    // word of volume 0, then the offsets at 2 GiB and 3 GiB.
    for (uint64_t pos : {VOLUME_LIMIT - 8, uint64_t{0x80000000}, uint64_t{0xC0000000}}) {
        ASSERT_TRUE(r.GoToPosition(pos));
        uint64_t word = 0;
        ASSERT_EQ(r.Read(&word, 8), 8u);
        EXPECT_EQ(word, pos);
    }
    ASSERT_TRUE(r.GoToPosition(VOLUME_LIMIT));
    uint8_t last = 0;
    // The read ends at the total: the byte arrives, the final move is refused.
    ASSERT_EQ(r.Read(&last, 1), 1u);
    EXPECT_EQ(last, 0xA5);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kOutside});
    // The volumes are removed here, at once, and are not left for the temporary folder to clean
    // up.
    r.Close();
    fs::remove(path);
    fs::remove(VolumeName(path, 1));
}

}  // namespace
}  // namespace kb::bank
