/*
 * Tests the bank script format by saving a Bank with SaveBankScript and loading one back with
 * LoadBankScript, with a TestUi recording the messages and progress reports. Helpers build a
 * cleared bank, a bank filled in every region, and a reference script assembled record by record,
 * plus raw file read and patch functions. The tests compare the saved bytes with the reference and
 * check round trips. They then corrupt, truncate or extend the file at chosen offsets and check
 * both the messages and what the bank holds afterwards. The remaining tests cover a missing file,
 * an uncreatable destination, a write-size limit and a malformed KBANK_HEADER_KEY setting.
 */
#include "files/script_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/file_sectors.h"
#include "support/temp_dir.h"
#include "support/test_ui.h"

namespace kb::bank {
namespace {

// The names sector sits directly after the fixed-size part, so its offset equals that part's size.
constexpr uint64_t kNamesSectorAt = kScriptFixedSize;
// The path text starts one sector after the names sector.
constexpr uint64_t kPathTextAt = kScriptFixedSize + kSectorSize;
constexpr uint64_t kClearedPathTextSize = 8209376;
// A cleared script is the fixed part, a 512-byte names sector, the cleared path text, and a
// 512-byte end sector; the first test asserts that the saved file has exactly this size.
constexpr uint64_t kClearedScriptSize = kScriptFixedSize + 512 + kClearedPathTextSize + 512;
const std::string kLoadedOk = "Info|Script loading OK!";
const std::string kAborted = "Info|Script loading is aborted!";

// Gives a bank reset by ClearBank, used both as the data to save and as the load target, so any
// leftover state in a target shows up in comparisons.
std::unique_ptr<Bank> clearedBank() {
    auto bank = std::make_unique<Bank>();
    ClearBank(*bank);
    return bank;
}

// A bank that uses every region: long comments, names, the last upper of the last preset,
// both reserved blocks, and paths with either separator.
std::unique_ptr<Bank> filledBank() {
    auto bank = clearedBank();
    Bank& b = *bank;
    b.fileInfo().setTotalSize(123456789012ull);
    b.fileInfo().setSampleDataStart(kSampleDataStart);
    b.fileInfo().setPath("/old/place/Pop.KBB");
    b.globals().bytes[7] = 0x5A;
    // Index 9999 is used as the last preset, multisample and drum multisample, so records at the
    // far end of each region must survive a round trip.
    b.presetAt(9999).setName("Last preset with full name 32ch.");
    b.presetAt(9999).upper(7).setSoundNumber(9999);
    b.presetAt(9999).upper(7).setOn(true);
    b.soundAt(9999).bytes[100] = 0x77;
    b.multisampleAt(1).setName("Grand Piano L");
    b.multisampleAt(1).setComment(std::string(239, 'c'));
    b.multisampleAt(9999).setComment(std::string(239, 'z'));
    b.multisampleAt(9999).slot(113).setLocationWord(0x80000000u | 578300u);
    b.multisampleAt(9999).slot(113).setLengthSectors(65535);
    // The stored path length is set apart from any path text, so the length region round-trips as
    // raw bytes.
    b.multisamplePathLength(9999, 113) = 77;
    const auto reservedA = test::PatternBytes(kReservedBlockASize, 3);
    const auto reservedB = test::PatternBytes(kReservedBlockBSize, 4);
    std::ranges::copy(reservedA, b.regionBytes(Region::ReservedBlockA).begin());
    std::ranges::copy(reservedB, b.regionBytes(Region::ReservedBlockB).begin());
    b.drumSampleAt(32767).setName("Kick 32767");
    b.drumMultisampleAt(9999).setName("Kit");
    b.drumInstrumentAt(9999).setName("Instrument");
    b.drumPathLength(32767) = 9;
    // The paths mix backslashes, forward slashes, both separators in one path, spaces and
    // non-ASCII UTF-8, and each must come back unchanged.
    b.multisamplePath(1, 0) = "C:\\Samples\\Piano\\Grand 036.wav";
    b.multisamplePath(1, 113) = "/home/me/Samples/Piano/Grand 127.wav";
    b.multisamplePath(9999, 113) = "relative/dir\\mixed name.wav";
    b.multisamplePath(500, 60) = "/with spaces and ümlaut/ä.wav";
    b.drumPath(0) = "D:\\Drums\\Kick.wav";
    b.drumPath(32767) = "/drums/last.wav";
    return bank;
}

// The bank image is compared as raw bytes, and the path lists are compared separately through
// their own accessors.
void expectSameBank(const Bank& actual, const Bank& expected) {
    EXPECT_EQ(std::memcmp(actual.image(), expected.image(), kBankImageSize), 0)
        << "bank images differ";
    EXPECT_TRUE(std::ranges::equal(actual.allMultisamplePaths(), expected.allMultisamplePaths()));
    EXPECT_TRUE(std::ranges::equal(actual.drumPaths(), expected.drumPaths()));
}

// What ClearBank leaves after `source` was loaded: defaults everywhere but in the two reserved
// blocks and bytes 113 and 283 of global_parameter, which keep the loaded values.
std::unique_ptr<Bank> clearedAfterLoading(const Bank& source) {
    auto bank = clearedBank();
    // Only the two reserved blocks are copied whole; every other region stays as ClearBank left
    // it.
    for (const Region r : {Region::ReservedBlockA, Region::ReservedBlockB}) {
        std::ranges::copy(source.regionBytes(r), bank->regionBytes(r).begin());
    }
    bank->globals().bytes[113] = source.globals().bytes[113];
    bank->globals().bytes[283] = source.globals().bytes[283];
    return bank;
}

// The script as the format defines it, built record by record without the writer: the
// reference the saved file must equal byte for byte.
std::vector<uint8_t> referenceScript(const Bank& b) {
    std::vector<uint8_t> out;
    const auto put = [&](const void* p, size_t n) {
        const auto* bytes = static_cast<const uint8_t*>(p);
        out.insert(out.end(), bytes, bytes + n);
    };
    // LoadHeaderKey can fail, for example under a malformed KBANK_HEADER_KEY, and the EXPECT
    // reports that instead of building a script from an unloaded key.
    HeaderKey key{};
    std::string error;
    EXPECT_TRUE(LoadHeaderKey(key, error));
    // The header is derived from bank_file_info and the key, so changing either changes the header
    // bytes and, through the digest below, the names sector.
    const Header header = BuildHeader(b.fileInfo(), key);
    put(header.data(), header.size());
    put(b.globals().bytes, kGlobalParameterSize);
    for (size_t i = 0; i < kPresetCount; ++i) put(b.presetAt(i).bytes, kPresetSize);
    for (size_t i = 0; i < kSoundCount; ++i) put(b.soundAt(i).bytes, kBlendSize);
    for (size_t i = 0; i < kMultisampleCount; ++i) put(b.multisampleAt(i).bytes, kMultisampleSize);
    const auto lengths = b.regionBytes(Region::MultisamplePathLengths);
    put(lengths.data(), lengths.size());
    // A 224-byte zero gap follows the multisample path lengths; the truncation test walks this
    // same gap when it computes region boundaries.
    out.insert(out.end(), 224, 0);
    const auto a = b.regionBytes(Region::ReservedBlockA);
    put(a.data(), a.size());
    const auto rb = b.regionBytes(Region::ReservedBlockB);
    put(rb.data(), rb.size());
    for (size_t i = 0; i < kDrumSampleCount; ++i) put(b.drumSampleAt(i).bytes, kDrumSampleSize);
    for (size_t i = 0; i < kDrumMultisampleCount; ++i)
        put(b.drumMultisampleAt(i).bytes, kDrumMultisampleSize);
    for (size_t i = 0; i < kDrumInstrumentCount; ++i)
        put(b.drumInstrumentAt(i).bytes, kDrumInstrumentSize);
    const auto dl = b.regionBytes(Region::DrumPathLengths);
    put(dl.data(), dl.size());
    // The fixed part must end exactly at kScriptFixedSize before the variable tail begins; every
    // offset constant above depends on this.
    EXPECT_EQ(out.size(), kScriptFixedSize);
    const Sector names = NamesSector(HeaderDigest(header));
    put(names.data(), names.size());
    // Each path is written as a CRLF-terminated line, all multisample paths first and then all
    // drum paths, with no count or length prefix in the text.
    for (const std::string& p : b.allMultisamplePaths()) put((p + "\r\n").data(), p.size() + 2);
    for (const std::string& p : b.drumPaths()) put((p + "\r\n").data(), p.size() + 2);
    const Sector end = EndSector();
    put(end.data(), end.size());
    return out;
}

// The whole file in one read (byte-wise stream iterators are slow under the sanitizers).
std::vector<uint8_t> readFile(const std::string& path) {
    // The buffer is sized from the file itself, so the test that checks good() catches a read that
    // returns fewer bytes than the file holds.
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    std::ifstream f(path, std::ios::binary);
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(f.good()) << path;
    return bytes;
}

// Changes bytes of a file in place.
void patchFile(const std::string& path, uint64_t at, const std::vector<uint8_t>& bytes) {
    // Opening with both in and out keeps the existing contents, so only the given bytes are
    // overwritten and the file size stays the same.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE inside a void helper returns only from the helper; the calling test keeps
    // running.
    ASSERT_TRUE(f.good());
}

// Reading past the end makes get() return EOF, which the cast turns into 0xFF rather than
// reporting an error.
uint8_t byteAt(const std::string& path, uint64_t at) {
    std::ifstream f(path, std::ios::binary);
    f.seekg(static_cast<std::streamoff>(at));
    return static_cast<uint8_t>(f.get());
}

class ScriptFile : public testing::Test {
protected:
    // SaveBankScript takes a non-const Bank, hence the const_cast; a good save must also leave no
    // messages and the progress display closed. Each test's default name is the same, so repeated
    // saves hit one file.
    std::string save(const Bank& bank, const std::string& name = "bank.kbs") {
        const std::string path = dir.file(name);
        test::TestUi ui;
        EXPECT_TRUE(SaveBankScript(const_cast<Bank&>(bank), path, ui));
        EXPECT_TRUE(ui.messages().empty()) << testing::PrintToString(ui.messages());
        EXPECT_FALSE(ui.progressOpen());
        return path;
    }

