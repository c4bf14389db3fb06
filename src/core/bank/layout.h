// Counts, record sizes and region offsets of the bank image, in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace kb::bank {

inline constexpr size_t kSectorSize = 512;

inline constexpr size_t kPresetCount = 10000;
inline constexpr size_t kSoundCount = 10000;
inline constexpr size_t kMultisampleCount = 10000;
inline constexpr size_t kSlotsPerMultisample = 114;
inline constexpr size_t kMultisampleSlotCount = kMultisampleCount * kSlotsPerMultisample;
inline constexpr size_t kDrumSampleCount = 32768;
inline constexpr size_t kDrumMultisampleCount = 10000;
inline constexpr size_t kDrumInstrumentCount = 10000;
inline constexpr size_t kUppersPerPreset = 8;
inline constexpr size_t kZonesPerSound = 20;

// Every path entry of a bank: 1,140,000 multisample slots and 32,768 drum samples.
inline constexpr size_t kPathLineCount = kMultisampleSlotCount + kDrumSampleCount;

// Key slot s of a multisample plays MIDI note s + kFirstSlotNote.
inline constexpr unsigned kFirstSlotNote = 12;

// A path list entry with this text has no file; it is also the default record name.
inline constexpr std::string_view kEmptyPathMarker = "- - -";

inline constexpr size_t kBankFileInfoSize = 512;
inline constexpr size_t kGlobalParameterSize = 2048;
inline constexpr size_t kPresetSize = 1024;
inline constexpr size_t kUpperParametersSize = 64;
inline constexpr size_t kBlendSize = 512;
inline constexpr size_t kZoneSize = 12;
inline constexpr size_t kMultisampleSize = 2560;
inline constexpr size_t kSampleSlotSize = 20;
inline constexpr size_t kDrumSampleSize = 32;
inline constexpr size_t kDrumMultisampleSize = 160;
inline constexpr size_t kDrumInstrumentSize = 64;
inline constexpr size_t kReservedBlockASize = 65536;
inline constexpr size_t kReservedBlockBSize = 27975680;

// Regions 1-12 of the bank image, in file order.
enum class Region {
    BankFileInfo,
    GlobalParameter,
    Presets,
    Sounds,
    Multisamples,
    MultisamplePathLengths,
    ReservedBlockA,
    ReservedBlockB,
    DrumSamples,
    DrumMultisamples,
    DrumInstruments,
    DrumPathLengths,
    Count
};

struct RegionSpan {
    size_t offset;
    size_t size;
};

inline constexpr RegionSpan kRegions[] = {
    {0, kBankFileInfoSize},
    {512, kGlobalParameterSize},
    {2560, kPresetCount * kPresetSize},
    {10242560, kSoundCount * kBlendSize},
    {15362560, kMultisampleCount * kMultisampleSize},
    {40962560, kMultisampleSlotCount},
    {42102560, kReservedBlockASize},
    {42168096, kReservedBlockBSize},
    {70143776, kDrumSampleCount * kDrumSampleSize},
    {71192352, kDrumMultisampleCount * kDrumMultisampleSize},
    {72792352, kDrumInstrumentCount * kDrumInstrumentSize},
    {73432352, kDrumSampleCount},
};

constexpr RegionSpan region(Region r) { return kRegions[static_cast<size_t>(r)]; }

inline constexpr size_t kBankImageSize = 73465120;

namespace detail {
constexpr bool regionsAreContiguous() {
    size_t at = 0;
    for (const RegionSpan& r : kRegions) {
        if (r.offset != at) return false;
        at += r.size;
    }
    return at == kBankImageSize;
}
}  // namespace detail
static_assert(std::size(kRegions) == static_cast<size_t>(Region::Count));
static_assert(detail::regionsAreContiguous(), "bank regions must follow each other without gaps");

}  // namespace kb::bank
