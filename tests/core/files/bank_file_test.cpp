// Bank file: building, reading back, volumes and the reader's checks. Every build writes the
// whole fixed part (about 300 MB), so related cases share one built file where they can.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/bank_file.h"
#include "files/file_sectors.h"
#include "files/split_file.h"
#include "files/validation.h"
#include "bank/workspace.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"
#include "support/wav_builder.h"

namespace kb::bank {
namespace {

namespace fs = std::filesystem;
using test::PatternBytes;
using test::ScopedTempDir;

// Figures of the format, written out here so that a wrong constant in the code shows.
constexpr uint64_t kFixed = 296089600;
// The lines are 1,140,000 multisample slot paths (the path-length block has one byte per slot)
// plus 32,768 drum sample paths.
constexpr uint64_t kClearedNamesSize = 8209376;  // 1,172,768 lines "- - -\r\n"
// 296,089,600 fixed + 512 names sector + 8,209,376 names text + 512 end sector = 304,300,000.
constexpr uint64_t kEmptyBankTotal = 304300000;
// 578,300 × 512 = kFixed, so the first sample sector directly follows the fixed part.
constexpr uint32_t kFirstSector = 578300;
// The names sector starts with 30 copies of the 16-byte "MultisampleNames", then 32 digest bytes
// from 480 to 511.
constexpr uint64_t kNamesText = 480;

std::unique_ptr<Bank> ClearedBank() {
    auto bank = std::make_unique<Bank>();
    ClearBank(*bank);
    return bank;
}

uint64_t SizeOf(const std::string& path) {
    return fs::file_size(path);
}

// A failed open yields an empty vector; a short read shrinks the vector to the bytes actually
// read, and a read error shrinks it to nothing.
std::vector<uint8_t> ReadAt(const std::string& path, uint64_t offset, size_t length) {
    std::vector<uint8_t> out(length);
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << path;
    if (fd < 0)
        return {};
    const ssize_t n = ::pread(fd, out.data(), length, static_cast<off_t>(offset));
    ::close(fd);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// Overwrites bytes in place and returns what was there.
std::vector<uint8_t> PatchAt(const std::string& path, uint64_t offset,
                             const std::vector<uint8_t>& bytes) {
    // The old bytes are read first so the caller can undo the patch. The file is opened without
    // truncation, so its size is unchanged.
    std::vector<uint8_t> old = ReadAt(path, offset, bytes.size());
    const int fd = ::open(path.c_str(), O_WRONLY);
    EXPECT_GE(fd, 0) << path;
    if (fd < 0)
        return old;
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return old;
}

// Bytes of a chain read as one stream.
std::vector<uint8_t> ReadChain(const std::string& path, uint64_t offset, size_t length) {
    // Reads through the split-file reader, so a range that crosses a volume boundary comes back as
    // one run of bytes; any UI message counts as a failure.
    test::TestUi ui;
    MySplitFileReader reader(ui);
    EXPECT_TRUE(reader.Open(path, true));
    EXPECT_TRUE(reader.GoToPosition(offset));
    std::vector<uint8_t> out(length);
    EXPECT_EQ(reader.Read(out.data(), length), length);
    EXPECT_TRUE(ui.messages().empty());
    return out;
}

// Compares the whole image and both path lists, which is all that a build writes and a read
// restores.
void ExpectSameBank(const Bank& expected, const Bank& actual) {
    EXPECT_EQ(std::memcmp(expected.image(), actual.image(), kBankImageSize), 0)
        << "bank images differ";
    EXPECT_TRUE(std::ranges::equal(expected.allMultisamplePaths(), actual.allMultisamplePaths()));
    EXPECT_TRUE(std::ranges::equal(expected.drumPaths(), actual.drumPaths()));
}

// Drum paths and the global, reserved and path-length regions are not compared, so a read that
// touched only those still counts as cleared.
bool IsCleared(const Bank& bank) {
    const auto cleared = ClearedBank();
    // Reserved blocks and two global bytes survive ClearBank; everything else is reset.
    for (Region r : {Region::BankFileInfo, Region::Presets, Region::Sounds, Region::Multisamples,
                     Region::DrumSamples, Region::DrumMultisamples, Region::DrumInstruments}) {
        if (!std::ranges::equal(bank.regionBytes(r), cleared->regionBytes(r)))
            return false;
    }
    return std::ranges::equal(bank.allMultisamplePaths(), cleared->allMultisamplePaths());
}

// Reads `path` into a fresh bank and returns the messages.
std::vector<std::string> ReadInto(Bank& bank, const std::string& path, bool expectOk,
                                  uint64_t volumeLimit = VOLUME_LIMIT) {
    // The bank is cleared first, so IsCleared afterwards tells whether the reader left it
    // untouched or reset it. The progress window must be closed on both outcomes.
    ClearBank(bank);
    test::TestUi ui;
    EXPECT_EQ(ReadBankFile(bank, path, ui, volumeLimit), expectOk) << path;
    EXPECT_FALSE(ui.progressOpen());
    return ui.messages();
}

std::vector<uint8_t> WavBytes(uint16_t channels, const std::vector<uint8_t>& data) {
    return test::WavBuilder().channels(channels).data(data).build();
}

// A WAV file in `dir` holding `data`.
std::string PutWav(const ScopedTempDir& dir, const std::string& name, uint16_t channels,
                   const std::vector<uint8_t>& data) {
    const std::string path = dir.file(name);
    test::WriteBytes(path, WavBytes(channels, data));
    return path;
}

void BuildOk(Bank& bank, const std::string& path, uint64_t volumeLimit = VOLUME_LIMIT) {
    test::TestUi ui;
    // A good build shows no message at all and closes its progress window.
    ASSERT_TRUE(BuildBankFile(bank, path, ui, volumeLimit));
    EXPECT_TRUE(ui.messages().empty()) << ui.messages().front();
    EXPECT_FALSE(ui.progressOpen());
}

// ---------------------------------------------------------------------------------------------

TEST(BankFileBuild, EmptyBankHasOnlyTheFixedPartThePathTextAndTheTwoSectors) {
    ScopedTempDir dir;
    // A destination path of exactly 254 characters is the longest accepted.
    std::string folder = dir.path();
    // Nested folders of up to 100 'd's are added until the folder reaches 234 characters. The file
    // name of 'b's plus ".kbb" then brings the whole path to exactly 254.
    while (folder.size() < 254 - 20)
        folder += "/" + std::string(std::min<size_t>(100, 254 - 20 - folder.size() - 1), 'd');
    fs::create_directories(folder);
    std::string path = folder + "/";
    path += std::string(254 - path.size() - 4, 'b') + ".kbb";
    ASSERT_EQ(path.size(), 254u);

    auto bank = ClearedBank();
    BuildOk(*bank, path);
    // Nothing but the fixed part, the names sector, the 14 bytes of two cleared lines per path...
    // in total the 8,209,376 bytes of text, and the end sector, giving kEmptyBankTotal.
    ASSERT_EQ(SizeOf(path), kEmptyBankTotal);
    const bank_file_info& info = bank->fileInfo();
    EXPECT_EQ(info.totalSize(), kEmptyBankTotal);
    EXPECT_EQ(info.sampleDataStart(), kFixed);
    EXPECT_EQ(info.sampleDataSize(), 0u);
    EXPECT_EQ(info.namesDataSize(), kClearedNamesSize);
    EXPECT_EQ(info.path(), path);

    // Reads the names sector plus the first two 7-byte lines of path text.
    const std::vector<uint8_t> names = ReadAt(path, kFixed, 512 + 14);
    EXPECT_EQ(std::string(names.begin(), names.begin() + 16), "MultisampleNames");
    EXPECT_EQ(std::string(names.begin() + 512, names.end()), "- - -\r\n- - -\r\n");
    // The end sector fills the last 512 bytes of the file.
    const Sector end = EndSector();
    EXPECT_EQ(ReadAt(path, kEmptyBankTotal - 512, 512),
              std::vector<uint8_t>(end.begin(), end.end()));

    auto back = std::make_unique<Bank>();
    EXPECT_EQ(ReadInto(*back, path, true), std::vector<std::string>{"Info|Bank loading OK!"});
    ExpectSameBank(*bank, *back);

    // One byte short of what the file records: the single-file volume check fails.
    fs::resize_file(path, kEmptyBankTotal - 1);
    EXPECT_EQ(ReadInto(*back, path, false),
              (std::vector<std::string>{
                  "Error|Bank is from only one file, but real bank file size is not equal to "
                  "size recorded inside in bank file!",
                  "Info|Bank loading is aborted!"}));
    // The failed read leaves the bank cleared, as ReadInto left it.
    EXPECT_TRUE(IsCleared(*back));
}

TEST(BankFileBuild, RefusesWithoutTouchingTheDisk) {
    ScopedTempDir dir;
    auto bank = ClearedBank();

    std::string longPath = dir.path() + "/";
    longPath += std::string(255 - longPath.size() - 4, 'x') + ".kbb";
    ASSERT_EQ(longPath.size(), 255u);
    {
        test::TestUi ui;
        EXPECT_FALSE(BuildBankFile(*bank, longPath, ui));
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{"Bank creation...|Bank destination path > 255 chars!\n"
                                           "Please reduce bank patch size!"});
        // The sizes are recorded even though the build stopped.
        EXPECT_EQ(bank->fileInfo().totalSize(), kEmptyBankTotal);
    }
    {
        bank->multisamplePath(1, 0) = dir.file("missing.wav");
        test::TestUi ui;
        ui.no();  // "Missing 1 WAV files!!! ... Show missing files ?"
        EXPECT_FALSE(BuildBankFile(*bank, dir.file("bank.kbb"), ui));
        EXPECT_EQ(ui.messages().back(),
                  "Bank creation...|ERRORR...\nCreation of bank is IMPOSSIBLE!\n"
                  "Found 1 erros!\n\nBank is NOT created!");
        // Restoring the empty marker keeps the missing WAV from affecting the next refusal.
        bank->multisamplePath(1, 0) = "- - -";
    }
    {
        // The builder takes its header key from this variable. A value that is not hex makes the
        // key fail to load.
        ASSERT_EQ(::setenv("KBANK_HEADER_KEY", "not hex", 1), 0);
        test::TestUi ui;
        EXPECT_FALSE(BuildBankFile(*bank, dir.file("bank.kbb"), ui));
        ::unsetenv("KBANK_HEADER_KEY");
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].starts_with("Error|")) << ui.messages()[0];
    }
    {
        const std::string nowhere = dir.file("no such folder/bank.kbb");
        test::TestUi ui;
        EXPECT_FALSE(BuildBankFile(*bank, nowhere, ui));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(
            ui.messages()[0].starts_with("Error|Can not create bank file " + nowhere + "!\n"))
            << ui.messages()[0];
        EXPECT_FALSE(ui.progressOpen());
    }
    EXPECT_TRUE(dir.entries().empty());
}