    // Each test gets its own directory, which lets entries() show whether a save left any extra
    // files behind.
    test::ScopedTempDir dir;
};

TEST_F(ScriptFile, ClearedBankScriptHasTheFormatSizesAndLoads) {
    auto bank = clearedBank();
    const std::string path = save(*bank);
    ASSERT_EQ(std::filesystem::file_size(path), kClearedScriptSize);
    const auto bytes = readFile(path);
    EXPECT_EQ(bytes, referenceScript(*bank));
    EXPECT_EQ(std::string(bytes.begin() + kPathTextAt, bytes.begin() + kPathTextAt + 14),
              "- - -\r\n- - -\r\n");

    auto loaded = clearedBank();
    // A path set before loading must be gone afterwards, so loading replaces the path lists rather
    // than merging into them.
    loaded->multisamplePath(3, 3) = "/stale.wav";
    test::TestUi ui;
    EXPECT_TRUE(LoadBankScript(*loaded, path, ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kLoadedOk});
    EXPECT_FALSE(ui.progressOpen());
    EXPECT_EQ(ui.progressKind(), 'r');
    EXPECT_EQ(ui.progressTexts().front(), "Reading KBS file...");
    expectSameBank(*loaded, *bank);
}

TEST_F(ScriptFile, FilledBankIsWrittenInFormatOrderAndRoundTripsByteForByte) {
    auto bank = filledBank();
    test::TestUi saveUi;
    const std::string path = dir.file("filled.kbs");
    ASSERT_TRUE(SaveBankScript(*bank, path, saveUi));
    // 'w' marks a write progress display, as opposed to the 'r' for reading that the first test
    // checks.
    EXPECT_EQ(saveUi.progressKind(), 'w');
    EXPECT_EQ(saveUi.progressTexts(),
              (std::vector<std::string>{"Saving KBS file...", "Saving SOLO Multisamples Path",
                                        "Saving DRUM Samples Path"}));
    EXPECT_EQ(readFile(path), referenceScript(*bank));
    // Only the target file may exist afterwards, so a save leaves no side files in the directory.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"filled.kbs"});

    auto loaded = clearedBank();
    test::TestUi ui;
    ASSERT_TRUE(LoadBankScript(*loaded, path, ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kLoadedOk});
    expectSameBank(*loaded, *bank);
    EXPECT_EQ(loaded->multisampleAt(1).comment(), std::string(239, 'c'));
    EXPECT_EQ(loaded->multisampleAt(1).bytes[263], 0);
    EXPECT_EQ(loaded->presetAt(9999).upper(7).soundNumber(), 9999);
    EXPECT_EQ(loaded->multisamplePath(1, 0), "C:\\Samples\\Piano\\Grand 036.wav");
}

TEST_F(ScriptFile, SavingReplacesAnExistingScriptWhole) {
    const std::string path = save(*filledBank());
    auto cleared = clearedBank();
    save(*cleared);
    // The size drops back to the cleared size, so a shorter script does not keep the tail of the
    // longer one it replaces.
    EXPECT_EQ(std::filesystem::file_size(path), kClearedScriptSize);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"bank.kbs"});
}

