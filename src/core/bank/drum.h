// Drum records: drum samples, drum multisamples (32 zones) and drum instruments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bytes.h"
#include "bank/layout.h"
#include "bank/multisample.h"

namespace kb::bank {

inline constexpr size_t kDrumNameSize = 24;

struct DrumSampleRecord {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kLocationOffset = 24;  // u32 location word
    static constexpr size_t kLengthOffset = 28;    // u16: bits 0-11 length in sectors, 12-15 kept
    static constexpr uint16_t kMaxLengthSectors = 4095;

    uint8_t bytes[kDrumSampleSize];

    std::string name() const { return std::string(bytes::fieldText(bytes + kNameOffset, kDrumNameSize)); }
    void setName(std::string_view text) { bytes::putPaddedText(bytes + kNameOffset, kDrumNameSize, text, 0); }
    uint32_t locationWord() const { return bytes::loadU32(bytes + kLocationOffset); }
    void setLocationWord(uint32_t w) { bytes::storeU32(bytes + kLocationOffset, w); }
    uint32_t sector() const { return location::sector(locationWord()); }
    bool isStereo() const { return location::isStereo(locationWord()); }
    uint16_t lengthSectors() const {
        return bytes::getBits<uint16_t>(bytes::loadU16(bytes + kLengthOffset), 0, 12);
    }
    // Bits 12-15 are kept.
    void setLengthSectors(uint16_t n) {
        const uint16_t w = bytes::loadU16(bytes + kLengthOffset);
        bytes::storeU16(bytes + kLengthOffset, bytes::setBits<uint16_t>(w, 0, 12, n));
    }

    void initialise();
};
static_assert(sizeof(DrumSampleRecord) == kDrumSampleSize);

struct DrumMultisampleRecord {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kZonesOffset = 32;  // 32 u32 entries
    static constexpr size_t kZoneCount = 32;
    // Zone entry defaults: bits 15-21 = 127, bits 22-26 = 16, bits 27-31 = 16.
    static constexpr uint32_t kDefaultZone = (127u << 15) | (16u << 22) | (16u << 27);

    uint8_t bytes[kDrumMultisampleSize];

    std::string name() const { return std::string(bytes::fieldText(bytes + kNameOffset, kDrumNameSize)); }
    void setName(std::string_view text) { bytes::putPaddedText(bytes + kNameOffset, kDrumNameSize, text, 0); }
    uint32_t zoneWord(size_t z) const { return bytes::loadU32(bytes + kZonesOffset + 4 * z); }
    void setZoneWord(size_t z, uint32_t w) { bytes::storeU32(bytes + kZonesOffset + 4 * z, w); }

    void initialise();
    // Used when its bytes differ from a freshly defaulted record.
    bool isUsed() const;
};
static_assert(sizeof(DrumMultisampleRecord) == kDrumMultisampleSize);

struct DrumInstrumentRecord {
    static constexpr size_t kParametersOffset = 0;  // bit-packed, bytes 0..15
    static constexpr size_t kNameOffset = 16;

    uint8_t bytes[kDrumInstrumentSize];

    std::string name() const { return std::string(bytes::fieldText(bytes + kNameOffset, kDrumNameSize)); }
    void setName(std::string_view text) { bytes::putPaddedText(bytes + kNameOffset, kDrumNameSize, text, 0); }

    void initialise();
    // Used when its bytes differ from a freshly defaulted record.
    bool isUsed() const;
};
static_assert(sizeof(DrumInstrumentRecord) == kDrumInstrumentSize);

// Category from the first two characters ("BD" 1, "SN" 2, "CL" 3, "TM" 4, "HH" 5, "RD" 6,
// "CR" 7, "PE" 8), case-sensitive; anything else 0.
int DrumCategoryFromName(std::string_view name);

// Characters 2..4 of a drum sample name read as a decimal velocity; 1..127, otherwise 0.
int VelocityFromName(std::string_view name);

}  // namespace kb::bank