// A bank with every region filled, samples of each shape in multisample slots and drum samples,
// and one file used by two slots.
struct FilledBank {
    std::unique_ptr<Bank> bank = ClearedBank();
    std::vector<uint8_t> mono1000 = PatternBytes(1000, 11);
    std::vector<uint8_t> mono1024 = PatternBytes(1024, 12);
    std::vector<uint8_t> stereo3000 = PatternBytes(3000, 13);
    std::vector<uint8_t> stereo512 = PatternBytes(512, 14);
    std::vector<uint8_t> drum700 = PatternBytes(700, 15);
    std::vector<uint8_t> drum1 = PatternBytes(1, 16);

    // Each region gets its own pattern, seeded with its enum value + 100, so a copy written to the
    // wrong place cannot match.
    explicit FilledBank(const ScopedTempDir& dir) {
        for (Region r : {Region::GlobalParameter, Region::Presets, Region::Sounds,
                         Region::Multisamples, Region::ReservedBlockA, Region::ReservedBlockB,
                         Region::DrumSamples, Region::DrumMultisamples, Region::DrumInstruments}) {
            const std::span<uint8_t> bytes = bank->regionBytes(r);
            const std::vector<uint8_t> pattern =
                PatternBytes(bytes.size(), static_cast<uint32_t>(r) + 100);
            std::copy(pattern.begin(), pattern.end(), bytes.begin());
        }
        bank->multisampleAt(7).setComment(std::string(239, 'c'));
        bank->multisamplePath(1, 0) = PutWav(dir, "mono1000.wav", 1, mono1000);
        bank->multisamplePath(1, 1) = PutWav(dir, "mono1024.wav", 1, mono1024);
        bank->multisamplePath(1, 5) = PutWav(dir, "stereo3000.wav", 2, stereo3000);
        bank->multisamplePath(9999, 113) = PutWav(dir, "stereo512.wav", 2, stereo512);
        // The shared file gets its own sectors for each slot that uses it; the expected table
        // lists the mono1000 data twice.
        bank->multisamplePath(500, 3) = bank->multisamplePath(1, 0);
        bank->drumPath(1) = PutWav(dir, "drum700.wav", 2, drum700);
        bank->drumPath(32767) = PutWav(dir, "drum1.wav", 1, drum1);
    }
};

