/*
 * Checks the fixed sectors, the header and the path-text helpers of a bank file. The magic and end
 * sectors are compared byte for byte with runs of expected bytes laid over a zeroed sector. The
 * names sector's text check and digest check are shown to read separate byte ranges. A header
 * built from a file info and a key is checked for its layout: the magic sector, two copies of the
 * info, an AES-256-CBC block at 1536 and a SHA3-256 digest at 2016. Further tests cover loading
 * the header key from environment variables, splitting path text on CR, LF and CRLF, and handing
 * path lines to multisample slots and then to drums.
 */
#include "files/file_sectors.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/test_ui.h"

namespace kb::bank {
namespace {

// A run of bytes expected at `at`; every byte of a sector not covered by a run is zero.
struct ByteRun {
    // Offset inside the sector where the run begins; `at + bytes.size()` must not pass
    // kSectorSize.
    size_t at;
    std::vector<uint8_t> bytes;
};

// Concatenates `unit` `times` times, so repeat({0x55, 0xAA}, 8) gives 16 alternating bytes.
std::vector<uint8_t> repeat(std::vector<uint8_t> unit, size_t times) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Copies the characters as raw bytes, with no terminating zero.
std::vector<uint8_t> text(std::string_view t) {
    return {t.begin(), t.end()};
}

// Starts from an all-zero sector and copies each run in order, so a later run overwrites an
// earlier one where they overlap. The EXPECT_LE only reports a run that ends past the sector.
Sector expectedSector(const std::vector<ByteRun>& runs) {
    Sector s{};
    for (const ByteRun& r : runs) {
        EXPECT_LE(r.at + r.bytes.size(), kSectorSize);
        std::copy(r.bytes.begin(), r.bytes.end(), s.begin() + static_cast<ptrdiff_t>(r.at));
    }
    return s;
}

// The head that the magic and end sectors share. The 48-byte text fills bytes 0..47, seven 16-byte
// fills cover 48..175, and a table fills 160..175 over the last fill. Bytes 176..239 stay zero and
// an alternating pattern fills 240..255.
std::vector<ByteRun> magicHeadRuns() {
    return {
        {0, text("Korvalith Avrel VOXA Zavozid3 Bank File KBB     ")},
        {48, repeat({0x55}, 16)},
        {64, repeat({0xAA}, 16)},
        {80, repeat({0x11}, 16)},
        {96, repeat({0xF1}, 16)},
        {112, repeat({0x80}, 16)},
        {128, repeat({0x44}, 16)},
        {144, repeat({0xC3}, 16)},
        {160,
         {0xF0, 0x22, 0x55, 0x00, 0x00, 0xFF, 0xFF, 0xF0, 0xFF, 0x13, 0xB6, 0xF0, 0x55, 0x44, 0x22,
          0x11}},
        {240, repeat({0x55, 0xAA}, 8)},
    };
}

// Compares one byte at a time so that each mismatch names its offset, and it keeps going after the
// first mismatch.
void expectSameBytes(const Sector& actual, const Sector& expected) {
    for (size_t i = 0; i < kSectorSize; ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "byte " << i;
    }
}

// After the shared head, only 496..511 are set; 256..495 must stay zero.
TEST(FileSectors, MagicSectorBytes) {
    std::vector<ByteRun> runs = magicHeadRuns();
    // Seven pairs make 14 bytes at 496..509, which ends exactly where the two trailing bytes at
    // 510 begin.
    runs.push_back({496, repeat({0x55, 0xAA}, 7)});
    runs.push_back({510, {0x55, 0x02}});
    expectSameBytes(MagicSector(), expectedSector(runs));
}

// Same head as the magic sector, but with alternating runs at 304, 368, 416 and 464, and 0x5A
// instead of 0x02 in the last byte.
TEST(FileSectors, EndSectorBytes) {
    std::vector<ByteRun> runs = magicHeadRuns();
    runs.push_back({304, repeat({0x55, 0xAA}, 8)});
    runs.push_back({368, repeat({0x55, 0xAA}, 8)});
    runs.push_back({416, repeat({0x55, 0xAA}, 8)});
    // 23 pairs make 46 bytes, 464..509, which runs up to the trailing pair.
    runs.push_back({464, repeat({0x55, 0xAA}, 23)});
    runs.push_back({510, {0x55, 0x5A}});
    expectSameBytes(EndSector(), expectedSector(runs));
}

// Byte i is (i * 37 + 5) mod 256, for example d[0] = 5, d[1] = 42 and d[7] = 264 - 256 = 8.
Digest sampleDigest() {
    Digest d{};
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i * 37 + 5);
    return d;
}

// 30 copies of the 16-character word fill 30 * 16 = 480 bytes. The bitwise inverse of the digest
// follows at 480.
TEST(FileSectors, NamesSectorBytesAndChecks) {
    const Digest digest = sampleDigest();
    std::vector<uint8_t> inverted;
    for (uint8_t b : digest) inverted.push_back(static_cast<uint8_t>(~b));
    const Sector names = NamesSector(digest);
    expectSameBytes(names,
                    expectedSector({{0, repeat(text("MultisampleNames"), 30)}, {480, inverted}}));

    EXPECT_TRUE(NamesSectorTextIsValid(names));
    EXPECT_TRUE(NamesSectorDigestMatches(names, digest));
    // Flipping bit 0x20 inside the text fails only the text check, which shows that the digest
    // check ignores bytes 0..479.
    for (size_t at : {size_t{0}, size_t{17}, size_t{479}}) {
        Sector changed = names;
        changed[at] ^= 0x20;
        EXPECT_FALSE(NamesSectorTextIsValid(changed)) << at;
        EXPECT_TRUE(NamesSectorDigestMatches(changed, digest)) << at;
    }
    // Flipping a bit inside the stored inverse fails only the digest check, so the text check
    // ignores 480..511.
    for (size_t at : {size_t{480}, size_t{500}, size_t{511}}) {
        Sector changed = names;
        changed[at] ^= 0x01;
        EXPECT_TRUE(NamesSectorTextIsValid(changed)) << at;
        EXPECT_FALSE(NamesSectorDigestMatches(changed, digest)) << at;
    }
}

// Every info byte is first set to i * 7 + 3 so that copied ranges can be told apart, then the
// setters overwrite their fields. 8209376 is the size of the cleared path text checked below: 7
// bytes per line for kPathTextLineCount lines.
bank_file_info sampleInfo() {
    bank_file_info info{};
    for (size_t i = 0; i < kBankFileInfoSize; ++i) info.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    info.setTotalSize(304300000);
    info.setSampleDataStart(kSampleDataStart);
    info.setNamesDataSize(8209376);
    info.setPath("/home/me/Banks/Pop.kbs");
    return info;
}

// Returns the loaded key. If loading fails, the error text is reported and the zero-initialised
// key is returned.
HeaderKey defaultKey() {
    HeaderKey key{};
    std::string error;
    EXPECT_TRUE(LoadHeaderKey(key, error)) << error;
    return key;
}

// Decrypts the 480 bytes at header offset 1536 with the given key and IV. 480 is 30 AES blocks, so
// the whole of it comes back without padding.
std::array<uint8_t, 480> decipher(const Header& header, const HeaderKey& key) {
    std::array<uint8_t, 480> plain{};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int last = 0;
    EXPECT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.key.data(), key.iv.data()),
              1);
    // With padding on, DecryptFinal would treat the last block as padded and fail or drop bytes.
    // Off, the output is exactly 480 bytes.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EXPECT_EQ(EVP_DecryptUpdate(ctx, plain.data(), &n, header.data() + 1536, 480), 1);
    EXPECT_EQ(EVP_DecryptFinal_ex(ctx, plain.data() + n, &last), 1);
    EXPECT_EQ(n + last, 480);
    EVP_CIPHER_CTX_free(ctx);
    return plain;
}

