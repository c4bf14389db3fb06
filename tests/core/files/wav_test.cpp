/*
 * Tests the WAV probing layer in stages. ProbeWavFormat checks the RIFF/WAVE header and fmt chunk,
 * returns the channel count or 0 on refusal, and leaves the stream at 36. FindDataChunk then walks
 * the chunks to the "data" id and stops at its size field. ReadChunkSize reads that size and moves
 * to the first audio byte. ProbeSampleFile wraps all of this for a path and sorts the outcome into
 * a SampleFileStatus. Test files come from WavBuilder, are patched with setU32 and fixRiffSize,
 * and are read through MemoryInputStream or, for real paths, a temp directory and FileInputStream.
 */
#include "files/wav.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace kb::bank {
namespace {

using test::WavBuilder;

// Writes v little-endian, so 0x01020304 at offset 4 gives b[4]=4, b[5]=3, b[6]=2, b[7]=1. There is
// no bounds check, so the caller keeps at+4 within b.
void setU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The RIFF size made to agree with the file size again after an edit.
std::vector<uint8_t> fixRiffSize(std::vector<uint8_t> b) {
    // The RIFF size at offset 4 counts every byte after the 8-byte "RIFF"+size header, so a
    // 108-byte file gets 100. Callers pass at least 8 bytes; the truncation test checks len >= 8
    // before calling.
    setU32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

// One file and what each walk stage should yield. A later field is only checked when the stage
// before it succeeded, so a refused file leaves the rest at 0.
struct WalkCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int channels;       // ProbeWavFormat
    bool hasData;       // FindDataChunk, when channels != 0
    uint32_t dataSize;  // ReadChunkSize, when hasData
    size_t dataOffset;  // first audio byte, when hasData
};

// Taken together, the cases show what the probe accepts. The builder's default gives 2 channels.
// Mono and stereo are accepted. A 44.1 kHz rate, 24-bit samples, 3 channels, an fmt body other
// than 16 bytes, or any chunk before fmt are all refused.
std::vector<WalkCase> walkCases() {
    // A LIST chunk with this 26-byte body takes 8+26 = 34 bytes, so data placed after it starts at
    // 44+34 = 78.
    const std::vector<uint8_t> list(26, 'x');
    std::vector<WalkCase> cases;
    // 44 = 12 bytes of "RIFF", size and "WAVE", plus 24 for the fmt chunk (8-byte header and
    // 16-byte body), plus the 8-byte data id and size.
    cases.push_back({"mono", WavBuilder().channels(1).dataBytes(1000).build(), 1, true, 1000, 44});
    cases.push_back(
        {"stereo", WavBuilder().channels(2).dataBytes(1000).build(), 2, true, 1000, 44});
    cases.push_back(
        {"44.1 kHz", WavBuilder().sampleRate(44100).dataBytes(100).build(), 0, false, 0, 0});
    cases.push_back(
        {"24 bit", WavBuilder().bitsPerSample(24).dataBytes(99).build(), 0, false, 0, 0});
    cases.push_back(
        {"three channels", WavBuilder().channels(3).dataBytes(96).build(), 0, false, 0, 0});
    cases.push_back(
        {"fmt of 18 bytes", WavBuilder().fmtSize(18).dataBytes(100).build(), 0, false, 0, 0});
    cases.push_back(
        {"fmt of 40 bytes", WavBuilder().fmtSize(40).dataBytes(100).build(), 0, false, 0, 0});
    cases.push_back({"LIST between fmt and data",
                     WavBuilder().chunkBeforeData("LIST", list).dataBytes(100).build(), 2, true,
                     100, 44 + 8 + 26});
    cases.push_back({"LIST before fmt",
                     WavBuilder().chunkBeforeFmt("LIST", list).dataBytes(100).build(), 0, false, 0,
                     0});
    cases.push_back({"chunks after data",
                     WavBuilder().dataBytes(100).chunkAfterData("LIST", list).build(), 2, true, 100,
                     44});
    // A single byte beyond what the built chunks account for is enough for the probe to refuse the
    // whole file.
    cases.push_back({"one extra byte appended",
                     WavBuilder().dataBytes(100).trailingBytes(1).build(), 0, false, 0, 0});
    // An empty data chunk is still found, with size 0. ProbeSampleFile reports this case as
    // NullSize.
    cases.push_back({"data of size 0", WavBuilder().data({}).build(), 2, true, 0, 44});
    // The walk steps exactly 8+size past each chunk, so with no pad byte, data follows the 3-byte
    // chunk at 44+8+3 = 55.
    cases.push_back({"odd chunk without pad byte",
                     WavBuilder().chunkBeforeData("junk", {1, 2, 3}).dataBytes(100).build(), 2,
                     true, 100, 44 + 8 + 3});
    // The walk does not skip the RIFF pad byte after an odd-sized chunk. It lands on the pad,
    // reads every later chunk header one byte off, and never sees "data".
    cases.push_back(
        {"odd chunk with pad byte loses step",
         WavBuilder().chunkBeforeData("junk", {1, 2, 3}).padOddChunks().dataBytes(100).build(), 2,
         false, 0, 0});
    // The header and fmt are fine, so the probe accepts the file, but the walk reaches the end
    // without finding "data".
    cases.push_back({"no data chunk",
                     WavBuilder().noDataChunk().chunkBeforeData("LIST", list).build(), 2, false, 0,
                     0});
    {
        // A chunk whose size runs past the end ends the walk, even though "data" follows.
        auto b = WavBuilder().chunkBeforeData("junk", {0, 0, 0, 0}).dataBytes(100).build();
        // Offset 40 is the size field of the "junk" chunk, which starts at 36 right after fmt.
        // 0xFFFFFFF0 sends the next step far past the end of the file.
        setU32(b, 40, 0xFFFFFFF0u);
        cases.push_back({"chunk size past the end", b, 2, false, 0, 0});
    }
    {
        auto b = WavBuilder().dataBytes(100).build();
        // Byte 3 is the last letter of "RIFF". "RIFX", the big-endian form, is refused.
        b[3] = 'X';
        cases.push_back({"RIFX", b, 0, false, 0, 0});
    }
    {
        auto b = WavBuilder().dataBytes(100).build();
        // Byte 8 starts "WAVE", and the refusal of "wAVE" shows the id check is case-sensitive.
        b[8] = 'w';
        cases.push_back({"wave in lower case", b, 0, false, 0, 0});
    }
    return cases;
}

// Each case runs probe, then find, then size read, in that order, each only when the stage before
// succeeded. The stream position is checked after every stage because each call starts where the
// previous one stopped.
TEST(Wav, ChunkWalkOverMemory) {
    for (const WalkCase& c : walkCases()) {
        SCOPED_TRACE(c.name);
        MemoryInputStream s(c.bytes.data(), c.bytes.size());
        const int channels = ProbeWavFormat(s);
        ASSERT_EQ(channels, c.channels);
        if (channels == 0)
            continue;
        // 36 is the end of the 16-byte fmt body, where the chunk walk begins.
        EXPECT_EQ(s.position(), 36u);
        ASSERT_EQ(FindDataChunk(s), c.hasData);
        if (!c.hasData)
            continue;
        // FindDataChunk consumes the 4-byte "data" id and stops at the size field, 4 bytes before
        // the audio.
        EXPECT_EQ(s.position(), c.dataOffset - 4);
        EXPECT_EQ(ReadChunkSize(s), c.dataSize);
        EXPECT_EQ(s.position(), c.dataOffset);
    }
}

// Every prefix of a file, in a buffer of exactly that size (the sanitizer build catches any read
// outside it): with the RIFF size as it was, and with it made to agree with the prefix so that
// the chunk walk runs into the cut.
TEST(Wav, TruncatedFilesNeverReadOutOfBounds) {
    // The full file is 70 bytes: 36 of header and fmt, 18 for the LIST chunk (8+10), then 8 of
    // data header and 8 of audio.
    const auto full =
        WavBuilder().chunkBeforeData("LIST", std::vector<uint8_t>(10, 'x')).dataBytes(8).build();
    // "data" sits at 54..57, so FindDataChunk can succeed only on prefixes of 58 bytes or more.
    const size_t dataIdOffset = 36 + 8 + 10;
    for (size_t len = 0; len <= full.size(); ++len) {
        for (bool fixRiff : {false, true}) {
            SCOPED_TRACE(testing::Message() << "length " << len << (fixRiff ? " fixed" : ""));
            // The buffer is exactly len bytes so the sanitizer sees any overrun. A zero-length
            // prefix still allocates one byte, but the stream is told its length is 0.
            auto bytes = std::make_unique<uint8_t[]>(len == 0 ? 1 : len);
            std::copy(full.begin(), full.begin() + static_cast<ptrdiff_t>(len), bytes.get());
            // fixRiffSize needs the whole size field, so prefixes under 8 bytes keep their cut
            // header.
            if (fixRiff && len >= 8) {
                std::vector<uint8_t> v(bytes.get(), bytes.get() + len);
                v = fixRiffSize(std::move(v));
                std::copy(v.begin(), v.end(), bytes.get());
            }
            MemoryInputStream s(bytes.get(), len);
            const int channels = ProbeWavFormat(s);
            // The probe accepts a prefix only when its RIFF size matches its length and the fmt
            // chunk is complete. For example, 50 bytes with the size fixed passes, but 50 bytes
            // still claiming 62 is refused.
            const bool complete = len == full.size() || (fixRiff && len >= 36);
            EXPECT_EQ(channels, complete ? 2 : 0);
            if (channels == 0)
                continue;
            const bool found = FindDataChunk(s);
            EXPECT_EQ(found, len >= dataIdOffset + 4);
            if (found)
                ReadChunkSize(s);
            // ReadChunkSize on a cut size field must still stop at the end of the buffer.
            EXPECT_LE(s.position(), len);
        }
    }
}

TEST(Wav, MemoryStreamReadsStopAtTheEnd) {
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    MemoryInputStream s(data, sizeof data);
    uint8_t out[8] = {};
    EXPECT_EQ(s.read(out, 3), 3u);
    // Reads are clamped to what is left: after 3 of the 5 bytes only 2 remain, so out[0]=4 and
    // out[1]=5.
    EXPECT_EQ(s.read(out, 8), 2u);
    EXPECT_EQ(out[1], 5);
    // Seeking beyond the end reports success; only the read that follows shows nothing is left.
    EXPECT_TRUE(s.seek(100));
    EXPECT_EQ(s.read(out, 1), 0u);
}

// Covers every SampleFileStatus. Missing is for absent paths, paths below a regular file, and the
// empty path. Unreadable is for a directory and a FIFO. NoWav means the probe refused the file.
// InvalidFormat means the header is fine but the data chunk is absent, cut, or runs past the end.
// NullSize means empty audio. Ok comes with channels, offset and size.
TEST(Wav, ProbeSampleFileStatuses) {
    test::ScopedTempDir dir;
    const auto file = [&](const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.file(name);
        test::WriteBytes(path, bytes);
        return path;
    };
    std::filesystem::create_directory(dir.file("folder.wav"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.wav").c_str(), 0644), 0);
    std::vector<uint8_t> dataPastEnd = WavBuilder().dataBytes(100).build();
    // The data size claims 101 bytes where only 100 follow.
    setU32(dataPastEnd, 40, 101);
    std::vector<uint8_t> dataIdAtEnd = WavBuilder().noDataChunk().build();
    // Only the "data" id is appended, with no size field. The RIFF size is then fixed so the probe
    // accepts the file, and the walk finds an id with nothing after it.
    for (char ch : std::string("data")) dataIdAtEnd.push_back(static_cast<uint8_t>(ch));
    dataIdAtEnd = fixRiffSize(dataIdAtEnd);

    struct Case {
        std::string path;
        SampleFileStatus status;
        int channels;
        uint64_t offset;
        uint32_t size;
    };
    const std::string plain = file("plain.txt", {'h', 'i'});
    const Case cases[] = {
        {dir.file("missing.wav"), SampleFileStatus::Missing, 0, 0, 0},
        {plain + "/below-a-file.wav", SampleFileStatus::Missing, 0, 0, 0},
        {"", SampleFileStatus::Missing, 0, 0, 0},
        {dir.file("folder.wav"), SampleFileStatus::Unreadable, 0, 0, 0},
        {dir.file("fifo.wav"), SampleFileStatus::Unreadable, 0, 0, 0},
        {plain, SampleFileStatus::NoWav, 0, 0, 0},
        {file("empty.wav", {}), SampleFileStatus::NoWav, 0, 0, 0},
        {file("44k.wav", WavBuilder().sampleRate(44100).dataBytes(10).build()),
         SampleFileStatus::NoWav, 0, 0, 0},
        {file("nodata.wav", WavBuilder().noDataChunk().build()), SampleFileStatus::InvalidFormat, 0,
         0, 0},
        {file("idatend.wav", dataIdAtEnd), SampleFileStatus::InvalidFormat, 0, 0, 0},
        {file("pastend.wav", dataPastEnd), SampleFileStatus::InvalidFormat, 0, 0, 0},
        {file("null.wav", WavBuilder().data({}).build()), SampleFileStatus::NullSize, 0, 0, 0},
        {file("stereo.wav", WavBuilder().dataBytes(1000).build()), SampleFileStatus::Ok, 2, 44,
         1000},
        {file("mono.wav", WavBuilder()
                              .channels(1)
                              .chunkBeforeData("LIST", std::vector<uint8_t>(6))
                              .dataBytes(513)
                              .chunkAfterData("cue ", std::vector<uint8_t>(4))
                              .build()),
         SampleFileStatus::Ok, 1, 58, 513},
    };
    // Channels, offset and size are compared only for Ok files. In the mono case the offset is 58
    // = 44 + 8 + 6 for the LIST chunk before data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SampleFileInfo info = ProbeSampleFile(c.path);
        EXPECT_EQ(info.status, c.status);
        if (c.status != SampleFileStatus::Ok)
            continue;
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.dataOffset, c.offset);
        EXPECT_EQ(info.dataSizeBytes, c.size);
    }
}

// A sparse file just over 4 GiB costs no disk space: its header is right, its RIFF size even
// agrees with the file size, yet a file of 4 GiB or more is refused; and positions beyond
// 4 GiB work in the file stream.
TEST(Wav, FileOf4GiBOrMoreIsRefused) {
    test::ScopedTempDir dir;
    const std::string path = dir.file("huge.wav");
    auto header = WavBuilder().dataBytes(0).build();
    // 0xFFFFFFFF + 8 = 2^32 + 7, so the RIFF size agrees exactly with the sparse file's length.
    setU32(header, 4, 0xFFFFFFFFu);
    // Audio starts at 44, and 44 + 0xFFFFFFFF - 36 = 2^32 + 7, so the data chunk ends exactly at
    // the end of the file.
    setU32(header, 40, 0xFFFFFFFFu - 36);
    test::WriteBytes(path, header);
    const uint64_t size = (uint64_t{1} << 32) + 7;
    // truncate grows the file with a hole that reads back as zeros.
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0)
        GTEST_SKIP() << "no sparse files here";
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const uint8_t marker = 0x5A;
        // The marker goes at size-2, so a 4-byte read from there returns the marker plus one zero
        // byte from the hole.
        ASSERT_EQ(::pwrite(fd, &marker, 1, static_cast<off_t>(size - 2)), 1);
        ::close(fd);
    }
    auto s = FileInputStream::open(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), size);
    // The probe refuses the file by its size alone, even though every header field agrees.
    EXPECT_EQ(ProbeWavFormat(*s), 0);
    ASSERT_TRUE(s->seek(size - 2));
    EXPECT_EQ(s->position(), size - 2);
    uint8_t buf[4] = {};
    EXPECT_EQ(s->read(buf, sizeof buf), 2u);
    EXPECT_EQ(buf[0], 0x5A);
    // A short read at the end of the file is not counted as a stream error.
    EXPECT_FALSE(s->hasError());
    EXPECT_EQ(ProbeSampleFile(path).status, SampleFileStatus::NoWav);
}

}  // namespace
}  // namespace kb::bank