// One sample's expected place in the file: its location word with the stereo flag, its length in
// sectors, and the bytes it must hold.
struct ExpectedSample {
    uint32_t locationWord;
    uint32_t lengthSectors;
    const std::vector<uint8_t>* data;
};

TEST(BankFileBuild, RoundTripKeepsEveryRegionPathAndSample) {
    ScopedTempDir dir;
    FilledBank filled(dir);
    Bank& bank = *filled.bank;
    const std::string path = dir.file("Filled.KBB");
    {
        test::TestUi ui;
        ASSERT_TRUE(BuildBankFile(bank, path, ui));
        EXPECT_TRUE(ui.messages().empty());
        // 'w' is the progress kind the builder opens for writing; HookUi below waits for it.
        EXPECT_EQ(ui.progressKind(), 'w');
        const std::vector<std::string>& texts = ui.progressTexts();
        for (const char* t :
             {"Saving KBB file...", "Saving SOLO Multisamples Path", "Saving DRUM Samples Path"}) {
            EXPECT_NE(std::ranges::find(texts, t), texts.end()) << t;
        }
        EXPECT_EQ(ui.lastPercent(), 100);
        // The builder hands control to the UI at least once per multisample and per drum sample.
        EXPECT_GE(ui.eventPumps(), kMultisampleCount + kDrumSampleCount);
    }

    // Sectors in walk order: slot (1,0) 2, (1,1) 2, (1,5) 6, (500,3) 2, (9999,113) 1, drum 1 2,
    // drum 32767 1.
    constexpr uint32_t kStereo = 0x80000000u;
    // Sectors are round-ups of the data sizes: 1000 → 2, 1024 → 2, 3000 → 6, 512 → 1, 700 → 2, 1 →
    // 1. That makes 16 sectors in walk order, and stereo sources set bit 31.
    const ExpectedSample expected[] = {
        {kFirstSector, 2, &filled.mono1000},
        {kFirstSector + 2, 2, &filled.mono1024},
        {(kFirstSector + 4) | kStereo, 6, &filled.stereo3000},
        {kFirstSector + 10, 2, &filled.mono1000},
        {(kFirstSector + 12) | kStereo, 1, &filled.stereo512},
        {(kFirstSector + 13) | kStereo, 2, &filled.drum700},
        {kFirstSector + 15, 1, &filled.drum1},
    };
    const s3_sample_in_bank_file_V1* slots[] = {
        &bank.multisampleAt(1).slot(0), &bank.multisampleAt(1).slot(1),
        &bank.multisampleAt(1).slot(5), &bank.multisampleAt(500).slot(3),
        &bank.multisampleAt(9999).slot(113)};
    for (size_t i = 0; i < 5; ++i) {
        // The mask clears bit 30, so only the sector number and the stereo bit are compared.
        EXPECT_EQ(slots[i]->locationWord() & 0xBFFFFFFFu, expected[i].locationWord) << i;
        EXPECT_EQ(slots[i]->lengthSectors(), expected[i].lengthSectors) << i;
    }
    EXPECT_EQ(bank.drumSampleAt(1).locationWord() & 0xBFFFFFFFu, expected[5].locationWord);
    EXPECT_EQ(bank.drumSampleAt(1).lengthSectors(), 2u);
    EXPECT_EQ(bank.drumSampleAt(32767).locationWord() & 0xBFFFFFFFu, expected[6].locationWord);
    EXPECT_EQ(bank.drumSampleAt(32767).lengthSectors(), 1u);

    const uint64_t sampleBytes = 16 * 512;
    const bank_file_info& info = bank.fileInfo();
    EXPECT_EQ(info.sampleDataSize(), sampleBytes);
    // Total = fixed part + 8,192 sample bytes + names sector + names text + end sector.
    const uint64_t total = kFixed + sampleBytes + 512 + info.namesDataSize() + 512;
    EXPECT_EQ(info.totalSize(), total);
    const std::vector<uint8_t> file = ReadAt(path, 0, total);
    ASSERT_EQ(file.size(), total);

    // Sample data at the recorded sectors, zero-padded to whole sectors.
    for (const ExpectedSample& s : expected) {
        // Bits 0-29 hold the sector number; times 512 gives the byte offset.
        const uint64_t at = uint64_t{s.locationWord & 0x3FFFFFFFu} * 512;
        const std::vector<uint8_t>& data = *s.data;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + static_cast<ptrdiff_t>(at)))
            << at;
        const auto padding = file.begin() + static_cast<ptrdiff_t>(at + data.size());
        const auto sectorEnd = file.begin() + static_cast<ptrdiff_t>(at + s.lengthSectors * 512);
        EXPECT_TRUE(std::all_of(padding, sectorEnd, [](uint8_t b) { return b == 0; })) << at;
    }
    // 1,000 bytes take 2 sectors, leaving 1,024 − 1,000 = 24 bytes of zero padding.
    EXPECT_EQ(bank.multisampleAt(1).slot(0).lengthSectors() * 512 - filled.mono1000.size(), 24u);

    // Header: magic sector, bank_file_info twice.
    const Sector magic = MagicSector();
    EXPECT_TRUE(std::equal(magic.begin(), magic.end(), file.begin()));
    // Byte 511 of the magic sector holds the file version, 2; the damaged-file test shows that 3
    // is refused.
    EXPECT_EQ(file[511], 2);
    // The same 512-byte bank_file_info is stored at offsets 512 and 1024; bytes 1536-2047 follow
    // as another header block.
    EXPECT_TRUE(std::equal(info.bytes, info.bytes + 512, file.begin() + 512));
    EXPECT_TRUE(std::equal(info.bytes, info.bytes + 512, file.begin() + 1024));

    // Every replicated copy at its offset equals the bank's region.
    struct Copies {
        uint64_t first;
        uint64_t stride;
        int count;
        size_t imageOffset;
        size_t size;
    };
    // The copies lie back to back. 2,048 + 6 × 15,362,048 = 92,174,336, where the multisamples
    // start. 6 × 25,600,000 later comes 245,774,336 for two path-length copies padded to
    // 1,140,224. Then 4 × 65,536, then 27,975,680, then 6 × 3,288,576, then 2 × 32,768, which ends
    // exactly at kFixed.
    const Copies table[] = {
        {2048, 15362048, 6, region(Region::GlobalParameter).offset, 15362048},
        {92174336, 25600000, 6, region(Region::Multisamples).offset, 25600000},
        {245774336, 1140224, 2, region(Region::MultisamplePathLengths).offset, 1140000},
        {248054784, 65536, 4, region(Region::ReservedBlockA).offset, 65536},
        {248316928, 27975680, 1, region(Region::ReservedBlockB).offset, 27975680},
        {276292608, 3288576, 6, region(Region::DrumSamples).offset, 3288576},
        {296024064, 32768, 2, region(Region::DrumPathLengths).offset, 32768},
    };
    for (const Copies& c : table) {
        for (int k = 0; k < c.count; ++k) {
            const auto at = file.begin() + static_cast<ptrdiff_t>(c.first + k * c.stride);
            EXPECT_TRUE(
                std::equal(bank.image() + c.imageOffset, bank.image() + c.imageOffset + c.size, at))
                << "copy " << k << " at " << c.first + k * c.stride;
        }
    }
    // Each 1,140,000-byte path-length copy is followed by 224 zero bytes, filling it to 1,140,224
    // = 2,227 sectors.
    for (uint64_t at : {245774336u + 1140000u, 245774336u + 1140224u + 1140000u}) {
        const auto filler = file.begin() + static_cast<ptrdiff_t>(at);
        EXPECT_TRUE(std::all_of(filler, filler + 224, [](uint8_t b) { return b == 0; }));
    }

    // Names sector with the inverted digest, then the path lines.
    const uint64_t namesAt = kFixed + sampleBytes;
    for (size_t i = 0; i < kNamesText; i += 16) {
        EXPECT_EQ(std::string(file.begin() + static_cast<ptrdiff_t>(namesAt + i),
                              file.begin() + static_cast<ptrdiff_t>(namesAt + i + 16)),
                  "MultisampleNames");
    }
    // Bytes 480-511 of the names sector are the bitwise inverse of header bytes 2016-2047.
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(uint8_t(~file[namesAt + 480 + i]), file[2016 + i]) << i;
    std::string text;
    // The path text is every multisample path, then every drum path, each ending in CRLF, and its
    // length is what namesDataSize records.
    for (const std::string& p : bank.allMultisamplePaths()) text += p + "\r\n";
    for (const std::string& p : bank.drumPaths()) text += p + "\r\n";
    ASSERT_EQ(text.size(), info.namesDataSize());
    EXPECT_TRUE(
        std::equal(text.begin(), text.end(), file.begin() + static_cast<ptrdiff_t>(namesAt + 512)));

    auto back = std::make_unique<Bank>();
    EXPECT_EQ(ReadInto(*back, path, true), std::vector<std::string>{"Info|Bank loading OK!"});
    ExpectSameBank(bank, *back);
    // A comment of 239 characters survives the round trip in full.
    EXPECT_EQ(back->multisampleAt(7).comment(), std::string(239, 'c'));
}