TEST(FileSectors, HeaderLayoutAndIntegrityBlock) {
    const bank_file_info info = sampleInfo();
    const HeaderKey key = defaultKey();
    const Header h = BuildHeader(info, key);

    const Sector magic = MagicSector();
    // The magic sector is the first 512 bytes, and the info is stored twice, at 512 and at 1024.
    EXPECT_TRUE(std::equal(magic.begin(), magic.end(), h.begin()));
    EXPECT_TRUE(std::equal(info.bytes, info.bytes + 512, h.begin() + 512));
    EXPECT_TRUE(std::equal(info.bytes, info.bytes + 512, h.begin() + 1024));

    // Plaintext layout: 24 bytes of 0xFF, zeros at 24..187, info bytes 0..35 at 188..223 (188 + 36
    // = 224), then info bytes 256..511 at 224..479 (224 + 256 = 480). Info bytes 36..255 are not
    // in the block.
    const auto plain = decipher(h, key);
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(plain[i], 0xFF) << i;
    for (size_t i = 24; i < 188; ++i) EXPECT_EQ(plain[i], 0) << i;
    EXPECT_TRUE(std::equal(info.bytes, info.bytes + 36, plain.begin() + 188));
    EXPECT_TRUE(std::equal(info.bytes + 256, info.bytes + 512, plain.begin() + 224));

    Digest sha{};
    unsigned int len = 0;
    // The digest covers everything before offset 2016 and is stored starting at 2016.
    ASSERT_EQ(EVP_Digest(h.data(), 2016, sha.data(), &len, EVP_sha3_256(), nullptr), 1);
    EXPECT_EQ(HeaderDigest(h), sha);
    EXPECT_TRUE(std::equal(sha.begin(), sha.end(), h.begin() + 2016));
    EXPECT_TRUE(HeaderIsValid(h, key));
}

