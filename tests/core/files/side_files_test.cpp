/*
 * Tests the parsers for the drum info and KPP side files, and the whole-file reader with a size
 * cap. A drum info file is built in memory from four parts in order: fixed tables, the names
 * marker sector, the path text and the end sector. The parser must split the path text into
 * exactly kDrumSampleCount lines and refuse any input shorter than the fixed part. The KPP test
 * checks how fixed 16-byte name fields are cut, and the last test reads real files in a temporary
 * folder.
 */
#include "files/side_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_sectors.h"
#include "support/temp_dir.h"

namespace kb::bank {
namespace {

TEST(DrumInfoParser, NamesMarkerSectorIsTheNamesTextThirtyTwoTimes) {
    const Sector s = NamesMarkerSector();
    // Steps of 16 bytes, the length of the name text, so every copy in the sector is compared, and
    // the streamed offset names the copy that fails.
    for (size_t at = 0; at < kSectorSize; at += 16)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data() + at), 16), "MultisampleNames")
            << at;
}

// A drum info file of `lines` path lines, each ended as `lineEnd` says.
std::vector<uint8_t> drumInfo(const std::vector<std::string>& lines) {
    // The filler value of the tables does not matter here, only their count of kDrumTablesSize
    // bytes.
    std::vector<uint8_t> file(kDrumTablesSize, 0x11);
    const Sector marker = NamesMarkerSector();
    file.insert(file.end(), marker.begin(), marker.end());
    // Lines are joined as given, with no separator added, so each entry carries its own line end
    // or none.
    for (const std::string& line : lines) file.insert(file.end(), line.begin(), line.end());
    const Sector end = EndSector();
    file.insert(file.end(), end.begin(), end.end());
    return file;
}

TEST(DrumInfoParser, LinesMayEndInCrLfCrOrLfButMustNumberExactly32768) {
    std::vector<std::string> lines(kDrumSampleCount, "- - -\r\n");
    lines[0] = "/a.wav\n";
    lines[1] = "C:\\b.wav\r";
    lines[kDrumSampleCount - 1] = "/last.wav";  // no line end before the end sector
    DrumInfoContents contents;
    std::string problem;
    const std::vector<uint8_t> file = drumInfo(lines);
    ASSERT_TRUE(ParseDrumInfo(file, contents, problem)) << problem;
    ASSERT_EQ(contents.paths.size(), kDrumSampleCount);
    EXPECT_EQ(contents.paths[0], "/a.wav");
    EXPECT_EQ(contents.paths[1], "C:\\b.wav");
    EXPECT_EQ(contents.paths[2], "- - -");
    EXPECT_EQ(contents.paths.back(), "/last.wav");
    // The tables are a view into the parsed buffer, not a copy, because the data pointers match,
    // so the buffer must outlive the contents.
    EXPECT_EQ(contents.tables.data(), file.data());
    EXPECT_EQ(contents.tables.size(), kDrumTablesSize);

    // A text of millions of line ends is counted, not stored.
    std::vector<std::string> many(1, std::string(3'000'000, '\n'));
    // One string of 3,000,000 LF bytes makes 3,000,000 empty lines, and an empty list gives 0
    // lines, so both are refused by count.
    EXPECT_FALSE(ParseDrumInfo(drumInfo(many), contents, problem));
    EXPECT_EQ(problem, "The drum sample path list has 3000000 lines instead of 32768.");
    EXPECT_FALSE(ParseDrumInfo(drumInfo({}), contents, problem));
    EXPECT_EQ(problem, "The drum sample path list has 0 lines instead of 32768.");
}

TEST(DrumInfoParser, EveryShortLengthIsRefusedWithoutReadingPastTheData) {
    const std::vector<uint8_t> good =
        drumInfo(std::vector<std::string>(kDrumSampleCount, "- - -\r\n"));
    DrumInfoContents contents;
    std::string problem;
    // The sizes run from nothing, to a cut right after the tables, up to one byte below the fixed
    // part.
    for (size_t size : {size_t{0}, size_t{1}, kDrumTablesSize, kDrumInfoFixedSize - 1}) {
        // An exact-size copy, so that the sanitizers see any read past it.
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        EXPECT_FALSE(ParseDrumInfo(cut, contents, problem)) << size;
        EXPECT_NE(problem.find("at least 3322368 bytes"), std::string::npos) << problem;
    }
}

TEST(KppParser, StoredNamesStopAtTheirFirstZeroOrAfterSixteenBytes) {
    // Zone names sit at kKppNamesOffset in fields of 16 bytes, so zone 19 starts 16 * 19 = 304
    // bytes in; everything else stays zero.
    std::vector<uint8_t> file(kKppFileSize, 0);
    std::memcpy(file.data() + kKppNamesOffset, "Sixteen chars MSnext",
                20);  // zone 0, then zone 1 "next"
    std::memcpy(file.data() + kKppNamesOffset + 16 * 19, "Piano\0junk", 10);
    KppContents contents;
    std::string problem;
    ASSERT_TRUE(ParseKppFile(file, contents, problem));
    // The 16 bytes of zone 0 hold no zero, so the name runs to the field end and does not take in
    // the "next" of zone 1.
    EXPECT_EQ(contents.storedNames[0], "Sixteen chars MS");
    EXPECT_EQ(contents.storedNames[1], "next");
    EXPECT_EQ(contents.storedNames[2], "");
    EXPECT_EQ(contents.storedNames[19], "Piano");
}

TEST(ReadWholeFile, RefusesWhatIsLargerThanAllowedAndReadsTheRest) {
    test::ScopedTempDir dir;
    test::WriteBytes(dir.file("f"), test::PatternBytes(3000, 2));
    std::vector<uint8_t> out;
    std::string problem;
    // The limit is inclusive: a 3000-byte file fails at 2999 and passes at 3000, and the message
    // for a missing file carries the system error text.
    EXPECT_FALSE(ReadWholeFile(dir.file("f"), 2999, out, problem));
    EXPECT_EQ(problem, "The file is too large (3000 bytes).");
    ASSERT_TRUE(ReadWholeFile(dir.file("f"), 3000, out, problem)) << problem;
    EXPECT_EQ(out, test::PatternBytes(3000, 2));
    EXPECT_FALSE(ReadWholeFile(dir.file("none"), 3000, out, problem));
    EXPECT_EQ(problem, "The file cannot be opened (No such file or directory).");
}

}  // namespace
}  // namespace kb::bank