TEST(BankFileRead, DamagedFilesGiveTheirMessagesInOrder) {
    ScopedTempDir dir;
    auto bank = ClearedBank();
    const std::vector<uint8_t> data = PatternBytes(1000, 3);
    bank->multisamplePath(1, 0) = PutWav(dir, "a.wav", 1, data);
    const std::string path = dir.file("bank.kbb");
    BuildOk(*bank, path);
    const uint64_t total = bank->fileInfo().totalSize();
    const uint64_t namesAt = kFixed + 1024;
    // The first multisample copy starts at 92,174,336. Multisample 1 is 2,560 bytes further on,
    // and slot 0's length field sits at +280 +4.
    const uint64_t slotLengthAt =
        92174336 + 1 * 2560 + 280 + 4;  // first copy, multisample 1, slot 0

    const std::string aborted = "Info|Bank loading is aborted!";
    const std::string invalid = "ERRORR|Invalid Bank";
    struct Case {
        const char* what;
        uint64_t offset;
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        bool leavesClearedBank;  // the caller's cleared bank is left (or made) cleared again
    };
    const Case cases[] = {
        {"version", 511, {3}, {"Error|Uncown Bank File Version!"}, true},
        {"info copy", 1024 + 40, {0x77}, {invalid}, false},
        {"enciphered block", 1536 + 5, {0x77}, {invalid}, false},
        {"stored digest", 2047, {0x77}, {invalid}, false},
        {"sample length",
         slotLengthAt,
         {3, 0},
         {"Error|Calculated audio data size is different from recorded in KBB file!",
          "Info:|Calculated offset from software is:\n296091136 bytes\n"
          "Reported offset from \"bank_file_info.sample_data_size\" is:\n1024 bytes",
          aborted},
         true},
        {"names digest", namesAt + 500, {0x77}, {invalid}, false},
        {"names text",
         namesAt + 3,
         {'x'},
         {"Error|In position where need to be special sector before file names, not correct info!",
          aborted},
         true},
        {"line count",
         namesAt + 512 + 5,
         {'a', 'b'},
         {"Error|Path name count in bank file is not enought for reported bank format !", aborted},
         true},
        {"end sector",
         total - 512,
         {0},
         {"Error|Uncown last sector!\n My be bank is not loaded correctly!", aborted},
         true},
        {"last byte is never read", total - 1, {0}, {"Info|Bank loading OK!"}, false},
    };
    auto back = std::make_unique<Bank>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> old = PatchAt(path, c.offset, c.bytes);
        // The expected messages show success: a read is expected to pass only when the last
        // message is the OK one.
        const bool ok = c.messages.back() == "Info|Bank loading OK!";
        EXPECT_EQ(ReadInto(*back, path, ok), c.messages);
        EXPECT_EQ(IsCleared(*back), c.leavesClearedBank);
        // Putting the old bytes back keeps each case to exactly one change.
        PatchAt(path, c.offset, old);
    }
    {
        // Changing the first byte breaks the magic sector, so the reader stops before anything
        // else.
        const std::vector<uint8_t> old = PatchAt(path, 0, {'X'});
        const std::vector<std::string> messages = ReadInto(*back, path, false);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with("Error|Invalid Avrel VOXA 3 Sampler Bank!"))
            << messages[0];
        PatchAt(path, 0, old);
    }
    // A clean load at the end shows that every patch was undone.
    EXPECT_EQ(ReadInto(*back, path, true), std::vector<std::string>{"Info|Bank loading OK!"});
    ExpectSameBank(*bank, *back);
}

