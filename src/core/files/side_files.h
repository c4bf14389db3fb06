// Parameter side files: the program parameter file (KPP: one sound and the names of its
// multisamples), the system parameter file (KSP: global_parameter), the drum info file (the drum
// tables and drum paths) and the text list of preset, sound and multisample names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "files/split_file.h"

namespace kb::bank {

// KPP: the 512-byte sound record, then for each of its 20 zones the 16 name bytes of the
// multisample the zone refers to, as stored in the multisample record.
inline constexpr size_t kKppNameSize = 16;
inline constexpr size_t kKppNamesOffset = kBlendSize;
inline constexpr size_t kKppFileSize = kKppNamesOffset + kZonesPerSound * kKppNameSize;
static_assert(kKppFileSize == 832);
// Stored for a zone without multisample (number 0): these 15 characters and one zero byte.
inline constexpr std::string_view kKppNoMultisampleName = "---------------";
static_assert(kKppNoMultisampleName.size() + 1 == kKppNameSize);

using KppImage = std::array<uint8_t, kKppFileSize>;

struct KppContents {
    std::array<uint8_t, kBlendSize> sound{};
    // Each stored name as text, up to its first zero byte (at most 16 characters).
    std::array<std::string, kZonesPerSound> storedNames;
};

// The file of sound `s`. False with `problem` when a zone refers to a multisample number
// outside the bank (above 9999): its name cannot be looked up.
bool BuildKppFile(const Bank& bank, size_t s, KppImage& out, std::string& problem);
// Decodes a whole file. False with `problem` when it is not exactly kKppFileSize bytes long or
// a zone refers to a multisample number above 9999.
bool ParseKppFile(std::span<const uint8_t> file, KppContents& out, std::string& problem);

// KSP: the 2048 bytes of global_parameter.
inline constexpr size_t kKspFileSize = kGlobalParameterSize;
// False with `problem` when the file is not exactly kKspFileSize bytes long.
bool ParseKspFile(std::span<const uint8_t> file, std::string& problem);

// Drum info file: the drum sample, drum multisample and drum instrument tables and
// DrumPathLengths (the last four regions of the bank image, in image order), the names marker
// sector, the 32,768 drum paths as CR LF lines, END_SECTOR.
inline constexpr size_t kDrumTablesOffset = region(Region::DrumSamples).offset;
inline constexpr size_t kDrumTablesSize = kBankImageSize - kDrumTablesOffset;
static_assert(kDrumTablesSize == kDrumSampleCount * kDrumSampleSize +
                                     kDrumMultisampleCount * kDrumMultisampleSize +
                                     kDrumInstrumentCount * kDrumInstrumentSize + kDrumSampleCount);
static_assert(region(Region::DrumPathLengths).offset + region(Region::DrumPathLengths).size ==
              kBankImageSize);
// The smallest file: no path text at all (which is refused, but not for its size).
inline constexpr size_t kDrumInfoFixedSize = kDrumTablesSize + 2 * kSectorSize;

// Writes the seven parts to an open writer; false when a write fails (the writer's message).
bool WriteDrumInfo(const Bank& bank, MySplitFileWriter& out, ui::Ui& ui);

struct DrumInfoContents {
    std::span<const uint8_t> tables;      // kDrumTablesSize bytes, in image order
    std::vector<std::string_view> paths;  // kDrumSampleCount entries
};
// Decodes a whole file; the views point into `file`. False with `problem` when the file is too
// short, either marker sector differs from its expected bytes, or the path text does not hold
// exactly 32,768 lines.
bool ParseDrumInfo(std::span<const uint8_t> file, DrumInfoContents& out, std::string& problem);

// Name list: "PRESET Names:", "SOUND Names:" and "Multisamples:" sections, each headed by a line
// of 38 hyphens and followed (but the last) by two empty lines; "%03d. %s" per preset and sound,
// "MS%04d. %s" per multisample 1..9999, names as stored up to their first zero byte.
// `progress` (when given) is called with the share done in percent whenever it grows.
std::vector<std::string> BuildNameList(const Bank& bank,
                                       const std::function<void(int percent)>& progress = {});

// Reads a whole file into `out`. False with `problem` when it cannot be opened, is larger than
// `maxSize` bytes (nothing is read then), memory for it cannot be had, or it cannot be read to
// its end.
bool ReadWholeFile(const std::string& path, uint64_t maxSize, std::vector<uint8_t>& out,
                   std::string& problem);

}  // namespace kb::bank