TEST_F(ScriptFile, FlippedHeaderBytesGiveTheirMessage) {
    auto source = filledBank();
    const std::string path = save(*source);
    const std::string firstSector = "Error|Invalid Avrel VOXA 3 Sampler Script!";
    const std::string version = "Error|Uncown Script File Version!";
    const std::string invalid = "ERRORR|Invalid Script";
    struct Case {
        uint64_t at;
        std::string message;
    };
    // Offsets 0 to 510 fall in the first header sector, offset 511 holds the version check, and
    // offsets 512 to 2047 are covered by the general check; XOR 0x10 flips a single bit at each
    // offset.
    const Case cases[] = {
        {0, firstSector},   {47, firstSector},     {175, firstSector},    {300, firstSector},
        {510, firstSector}, {511, version},        {512, invalid},        {512 + 40, invalid},
        {1023, invalid},    {1024, invalid},       {1024 + 300, invalid}, {1535, invalid},
        {1536, invalid},    {1536 + 479, invalid}, {2016, invalid},       {2047, invalid},
    };
    // One bank is reused across every case, so the checks after the loop show the combined effect
    // of all the failed loads.
    auto bank = clearedBank();
    for (const Case& c : cases) {
        const uint8_t original = byteAt(path, c.at);
        patchFile(path, c.at, {static_cast<uint8_t>(original ^ 0x10)});
        test::TestUi ui;
        EXPECT_FALSE(LoadBankScript(*bank, path, ui)) << c.at;
        ASSERT_EQ(ui.messages().size(), 1u) << c.at;
        EXPECT_EQ(ui.messages()[0].substr(0, c.message.size()), c.message) << c.at;
        EXPECT_FALSE(ui.progressOpen());
        // Each byte is restored so that the next case differs from the good file in exactly one
        // byte.
        patchFile(path, c.at, {original});
    }
    // A failed header check has replaced bank_file_info and nothing after it.
    EXPECT_EQ(std::memcmp(bank->fileInfo().bytes, source->fileInfo().bytes, kBankFileInfoSize), 0);
    EXPECT_EQ(bank->multisampleAt(1).name(), clearedBank()->multisampleAt(1).name());
}