// Files with a valid header that records their own size, but nothing sensible behind it.
TEST(BankFileRead, CraftedAndTruncatedFilesAreRefusedWithoutACrash) {
    ScopedTempDir dir;
    // The header for each case is signed with the same key the reader uses, so the reader gets
    // past the header checks to the sizes behind them.
    HeaderKey key;
    std::string error;
    ASSERT_TRUE(LoadHeaderKey(key, error)) << error;

    struct Case {
        const char* what;
        uint64_t fileSize;
        uint64_t sampleDataSize;
        uint64_t namesDataSize;
        bool validNamesSector;
        uint32_t hugeSample;  // location word of multisample 1 slot 0, with length 65535
        std::string lastMessage;
    };
    const Case cases[] = {
        {"fixed part cut short", 4096, 0, 0, false, 0, "Info|Bank loading is aborted!"},
        {"zero records, no names sector", kFixed + 1024, 0, 0, false, 0, "ERRORR|Invalid Bank"},
        {"names size past the end", kFixed + 2048, 0, ~uint64_t{0}, true, 0,
         "Info|Bank loading is aborted!"},
        {"no path text", kFixed + 2048, 0, 0, true, 0, "Info|Bank loading is aborted!"},
        {"sample far past the end", kFixed + 2048, 65535u * 512, 0, true, 0x3FFFFFFFu,
         "Info|Bank loading is aborted!"},
        {"path text without line ends", kFixed + 2048, 0, 1000, true, 0,
         "Info|Bank loading is aborted!"},
    };
    auto bank = std::make_unique<Bank>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("crafted.kbb");
        bank_file_info info{};
        info.setTotalSize(c.fileSize);
        info.setSampleDataStart(kFixed);
        info.setSampleDataSize(c.sampleDataSize);
        info.setNamesDataSize(c.namesDataSize);
        const Header header = BuildHeader(info, key);
        test::WriteBytes(path, std::vector<uint8_t>(header.begin(), header.end()));
        // Resizing pads the file with zeros up to the size the header records.
        fs::resize_file(path, c.fileSize);
        if (c.validNamesSector) {
            const Sector names = NamesSector(HeaderDigest(header));
            PatchAt(path, kFixed, std::vector<uint8_t>(names.begin(), names.end()));
        }
        if (c.hugeSample != 0) {
            // Location word then a 16-bit length of 65,535 sectors, written over slot 0 of
            // multisample 1 in the first copy.
            std::vector<uint8_t> slot(6);
            bytes::storeU32(slot.data(), c.hugeSample);
            bytes::storeU16(slot.data() + 4, 65535);
            PatchAt(path, 92174336 + 2560 + 280, slot);
        }
        const std::vector<std::string> messages = ReadInto(*bank, path, false);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.lastMessage);
    }
    // Files too short to hold a header, starting with as much of the magic sector as fits. The
    // reader only has to refuse them without a crash.
    for (uint64_t size : {uint64_t{0}, uint64_t{10}, uint64_t{512}, uint64_t{1500}}) {
        SCOPED_TRACE(size);
        const std::string path = dir.file("short.kbb");
        test::WriteBytes(path, std::vector<uint8_t>(size, 0));
        const Sector magic = MagicSector();
        PatchAt(path, 0,
                std::vector<uint8_t>(magic.begin(), magic.begin() + std::min<uint64_t>(size, 512)));
        ReadInto(*bank, path, false);
    }
}