// Flipping any single byte from 512 onward, whether in the info copies, the cipher block or the
// digest, must make the header invalid.
TEST(FileSectors, EveryFlippedByteOfTheInfoCopiesAndIntegrityBlockInvalidatesTheHeader) {
    const HeaderKey key = defaultKey();
    const Header good = BuildHeader(sampleInfo(), key);
    ASSERT_TRUE(HeaderIsValid(good, key));
    size_t accepted = 0;
    for (size_t at = 512; at < kHeaderSize; ++at) {
        Header bad = good;
        bad[at] ^= 0x01;
        if (HeaderIsValid(bad, key)) {
            ++accepted;
            ADD_FAILURE() << "flipped byte " << at << " accepted";
        }
    }
    // Each accepted flip has already been reported with its offset; this only sums them up.
    EXPECT_EQ(accepted, 0u);
}

TEST(FileSectors, HeaderRebuiltOverChangedCopiesStillFailsOnTheCipherBlock) {
    // Both info copies changed and the digest recomputed: only the enciphered block can tell.
    const HeaderKey key = defaultKey();
    Header h = BuildHeader(sampleInfo(), key);
    // Offsets 4 and 300 of the info both lie in ranges that the cipher block copies (0..35 and
    // 256..511). The byte is changed in both copies, at `at` and `at + 512`.
    for (size_t at : {size_t{512 + 4}, size_t{512 + 300}}) {
        Header bad = h;
        bad[at] ^= 0x40;
        bad[at + 512] ^= 0x40;
        const Digest d = HeaderDigest(bad);
        // Rewriting the digest keeps it consistent, so the cipher block is the only part that
        // disagrees.
        std::copy(d.begin(), d.end(), bad.begin() + 2016);
        EXPECT_FALSE(HeaderIsValid(bad, key)) << at;
    }
    // Bytes 36..255 of the info are outside the block; with both copies and the digest
    // rebuilt, such a change is a valid header.
    Header outside = h;
    // Info offset 100 lies in 36..255, which the cipher block does not cover.
    outside[512 + 100] ^= 0x40;
    outside[1024 + 100] ^= 0x40;
    const Digest d = HeaderDigest(outside);
    std::copy(d.begin(), d.end(), outside.begin() + 2016);
    EXPECT_TRUE(HeaderIsValid(outside, key));
}

