/*
 * Builds and checks the fixed sectors that bank scripts and bank files share. A header is four
 * 512-byte sectors: the magic sector, two copies of bank_file_info, and an AES-256-CBC enciphered
 * block derived from that info, with a SHA3-256 digest of everything before it in the last 32
 * bytes. LoadHeaderKey yields the key that both BuildHeader and HeaderIsValid need. The names
 * sector stores the inverted header digest, which ties it to one header. The path text is split
 * into lines, and AssignPathLines then hands them to the bank's multisamples and drums in order.
 */
#include "files/file_sectors.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kb::bank {

namespace {

// Built-in key and IV of the header integrity block. They are part of the file format: every
// build that must read the same scripts and bank files uses these values (they were derived
// once, from SHA-256 of the phrases "kbank header integrity key" / "... iv", and are fixed).
constexpr std::array<uint8_t, 32> kBuiltInHeaderKey = {
    0x27, 0x31, 0x06, 0xbc, 0x2b, 0xbd, 0x11, 0x65, 0x57, 0x71, 0xa9, 0x69, 0x26, 0xb6, 0xfd, 0x15,
    0xd1, 0xc1, 0x64, 0xf1, 0x35, 0x5b, 0xd7, 0x50, 0xb1, 0xa0, 0xec, 0x7b, 0x6b, 0xfd, 0xe7, 0x64};
constexpr std::array<uint8_t, 16> kBuiltInHeaderIv = {
    0x97, 0xf3, 0xca, 0x04, 0xad, 0x6a, 0x85, 0x6b, 0x51, 0x01, 0x09, 0x4b, 0xac, 0x18, 0xc9, 0xbc};

// When set, these replace the built-in key and IV; readHexOverride accepts only 64 and 32 hex
// digits respectively, in either letter case.
constexpr const char* kHeaderKeyVariable = "KBANK_HEADER_KEY";
constexpr const char* kHeaderIvVariable = "KBANK_HEADER_IV";

// Integrity block: a 480-byte plaintext (30 AES blocks) built from bank_file_info.
constexpr size_t kBlockSize = 480;
// Only the two info pieces vary; info bytes 36..255 are not in the block, and the sector-copy
// comparison and the digest cover them instead.
constexpr size_t kBlockOnesEnd = 24;                          // bytes 0..23 are 0xFF
constexpr size_t kBlockZeroEnd = 188;                         // bytes 24..187 are zero
constexpr size_t kBlockInfoHeadAt = 188;                      // info bytes 0..35
constexpr size_t kBlockInfoPathAt = 224;                      // info bytes 256..511
constexpr size_t kInfoHeadSize = bank_file_info::kFieldsEnd;  // 36
constexpr size_t kInfoPathSize = kBankFileInfoSize - bank_file_info::kPathOffset;  // 256
// Together the asserts prove 188 + 36 = 224 and 224 + 256 = 480, so the pieces tile the block
// without a gap, and the block plus a 32-byte digest fills exactly one sector.
static_assert(kBlockInfoHeadAt + kInfoHeadSize == kBlockInfoPathAt);
static_assert(kBlockInfoPathAt + kInfoPathSize == kBlockSize);
static_assert(kBlockSize % 16 == 0 && kBlockSize + kDigestSize == kSectorSize);

// Byte offsets of sectors 1 to 3 in the header; sector 0 is the magic. The integrity block fills
// bytes 0..479 of sector 3, and that sector's last 32 bytes, at kDigestOffset 2016, hold the
// digest.
constexpr size_t kInfoSector1 = kSectorSize;
constexpr size_t kInfoSector2 = 2 * kSectorSize;
constexpr size_t kIntegritySector = 3 * kSectorSize;

// Opening 48 bytes of the magic and end sectors; the assert keeps the fill runs that follow
// starting at byte 48.
constexpr std::string_view kMagicText = "Korvalith Avrel VOXA Zavozid3 Bank File KBB     ";
static_assert(kMagicText.size() == 48);
constexpr uint8_t kMagicSignature[16] = {0xF0, 0x22, 0x55, 0x00, 0x00, 0xFF, 0xFF, 0xF0,
                                         0xFF, 0x13, 0xB6, 0xF0, 0x55, 0x44, 0x22, 0x11};
// Sixteen characters repeated 30 times fill 480 bytes, so a names sector keeps its last 32 bytes
// free for the digest.
constexpr std::string_view kNamesText = "MultisampleNames";
constexpr size_t kNamesTextRepeats = 30;
static_assert(kNamesText.size() * kNamesTextRepeats == kBlockSize);

// `pairs` times the bytes 55 AA starting at `at`.
void putPairs(Sector& s, size_t at, size_t pairs) {
    // Writes bytes at through at + 2 * pairs - 1; for example, MagicSector's (496, 7) covers
    // 496..509 and leaves 510 and 511 for the tail.
    for (size_t i = 0; i < pairs; ++i) {
        s[at + 2 * i] = 0x55;
        s[at + 2 * i + 1] = 0xAA;
    }
}

// Bytes 0..255, common to the magic and the end sector.
Sector sectorWithMagicHead() {
    // Layout: text at 0..47, seven 16-byte fill runs at 48..159, the signature at 160..175, zeros
    // at 176..239 and eight pairs at 240..255; bytes 256..511 stay zero for the callers to fill.
    Sector s{};
    std::memcpy(s.data(), kMagicText.data(), kMagicText.size());
    constexpr uint8_t kFills[] = {0x55, 0xAA, 0x11, 0xF1, 0x80, 0x44, 0xC3};
    // Run i starts at 48 + 16 * i; the last one, i = 6, ends at 159, just before the signature.
    for (size_t i = 0; i < std::size(kFills); ++i)
        std::fill_n(s.data() + 48 + 16 * i, 16, kFills[i]);
    std::memcpy(s.data() + 160, kMagicSignature, sizeof kMagicSignature);
    putPairs(s, 240, 8);
    return s;
}

using Block = std::array<uint8_t, kBlockSize>;

// Reads info bytes 0..35 and 256..511, so `info` must point at a full bank_file_info; bytes
// 24..187 stay zero from the value-initialised block.
Block integrityPlaintext(const uint8_t* info) {
    Block b{};
    std::fill_n(b.data(), kBlockOnesEnd, 0xFF);
    std::memcpy(b.data() + kBlockInfoHeadAt, info, kInfoHeadSize);
    std::memcpy(b.data() + kBlockInfoPathAt, info + bank_file_info::kPathOffset, kInfoPathSize);
    return b;
}

// AES-256-CBC over the whole block, no padding. False only when OpenSSL fails.
bool cipherBlock(const Block& in, Block& out, const HeaderKey& key, bool encrypt) {
    // Padding is off because 480 is a multiple of the 16-byte AES block, so the output length must
    // equal the input length, which the last condition checks. Every result is folded into ok
    // before the context is freed, so the context is freed on each path.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr)
        return false;
    int produced = 0;
    int last = 0;
    const bool ok =
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.key.data(), key.iv.data(),
                          encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_CipherUpdate(ctx, out.data(), &produced, in.data(), static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, out.data() + produced, &last) == 1 &&
        static_cast<size_t>(produced + last) == in.size();
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

// One-shot SHA3-256; success also requires exactly 32 digest bytes.
bool sha3(const uint8_t* data, size_t size, Digest& out) {
    unsigned int length = 0;
    return EVP_Digest(data, size, out.data(), &length, EVP_sha3_256(), nullptr) == 1 &&
           length == out.size();
}

// Hex digit value in either case, or -1 for any other character, which makes readHexOverride
// reject the whole value.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the override in `variable` into `out` when it is set. False with `error` when it is
// set but not exactly 2 * N hex digits. The value is a key: the message never repeats it.
template <size_t N>
bool readHexOverride(const char* variable, const char* what, std::array<uint8_t, N>& out,
                     std::string& error) {
    const char* value = std::getenv(variable);
    // When the variable is unset, `out` is left as it was, and that is not an error.
    if (value == nullptr)
        return true;
    const std::string_view text(value);
    // The length is checked before any digit, so a 31-digit IV fails without parsing; the loop
    // stops at the first pair that is not hex.
    bool valid = text.size() == 2 * N;
    std::array<uint8_t, N> parsed{};
    for (size_t i = 0; valid && i < N; ++i) {
        const int hi = hexValue(text[2 * i]);
        const int lo = hexValue(text[2 * i + 1]);
        valid = hi >= 0 && lo >= 0;
        if (valid)
            parsed[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (!valid) {
        error = std::string("The environment variable ") + variable + " must hold exactly " +
                std::to_string(2 * N) + " hexadecimal digits (the " + std::to_string(N) + "-byte " +
                what + "); its value is not used.";
        return false;
    }
    // `out` changes only when the whole value has parsed, so a bad value never leaves a
    // half-written key.
    out = parsed;
    return true;
}

}  // namespace

// Starts from the built-in pair in a local copy, and `out` is set only when both overrides pass; a
// malformed key variable stops the load before the IV variable is read.
bool LoadHeaderKey(HeaderKey& out, std::string& error) {
    HeaderKey key{kBuiltInHeaderKey, kBuiltInHeaderIv};
    if (!readHexOverride(kHeaderKeyVariable, "header key", key.key, error))
        return false;
    if (!readHexOverride(kHeaderIvVariable, "header initial vector", key.iv, error))
        return false;
    out = key;
    return true;
}

Sector MagicSector() {
    Sector s = sectorWithMagicHead();
    // Pairs at 496..509, then byte 510, with the format version in the last byte, 511.
    putPairs(s, 496, 7);
    s[510] = 0x55;
    s[511] = kFormatVersion;
    return s;
}

Sector EndSector() {
    Sector s = sectorWithMagicHead();
    // Shares bytes 0..255 with the magic and adds four pair runs: 304..319, 368..383, 416..431 and
    // 464..509, the last ending just before the two final marker bytes.
    putPairs(s, 304, 8);
    putPairs(s, 368, 8);
    putPairs(s, 416, 8);
    putPairs(s, 464, 23);
    s[510] = 0x55;
    s[511] = 0x5A;
    return s;
}

// The text fills bytes 0..479, and bytes 480..511 hold each header digest byte inverted;
// NamesSectorDigestMatches applies the same inversion when it checks.
Sector NamesSector(const Digest& headerDigest) {
    Sector s{};
    for (size_t i = 0; i < kNamesTextRepeats; ++i) {
        std::memcpy(s.data() + i * kNamesText.size(), kNamesText.data(), kNamesText.size());
    }
    for (size_t i = 0; i < kDigestSize; ++i)
        s[kBlockSize + i] = static_cast<uint8_t>(~headerDigest[i]);
    return s;
}

Sector NamesMarkerSector() {
    Sector s{};
    // 512 is 32 times the 16-character text, so the text also covers bytes 480..511; that is what
    // sets this marker apart from a names sector, whose last 32 bytes hold a digest.
    static_assert(kSectorSize % kNamesText.size() == 0);
    for (size_t at = 0; at < kSectorSize; at += kNamesText.size())
        std::memcpy(s.data() + at, kNamesText.data(), kNamesText.size());
    return s;
}

// Order matters: the magic, both info copies and the enciphered block must be in place before
// HeaderDigest, since the digest covers bytes 0..2015; it is then stored in 2016..2047, outside
// what it covers.
Header BuildHeader(const bank_file_info& info, const HeaderKey& key) {
    Header h{};
    const Sector magic = MagicSector();
    std::memcpy(h.data(), magic.data(), kSectorSize);
    // Each copy is one whole sector of info.bytes; HeaderIsValid requires the two copies to match.
    std::memcpy(h.data() + kInfoSector1, info.bytes, kSectorSize);
    std::memcpy(h.data() + kInfoSector2, info.bytes, kSectorSize);
    Block enciphered{};
    // With a key and IV of the right sizes OpenSSL fails only when it cannot allocate.
    if (!cipherBlock(integrityPlaintext(info.bytes), enciphered, key, true))
        throw std::bad_alloc();
    std::memcpy(h.data() + kIntegritySector, enciphered.data(), kBlockSize);
    const Digest digest = HeaderDigest(h);
    std::memcpy(h.data() + kDigestOffset, digest.data(), kDigestSize);
    return h;
}

// Hashes only the bytes before kDigestOffset, so the stored digest is not part of its own input
// and a finished header can be rehashed to check it.
Digest HeaderDigest(const Header& header) {
    Digest d{};
    if (!sha3(header.data(), kDigestOffset, d))
        throw std::bad_alloc();
    return d;
}

// All three results are computed before they are combined, and a deciphering failure counts as a
// mismatch. The block is compared with sector 1, so sector 2 is checked only through copiesEqual
// and the digest.
bool HeaderIsValid(const Header& header, const HeaderKey& key) {
    const uint8_t* info = header.data() + kInfoSector1;
    const bool copiesEqual = std::memcmp(info, header.data() + kInfoSector2, kSectorSize) == 0;

    Digest digest{};
    const bool digestMatches =
        sha3(header.data(), kDigestOffset, digest) &&
        std::memcmp(digest.data(), header.data() + kDigestOffset, kDigestSize) == 0;

    Block enciphered{};
    Block plain{};
    std::memcpy(enciphered.data(), header.data() + kIntegritySector, kBlockSize);
    const bool blockMatches =
        cipherBlock(enciphered, plain, key, false) && plain == integrityPlaintext(info);

    return copiesEqual && digestMatches && blockMatches;
}

// Checks only bytes 0..479 and leaves the digest bytes to NamesSectorDigestMatches, so a marker
// sector also passes this check.
bool NamesSectorTextIsValid(const Sector& sector) {
    for (size_t i = 0; i < kNamesTextRepeats; ++i) {
        if (std::memcmp(sector.data() + i * kNamesText.size(), kNamesText.data(),
                        kNamesText.size()) != 0) {
            return false;
        }
    }
    return true;
}

bool NamesSectorDigestMatches(const Sector& sector, const Digest& headerDigest) {
    for (size_t i = 0; i < kDigestSize; ++i) {
        // A names sector built for a different header fails here at its first differing byte.
        if (sector[kBlockSize + i] != static_cast<uint8_t>(~headerDigest[i]))
            return false;
    }
    return true;
}

std::vector<std::string_view> SplitPathText(std::string_view text) {
    size_t lineCount = 0;
    // SIZE_MAX stores every line; the count is discarded since it then equals the list size.
    return SplitPathText(text, SIZE_MAX, lineCount);
}

std::vector<std::string_view> SplitPathText(std::string_view text, size_t maxLines,
                                            size_t& lineCount) {
    std::vector<std::string_view> lines;
    // Every line but the last takes at least one byte of line end.
    lines.reserve(std::min({text.size(), maxLines, kPathTextLineCount + 1}));
    lineCount = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    // Examples: a CR LF b CR LF gives a and b, count 2; a LF LF b gives a, an empty line and b; an
    // empty text gives no lines and count 0.
    while (p < end) {
        const char* stop = p;
        while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
        // Every line is counted, even past maxLines, so lineCount can be checked against
        // kPathTextLineCount while storage stays bounded.
        if (lineCount++ < maxLines)
            lines.emplace_back(p, static_cast<size_t>(stop - p));
        if (stop == end)
            break;
        // CR LF is one line end; a lone CR or LF is one too. A line end at the very end of
        // the text closes the last line and opens no empty one.
        p = (*stop == '\r' && stop + 1 < end && stop[1] == '\n') ? stop + 2 : stop + 1;
    }
    return lines;
}

void AssignPathLines(Bank& bank, std::span<const std::string_view> lines, ui::Ui& ui) {
    // With any other count the function returns without touching the bank or reporting anything,
    // so callers must check the count themselves.
    if (lines.size() != kPathTextLineCount)
        return;
    // `next` runs across all multisamples and then the drums; each multisample takes as many lines
    // as its path list holds.
    size_t next = 0;
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        for (std::string& path : bank.multisamplePaths(m)) path.assign(lines[next++]);
        // m * 100 / count is below 100 for each m, so the multisample phase reports 0 up to 99,
        // and the drum phase starts again at 0.
        ui.ProgressPercent(static_cast<int>(m * 100 / kMultisampleCount));
        ui.ProcessEvents();
    }
    for (size_t d = 0; d < kDrumSampleCount; ++d) {
        bank.drumPath(d).assign(lines[next++]);
        ui.ProgressPercent(static_cast<int>(d * 100 / kDrumSampleCount));
        ui.ProcessEvents();
    }
}

}  // namespace kb::bank