// Volume sizes chosen so that the third boundary falls 2,048 bytes into the sample data:
// the stereo sample of 3,000 bytes at byte 1,024 of the data is cut in two.
constexpr uint64_t kTestLimit = 98697216;  // 192,768 sectors
// 3 × 98,697,216 = 296,091,648 = 296,089,600 + 2,048.
static_assert(kTestLimit % 512 == 0 && 3 * kTestLimit == kFixed + 2048);

TEST(BankFileVolumes, ChainIsCheckedAndReadAcrossBoundaries) {
    ScopedTempDir dir;
    auto bank = ClearedBank();
    const std::vector<uint8_t> stereo = PatternBytes(3000, 8);
    bank->multisamplePath(1, 0) = PutWav(dir, "a.wav", 1, PatternBytes(1000, 7));
    bank->multisamplePath(1, 1) = PutWav(dir, "b.wav", 2, stereo);
    const std::string path = dir.file("bank.kbb");
    // At this limit the build writes bank.kbb plus K01, K02 and K03 beside it. The first three
    // files are full, and K03 holds the rest.
    BuildOk(*bank, path, kTestLimit);

    const uint64_t total = bank->fileInfo().totalSize();
    ASSERT_GT(total, 3 * kTestLimit);
    ASSERT_LT(total, 4 * kTestLimit);
    const std::string k01 = dir.file("bank.K01"), k02 = dir.file("bank.K02"),
                      k03 = dir.file("bank.K03");
    EXPECT_EQ(SizeOf(path), kTestLimit);
    EXPECT_EQ(SizeOf(k01), kTestLimit);
    EXPECT_EQ(SizeOf(k02), kTestLimit);
    EXPECT_EQ(SizeOf(k03), total - 3 * kTestLimit);

    auto back = std::make_unique<Bank>();
    EXPECT_EQ(ReadInto(*back, path, true, kTestLimit),
              std::vector<std::string>{"Info|Bank loading OK!"});
    ExpectSameBank(*bank, *back);
    const uint64_t at = uint64_t{back->multisampleAt(1).slot(1).sector()} * 512;
    // The stereo sample starts before the third boundary, so ReadChain must cross from K02 into
    // K03.
    ASSERT_LT(at, 3 * kTestLimit);
    EXPECT_EQ(ReadChain(path, at, stereo.size()), stereo);

    const std::string aborted = "Info|Bank loading is aborted!";
    {
        SCOPED_TRACE("missing volume");
        // The renamed volume is put back afterwards so the later cases see the whole chain.
        fs::rename(k01, k01 + ".away");
        EXPECT_EQ(ReadInto(*back, path, false, kTestLimit),
                  (std::vector<std::string>{"Error|File " + k01 + " not exist!", aborted}));
        EXPECT_TRUE(IsCleared(*back));
        fs::rename(k01 + ".away", k01);
    }
    struct Resize {
        const char* what;
        std::string file;
        uint64_t size;
        std::string message;
    };
    const Resize cases[] = {
        {"first file short", path, kTestLimit - 512, "Error|KBB file size is not valid!"},
        {"middle volume short", k02, kTestLimit - 1, "Error|File size of " + k02 + " not valid!"},
        {"last volume short", k03, total - 3 * kTestLimit - 1,
         "Error|File size of " + k03 + " not valid!"},
        {"last volume full", k03, kTestLimit,
         "Error|Sum of size of all bank files not equal to size recorded inside bank file!"},
    };
    for (const Resize& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t oldSize = SizeOf(c.file);
        // Bytes cut by the shrink are saved. Growing back fills the file with zeros and the tail
        // is then written back, which restores the file exactly.
        const std::vector<uint8_t> tail =
            c.size < oldSize ? ReadAt(c.file, c.size, oldSize - c.size) : std::vector<uint8_t>{};
        fs::resize_file(c.file, c.size);
        EXPECT_EQ(ReadInto(*back, path, false, kTestLimit),
                  (std::vector<std::string>{c.message, aborted}));
        EXPECT_TRUE(IsCleared(*back));
        fs::resize_file(c.file, oldSize);
        if (!tail.empty())
            PatchAt(c.file, c.size, tail);
    }
    EXPECT_EQ(ReadInto(*back, path, true, kTestLimit),
              std::vector<std::string>{"Info|Bank loading OK!"});

    // A later, smaller build of the same name takes the volumes of the larger one away.
    bank->multisamplePath(1, 1) = "- - -";
    BuildOk(*bank, path, kTestLimit * 4);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.wav", "b.wav", "bank.kbb"}));
    EXPECT_EQ(ReadInto(*back, path, true, kTestLimit * 4),
              std::vector<std::string>{"Info|Bank loading OK!"});
}