// A header built with one key bit or one IV bit changed must be refused under the built-in key.
TEST(FileSectors, HeaderFromAnotherKeyIsInvalid) {
    HeaderKey key = defaultKey();
    HeaderKey other = key;
    other.key[31] ^= 1;
    EXPECT_FALSE(HeaderIsValid(BuildHeader(sampleInfo(), other), key));
    other = key;
    other.iv[0] ^= 1;
    EXPECT_FALSE(HeaderIsValid(BuildHeader(sampleInfo(), other), key));
}

// Sets an environment variable for the lifetime of the object and restores the old state.
class ScopedEnv {
public:
    // The old value is read before anything changes, so the destructor can put it back. A nullopt
    // value unsets the variable. Only the pointer `name` is kept, so the name must outlive the
    // object; string literals do.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Restores the old value or unsets the variable. Guards nested on the same name undo in
    // reverse order, so the outermost guard's saved state wins.
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Both variables are unset first, so `builtIn` is the key used when nothing is overridden.
TEST(FileSectors, HeaderKeyOverridesFromTheEnvironment) {
    ScopedEnv noKey("KBANK_HEADER_KEY", std::nullopt);
    ScopedEnv noIv("KBANK_HEADER_IV", std::nullopt);
    const HeaderKey builtIn = defaultKey();
    {
        // 64 hex digits give the 32 key bytes 0..31. The mixed case in "1A" and "F0e0" shows that
        // either case is accepted.
        ScopedEnv key("KBANK_HEADER_KEY",
                      "000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F");
        ScopedEnv iv("KBANK_HEADER_IV", "F0e0d0c0b0a090807060504030201000");
        HeaderKey k{};
        std::string error;
        ASSERT_TRUE(LoadHeaderKey(k, error)) << error;
        for (size_t i = 0; i < 32; ++i) EXPECT_EQ(k.key[i], i) << i;
        EXPECT_EQ(k.iv[0], 0xF0);
        EXPECT_EQ(k.iv[15], 0x00);
        // A header built with the overridden key fails under the built-in key and passes under its
        // own.
        EXPECT_FALSE(HeaderIsValid(BuildHeader(sampleInfo(), k), builtIn));
        EXPECT_TRUE(HeaderIsValid(BuildHeader(sampleInfo(), k), k));
    }
    {
        // Only the IV overridden: the key stays built in.
        ScopedEnv iv("KBANK_HEADER_IV", std::string(32, '7'));
        HeaderKey k{};
        std::string error;
        ASSERT_TRUE(LoadHeaderKey(k, error)) << error;
        EXPECT_EQ(k.key, builtIn.key);
        // The hex pair "77" gives 0x77 in every IV byte.
        EXPECT_EQ(k.iv[3], 0x77);
    }
}

// Each case sets one malformed variable with the other unset. Loading must fail, and the error
// text must name that variable.
TEST(FileSectors, MalformedHeaderKeyOverridesAreRefused) {
    struct Case {
        const char* variable;
        std::string value;
    };
    const std::string key64(64, 'a');
    const std::string iv32(32, 'b');
    // The cases are: empty, 63 and 65 digits, a non-hex 'g', a leading space, a 30- or 33-digit
    // IV, and an IV with a "0x" prefix.
    const Case cases[] = {
        {"KBANK_HEADER_KEY", ""},
        {"KBANK_HEADER_KEY", key64.substr(1)},
        {"KBANK_HEADER_KEY", key64 + "a"},
        {"KBANK_HEADER_KEY", key64.substr(1) + "g"},
        {"KBANK_HEADER_KEY", " " + key64.substr(1)},
        {"KBANK_HEADER_IV", iv32.substr(2)},
        {"KBANK_HEADER_IV", iv32 + "0"},
        {"KBANK_HEADER_IV", "0x" + iv32.substr(2)},
    };
    for (const Case& c : cases) {
        ScopedEnv noKey("KBANK_HEADER_KEY", std::nullopt);
        ScopedEnv noIv("KBANK_HEADER_IV", std::nullopt);
        // Declared after the two unsetting guards, so it is undone first and the loop leaves both
        // variables as they were.
        ScopedEnv bad(c.variable, c.value);
        HeaderKey k{};
        std::string error;
        EXPECT_FALSE(LoadHeaderKey(k, error)) << c.variable << "=" << c.value;
        EXPECT_NE(error.find(c.variable), std::string::npos) << error;
    }
}

// CRLF, LF and CR each end a line, and a trailing end adds no empty line. "\n\r" is two ends,
// which gives an empty line between them. "\r\r\n" is a CR followed by a CRLF. A final line with
// no end is kept, and empty text gives no lines.
TEST(FileSectors, SplitPathTextOnEveryLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"C:\\x.wav\r\n/y z.wav\n- - -\rlast", {"C:\\x.wav", "/y z.wav", "- - -", "last"}},
    };
    for (const Case& c : cases) {
        const auto lines = SplitPathText(c.text);
        // Copies the lines into strings so they can be compared with the expected vector.
        std::vector<std::string> got(lines.begin(), lines.end());
        EXPECT_EQ(got, c.lines) << "text: " << testing::PrintToString(c.text);
    }
}