TEST_F(ScriptFile, NamesSectorChecks) {
    auto source = filledBank();
    const std::string path = save(*source);
    {
        // Digest part: stops without clearing, the regions already read stay.
        patchFile(path, kNamesSectorAt + 500,
                  {static_cast<uint8_t>(byteAt(path, kNamesSectorAt + 500) ^ 1)});
        auto bank = clearedBank();
        test::TestUi ui;
        EXPECT_FALSE(LoadBankScript(*bank, path, ui));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"ERRORR|Invalid Script"});
        EXPECT_EQ(bank->multisampleAt(1).name(), "Grand Piano L");
        patchFile(path, kNamesSectorAt + 500,
                  {static_cast<uint8_t>(byteAt(path, kNamesSectorAt + 500) ^ 1)});
    }
    {
        // Text part: the load is aborted and the bank cleared.
        patchFile(path, kNamesSectorAt + 20, {'x'});
        auto bank = clearedBank();
        test::TestUi ui;
        EXPECT_FALSE(LoadBankScript(*bank, path, ui));
        EXPECT_EQ(ui.messages(),
                  (std::vector<std::string>{"Error|In position where need to be special sector "
                                            "before file names, not correct info!",
                                            kAborted}));
        expectSameBank(*bank, *clearedAfterLoading(*source));
    }
}

TEST_F(ScriptFile, ExtraPathLineKeepsThePathListsAndStillLoads) {
    auto source = filledBank();
    auto bytes = referenceScript(*source);
    const std::string extra = "/one/line/too/many.wav\r\n";
    // The extra line goes just before the end sector, so the path text holds one more line than
    // the path lists have entries.
    bytes.insert(bytes.end() - kSectorSize, extra.begin(), extra.end());
    const std::string path = dir.file("extra.kbs");
    test::WriteBytes(path, bytes);

    auto bank = clearedBank();
    bank->multisamplePath(7, 7) = "/kept.wav";
    test::TestUi ui;
    EXPECT_TRUE(LoadBankScript(*bank, path, ui));
    // The line-count mismatch is reported but the load still succeeds; the image is taken from the
    // file, and the path lists keep their pre-load values, as the kept path and the default "- -
    // -" show.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"1172769|Bad s->Count Size!", kLoadedOk}));
    EXPECT_EQ(bank->multisamplePath(7, 7), "/kept.wav");
    EXPECT_EQ(bank->multisamplePath(1, 0), "- - -");
    EXPECT_EQ(std::memcmp(bank->image(), source->image(), kBankImageSize), 0);
}