TEST(BankFileVolumes, BankOfExactlyTheLimitIsOneFileAndOneByteMoreIsTwo) {
    ScopedTempDir dir;
    auto bank = ClearedBank();
    auto back = std::make_unique<Bank>();
    const std::string path = dir.file("bank.kbb");

    BuildOk(*bank, path, kEmptyBankTotal);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"bank.kbb"});
    EXPECT_EQ(SizeOf(path), kEmptyBankTotal);
    // The chain branch: the first file is exactly the limit and no volume is looked at.
    test::WriteBytes(dir.file("bank.K01"), {1, 2, 3});
    EXPECT_EQ(ReadInto(*back, path, true, kEmptyBankTotal),
              std::vector<std::string>{"Info|Bank loading OK!"});
    ExpectSameBank(*bank, *back);

    // One byte under the total: the first file is cut at the limit and K01 holds the single
    // remaining byte.
    BuildOk(*bank, path, kEmptyBankTotal - 1);
    EXPECT_EQ(SizeOf(path), kEmptyBankTotal - 1);
    EXPECT_EQ(SizeOf(dir.file("bank.K01")), 1u);
    EXPECT_EQ(ReadInto(*back, path, true, kEmptyBankTotal - 1),
              std::vector<std::string>{"Info|Bank loading OK!"});
}

// Runs `hook` when the builder opens its progress window: after ValidateBank, before any sample
// is copied.
class HookUi : public test::TestUi {
public:
    std::function<void()> hook;
    // The hook runs only for the write window, then the base class records the open as usual.
    void ProgressOpen(char kind, bool* cancelFlag) override {
        if (kind == 'w' && hook)
            hook();
        test::TestUi::ProgressOpen(kind, cancelFlag);
    }
};

