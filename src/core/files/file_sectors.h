// The sectors that the bank script and the bank file share: the header (magic sector,
// bank_file_info twice, integrity block), the names sector, the end sector, and the path text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::bank {

inline constexpr uint8_t kFormatVersion = 2;
inline constexpr size_t kHeaderSize = 4 * kSectorSize;
inline constexpr size_t kDigestSize = 32;
inline constexpr size_t kDigestOffset = kHeaderSize - kDigestSize;  // 2016
// The fixed part of a script before the names sector, header included.
inline constexpr uint64_t kScriptFixedSize = 73466880;

using Sector = std::array<uint8_t, kSectorSize>;
using Header = std::array<uint8_t, kHeaderSize>;
using Digest = std::array<uint8_t, kDigestSize>;

// AES-256-CBC key and IV of the header integrity block. The built-in values are part of the
// file format; KBANK_HEADER_KEY (64 hex digits) and KBANK_HEADER_IV (32 hex digits) override them.
struct HeaderKey {
    std::array<uint8_t, 32> key;
    std::array<uint8_t, 16> iv;
};

// The key in force. False with a description in `error` when an override is malformed.
bool LoadHeaderKey(HeaderKey& out, std::string& error);

// MAGIC_SECTOR with byte 511 = kFormatVersion.
Sector MagicSector();
Sector EndSector();
// The 480-byte text and the inverted digest.
Sector NamesSector(const Digest& headerDigest);
// The names text over the whole sector, without digest: the marker of the drum info file.
Sector NamesMarkerSector();

// Header for `info`: magic sector, info twice, enciphered block, SHA3-256 digest at 2016.
Header BuildHeader(const bank_file_info& info, const HeaderKey& key);
Digest HeaderDigest(const Header& header);

// The three header checks, all evaluated: sector 2 equals sector 1, the digest, and the
// deciphered block against sector 1. True when all pass.
bool HeaderIsValid(const Header& header, const HeaderKey& key);

bool NamesSectorTextIsValid(const Sector& sector);
bool NamesSectorDigestMatches(const Sector& sector, const Digest& headerDigest);

// Path text: the 1,140,000 multisample paths then the 32,768 drum paths, each line ended by
// CR LF. Lines are split on CR, LF or both.
inline constexpr size_t kPathTextLineCount = kPathLineCount;  // 1,172,768
std::vector<std::string_view> SplitPathText(std::string_view text);
// The same, storing at most `maxLines` lines while `lineCount` receives the number of lines of
// the whole text: a damaged text of millions of line ends cannot make the list grow unbounded.
std::vector<std::string_view> SplitPathText(std::string_view text, size_t maxLines,
                                            size_t& lineCount);
// Gives each multisample its 114 lines and the drum list the rest (lines.size() must be
// kPathTextLineCount), with the loaders' progress percentages.
void AssignPathLines(Bank& bank, std::span<const std::string_view> lines, ui::Ui& ui);

}  // namespace kb::bank