TEST_F(ScriptFile, EndSectorComparesAllButItsLastByte) {
    auto source = filledBank();
    const std::string path = save(*source);
    const uint64_t size = std::filesystem::file_size(path);
    {
        // Changing the last byte still loads, while size-512 (the first byte of the end sector)
        // and size-2 below must fail with the end-sector message and a cleared bank.
        patchFile(path, size - 1, {0x00});
        auto bank = clearedBank();
        test::TestUi ui;
        EXPECT_TRUE(LoadBankScript(*bank, path, ui));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{kLoadedOk});
    }
    for (uint64_t at : {size - 512, size - 2}) {
        const uint8_t original = byteAt(path, at);
        patchFile(path, at, {static_cast<uint8_t>(original ^ 0x80)});
        auto bank = clearedBank();
        test::TestUi ui;
        EXPECT_FALSE(LoadBankScript(*bank, path, ui));
        EXPECT_EQ(
            ui.messages(),
            (std::vector<std::string>{
                "Error|Uncown last sector!\n My be Script is not loaded correctly!", kAborted}));
        expectSameBank(*bank, *clearedAfterLoading(*source));
        patchFile(path, at, {original});
    }
}

TEST_F(ScriptFile, TruncatedScriptsStopWithAMessageAndAClearedBank) {
    auto source = filledBank();
    const std::string path = save(*source);
    const uint64_t full = std::filesystem::file_size(path);
    const std::string goToError =
        "Error|Go to Position outside all files in MySplitFileReader_GoToPosition!";
    const std::string shortRead = "Error|Error 1 in MySplitFileReader!";
    const std::string badEnd = "Error|Uncown last sector!\n My be Script is not loaded correctly!";

    // Every region boundary of the fixed part, a few odd offsets, and the variable tail.
    std::vector<uint64_t> sizes = {
        full - 1,           full - 511,  full - 512,           full - 600,
        kPathTextAt + 1000, kPathTextAt, kNamesSectorAt + 100, kNamesSectorAt};
    // Counting starts after the header, so the loop skips region 0. For a region of size S that
    // ends at B it adds both B - S/2 and B as sizes to try.
    uint64_t boundary = kHeaderSize;
    std::vector<uint64_t> fixed = {1, 511, 512, 1024, 1536, 2047, 2048};
    for (size_t r = 1; r < static_cast<size_t>(Region::Count); ++r) {
        boundary += region(static_cast<Region>(r)).size;
        fixed.push_back(boundary - region(static_cast<Region>(r)).size / 2);
        // Around the 224-byte gap it adds the gap start, a point 100 bytes before the gap end, and
        // the gap end.
        if (static_cast<Region>(r) == Region::MultisamplePathLengths) {
            fixed.push_back(boundary);
            boundary += 224;
            fixed.push_back(boundary - 100);
        }
        fixed.push_back(boundary);
    }
    ASSERT_EQ(boundary, kScriptFixedSize);
    fixed.pop_back();  // kNamesSectorAt is already among the tail sizes
    // Every listed size is at or below the previous one, so each resize_file call shortens the
    // already shortened file and never extends it with zeros.
    std::ranges::sort(fixed, std::greater<>());
    sizes.insert(sizes.end(), fixed.begin(), fixed.end());

    auto bank = clearedBank();
    const std::string defaultName = bank->presetAt(5).name();
    for (const uint64_t size : sizes) {
        std::filesystem::resize_file(path, size);
        // The marker is set again before each load, so the name check below proves that this
        // particular failed load cleared the bank.
        bank->presetAt(5).setName("Marker");
        test::TestUi ui;
        EXPECT_FALSE(LoadBankScript(*bank, path, ui)) << size;
        const auto messages = ui.messages();
        ASSERT_GE(messages.size(), 2u) << size;
        EXPECT_EQ(messages.back(), kAborted) << size;
        // Above kPathTextAt the fixed part and names sector are complete, so the missing end
        // sector is what fails; at or below it the split reader itself reports the failure.
        if (size > kPathTextAt) {
            EXPECT_EQ(messages[messages.size() - 2], badEnd) << size;
        } else {
            // The reader's own messages: a short read, and a read that reaches the end.
            for (size_t i = 0; i + 1 < messages.size(); ++i) {
                EXPECT_TRUE(messages[i] == goToError || messages[i] == shortRead)
                    << size << ": " << messages[i];
            }
        }
        EXPECT_EQ(bank->presetAt(5).name(), defaultName) << size;
        EXPECT_FALSE(ui.progressOpen());
    }
    // A zero-length file gets its own message, without the abort message that follows the other
    // failures.
    std::filesystem::resize_file(path, 0);
    test::TestUi ui;
    EXPECT_FALSE(LoadBankScript(*bank, path, ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Error|Script file is empty:\n" + path});
}

TEST_F(ScriptFile, MissingScriptIsReported) {
    auto bank = clearedBank();
    test::TestUi ui;
    const std::string path = dir.file("none.kbs");
    EXPECT_FALSE(LoadBankScript(*bank, path, ui));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Error|Cannot open script file:\n" + path});
    EXPECT_FALSE(ui.progressOpen());
}

TEST_F(ScriptFile, UncreatableDestinationIsReported) {
    auto bank = clearedBank();
    test::TestUi ui;
    // The parent folders do not exist, so the file cannot be created and the message must name the
    // target file.
    EXPECT_FALSE(SaveBankScript(*bank, dir.file("missing/folder/x.kbs"), ui));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("Error|Script file is not saved!\n\n", 0), 0u)
        << ui.messages()[0];
    EXPECT_NE(ui.messages()[0].find("x.kbs"), std::string::npos) << ui.messages()[0];
    EXPECT_FALSE(ui.progressOpen());
}

// Limits the size of files this process may write; writes beyond fail with EFBIG.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored so that writing past the limit makes the write fail with EFBIG
        // instead of terminating the test process.
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered, and the hard limit is kept, so the destructor can raise
        // the soft limit back to its old value.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
};