// Lowers the file size limit of the process, so that writing the bank fails part-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(BankFileBuild, FailedBuildLeavesNoFileAndKeepsTheOlderBank) {
    ScopedTempDir dir;
    auto bank = ClearedBank();
    const std::vector<uint8_t> data = PatternBytes(1000, 5);
    const std::string wav = PutWav(dir, "a.wav", 1, data);
    bank->multisamplePath(1, 0) = wav;
    bank->multisamplePath(1, 1) = PutWav(dir, "b.wav", 1, PatternBytes(600, 6));
    const std::string path = dir.file("bank.kbb");
    BuildOk(*bank, path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::vector<std::string> entries = dir.entries();

    // The message expected for each case in which the WAV was altered after validation.
    const std::string changed = "Error|WAV file changed while the bank was being created:\n" + wav +
                                "\n\nBank is NOT created!";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string message;  // empty: only its start is checked
    };
    std::unique_ptr<FileSizeLimit> limit;
    const Case cases[] = {
        {"removed", [&] { fs::remove(wav); }, changed},
        {"longer", [&] { test::WriteBytes(wav, WavBytes(1, PatternBytes(1100, 5))); }, changed},
        {"now stereo", [&] { test::WriteBytes(wav, WavBytes(2, data)); }, changed},
        {"no longer a WAV file", [&] { test::WriteBytes(wav, std::vector<uint8_t>(1044, 1)); },
         changed},
        {"a folder now", [&] { fs::remove(wav), fs::create_directory(wav); }, ""},
        {"disk full", [&] { limit = std::make_unique<FileSizeLimit>(100 << 20); },
         "Error|Can not write bank file " + path + "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HookUi ui;
        ui.hook = c.change;
        EXPECT_FALSE(BuildBankFile(*bank, path, ui));
        // The limit is lifted right after the build so the test's own writes below are not cut
        // short.
        limit.reset();
        ASSERT_FALSE(ui.messages().empty());
        const std::string message = ui.messages().back();
        if (c.message.empty()) {
            EXPECT_TRUE(message.starts_with("Error|")) << message;
            EXPECT_NE(message.find(wav), std::string::npos) << message;
        } else {
            EXPECT_TRUE(message.starts_with(c.message)) << message;
        }
        EXPECT_FALSE(ui.progressOpen());
        std::error_code ec;
        // remove_all also handles the case that turned the WAV into a folder.
        fs::remove_all(wav, ec);
        test::WriteBytes(wav, WavBytes(1, data));
        // The same entries and the same inode and size show that no partial file stayed behind and
        // the earlier bank was not replaced.
        EXPECT_EQ(dir.entries(), entries);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
    auto back = std::make_unique<Bank>();
    EXPECT_EQ(ReadInto(*back, path, true), std::vector<std::string>{"Info|Bank loading OK!"});
    // The older bank still holds the original sample at the first sample byte.
    EXPECT_EQ(ReadAt(path, kFixed, 1000), data);
}

TEST(BankFileCommands, OpenIntoWorkingOrManagerAndBuildFromWorking) {
    ScopedTempDir dir;
    Workspace ws;
    const std::string path = dir.file("bank.kbb");
    ws.working().presetAt(3).setName("Built");
    {
        test::TestUi ui;
        // The command builds from the working bank, so "Built" is what the file holds.
        EXPECT_TRUE(BuildBankFileCommand(ws, path, ui));
    }
    ws.working().presetAt(3).setName("Edited");
    ws.manager().presetAt(4).setName("Stale");
    {
        test::TestUi ui;
        // Opening into the manager replaces the manager's presets but leaves the working bank and
        // the current bank path alone.
        EXPECT_TRUE(OpenBankFileInManagerCommand(ws, path, ui));
        // Only the leading characters are compared.
        EXPECT_EQ(ws.manager().presetAt(3).name().substr(0, 5), "Built");
        EXPECT_NE(ws.manager().presetAt(4).name(), "Stale");
        EXPECT_EQ(ws.working().presetAt(3).name().substr(0, 6), "Edited");
        EXPECT_EQ(ws.currentBankPath(), "No loaded bank!");
    }
    {
        test::TestUi ui;
        // Opening into the working bank loads it and records the path as the current bank.
        EXPECT_TRUE(OpenBankFileCommand(ws, path, ui));
        EXPECT_EQ(ws.working().presetAt(3).name().substr(0, 5), "Built");
        EXPECT_EQ(ws.currentBankPath(), path);
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"Info|Bank loading OK!"});
    }
}

// One build at the real volume limit: samples of just over 4 GiB in all.
TEST(BankFileVolumes, RealLimitSplitsAfterExactlyVolumeLimitBytes) {
    ScopedTempDir dir;
    // 65,535 × 512 = 33,553,920 bytes; 120 such samples make 4,026,470,400 bytes.
    constexpr size_t kSampleBytes = 65535 * 512;  // the longest a multisample slot can record
    constexpr size_t kSlots = 120;
    const uint64_t needed = kFixed + kSlots * kSampleBytes + (64 << 20);
    struct statvfs fsInfo {};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &fsInfo), 0);
    const uint64_t available = uint64_t{fsInfo.f_bavail} * fsInfo.f_frsize;
    // The test is skipped unless the disk has room for the bank plus 2 GiB to spare.
    if (available < needed + (uint64_t{2} << 30)) {
        GTEST_SKIP() << "needs " << needed << " bytes free beside 2 GiB of room, has " << available;
    }

    const std::vector<uint8_t> data = PatternBytes(kSampleBytes, 21);
    auto bank = ClearedBank();
    const std::string wav = PutWav(dir, "long.wav", 1, data);
    for (size_t i = 0; i < kSlots; ++i)
        bank->multisamplePath(1 + i / kSlotsPerMultisample, i % kSlotsPerMultisample) = wav;
    const std::string path = dir.file("big.kbb");
    BuildOk(*bank, path);

    const uint64_t total = bank->fileInfo().totalSize();
    ASSERT_GT(total, VOLUME_LIMIT);
    EXPECT_EQ(SizeOf(path), VOLUME_LIMIT);
    EXPECT_EQ(SizeOf(dir.file("big.K01")), total - VOLUME_LIMIT);
    auto back = std::make_unique<Bank>();
    EXPECT_EQ(ReadInto(*back, path, true), std::vector<std::string>{"Info|Bank loading OK!"});
    ExpectSameBank(*bank, *back);

    // The sample that the boundary cuts reads back whole.
    const uint64_t crossing = (VOLUME_LIMIT - kFixed) / kSampleBytes;
    const uint64_t at = kFixed + crossing * kSampleBytes;
    ASSERT_LT(at, VOLUME_LIMIT);
    ASSERT_GT(at + kSampleBytes, VOLUME_LIMIT);
    EXPECT_EQ(ReadChain(path, at, kSampleBytes), data);
}

}  // namespace
}  // namespace kb::bank