// "a\r\nb\rc\nd\r\n\r\n" holds five line ends: a, b, c, d and an empty line. The limit caps how
// many lines are stored, not the count.
TEST(FileSectors, SplitPathTextStoresAtMostTheLimitButCountsEveryLine) {
    const std::string text = "a\r\nb\rc\nd\r\n\r\n";
    size_t count = 0;
    auto lines = SplitPathText(text, 2, count);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
              (std::vector<std::string>{"a", "b"}));
    lines = SplitPathText(text, 10, count);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(lines.size(), 5u);
    // 100000 CRs make 100000 empty lines; they are all counted, and with a limit of 0 none are
    // stored.
    lines = SplitPathText(std::string(100000, '\r'), 0, count);
    EXPECT_EQ(count, 100000u);
    EXPECT_TRUE(lines.empty());
}

// Seven bytes per "- - -\r\n" line times kPathTextLineCount gives the 8209376 used as the names
// data size in sampleInfo.
TEST(FileSectors, ClearedPathTextHasExactlyTheLineCount) {
    std::string text;
    for (size_t i = 0; i < kPathTextLineCount; ++i) text += "- - -\r\n";
    ASSERT_EQ(text.size(), 8209376u);
    const auto lines = SplitPathText(text);
    ASSERT_EQ(lines.size(), kPathTextLineCount);
    EXPECT_EQ(lines.front(), "- - -");
    EXPECT_EQ(lines.back(), "- - -");
}

TEST(FileSectors, AssignPathLinesInSlotOrderThenDrums) {
    auto bank = std::make_unique<Bank>();
    std::vector<std::string> storage(kPathTextLineCount);
    for (size_t i = 0; i < storage.size(); ++i) storage[i] = std::to_string(i);
    const std::vector<std::string_view> lines(storage.begin(), storage.end());
    test::TestUi ui;
    AssignPathLines(*bank, lines, ui);
    EXPECT_EQ(bank->multisamplePath(0, 0), "0");
    EXPECT_EQ(bank->multisamplePath(1, 0), "114");
    EXPECT_EQ(bank->multisamplePath(9999, 113), "1139999");
    EXPECT_EQ(bank->drumPath(0), "1140000");
    EXPECT_EQ(bank->drumPath(32767), "1172767");
    // The final progress value reported during assignment is 99, not 100.
    EXPECT_EQ(ui.lastPercent(), 99);
}

}  // namespace
}  // namespace kb::bank