TEST_F(ScriptFile, FailedWriteLeavesThePreviousScriptUntouched) {
    auto cleared = clearedBank();
    const std::string path = save(*cleared);
    const auto before = readFile(path);
    auto filled = filledBank();
    test::TestUi ui;
    {
        // 1 << 20 is 1048576 bytes, below the script size, so the filled script's write fails
        // partway; the limit ends with the block, before the file is read back.
        ScopedFileSizeLimit limit(1 << 20);
        EXPECT_FALSE(SaveBankScript(*filled, path, ui));
    }
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("Error|Script file is not saved!\n\n", 0), 0u)
        << ui.messages()[0];
    EXPECT_FALSE(ui.progressOpen());
    // The earlier cleared script must be byte for byte intact, and no partial or side file may
    // remain.
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"bank.kbs"});
}

TEST_F(ScriptFile, MalformedHeaderKeySettingStopsSaveAndLoad) {
    auto bank = clearedBank();
    // The good script is saved before the setting is changed, so only the later save and load see
    // the malformed key.
    const std::string path = save(*bank);
    const char* old = std::getenv("KBANK_HEADER_KEY");
    const std::string oldValue = old ? old : "";
    setenv("KBANK_HEADER_KEY", "xyz", 1);
    test::TestUi ui;
    EXPECT_FALSE(SaveBankScript(*bank, dir.file("other.kbs"), ui));
    EXPECT_FALSE(LoadBankScript(*bank, path, ui));
    // The old value is put back before any ASSERT, so a failing assertion cannot leave the
    // malformed setting for later tests.
    if (old) {
        setenv("KBANK_HEADER_KEY", oldValue.c_str(), 1);
    } else {
        unsetenv("KBANK_HEADER_KEY");
    }
    const auto messages = ui.messages();
    // Both calls share one TestUi, so the save's message comes first and the load's second, and
    // each must mention the setting's name.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Error|Script file is not saved!\n\n", 0), 0u);
    EXPECT_NE(messages[0].find("KBANK_HEADER_KEY"), std::string::npos);
    EXPECT_EQ(messages[1].rfind("Error|", 0), 0u);
    EXPECT_NE(messages[1].find("KBANK_HEADER_KEY"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.kbs")));
}

}  // namespace
}  // namespace kb::bank
