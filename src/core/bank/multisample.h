// s3_multisample_in_bank_file_V1 and its 114 sample slots (s3_sample_in_bank_file_V1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bytes.h"
#include "bank/layout.h"

namespace kb::bank {

// Location word shared by multisample slots and drum samples: bits 0-29 first sector counted
// from the start of the whole bank file (0 = no data), bit 30 a flag carried unchanged,
// bit 31 stereo.
namespace location {
inline constexpr uint32_t kSectorMask = 0x3FFFFFFFu;
inline constexpr uint32_t kStereoBit = 0x80000000u;
inline uint32_t sector(uint32_t word) { return word & kSectorMask; }
inline bool isStereo(uint32_t word) { return (word & kStereoBit) != 0; }
}  // namespace location

struct s3_sample_in_bank_file_V1 {
    static constexpr size_t kLocationOffset = 0;      // u32 location word
    static constexpr size_t kLengthOffset = 4;        // u16 length in sectors
    static constexpr size_t kParametersOffset = 6;    // u16: bits 0-3, 4-8, 9-15
    static constexpr uint16_t kDefaultParameters = 0x8100;  // 0, 16, 64

    uint8_t bytes[kSampleSlotSize];

    uint32_t locationWord() const { return bytes::loadU32(bytes + kLocationOffset); }
    void setLocationWord(uint32_t w) { bytes::storeU32(bytes + kLocationOffset, w); }
    uint32_t sector() const { return location::sector(locationWord()); }
    bool isStereo() const { return location::isStereo(locationWord()); }
    uint16_t lengthSectors() const { return bytes::loadU16(bytes + kLengthOffset); }
    void setLengthSectors(uint16_t n) { bytes::storeU16(bytes + kLengthOffset, n); }

    void initialise();
};
static_assert(sizeof(s3_sample_in_bank_file_V1) == kSampleSlotSize);

struct s3_multisample_in_bank_file_V1 {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 16;
    static constexpr size_t kCommentOffset = 24;
    static constexpr size_t kCommentSize = 240;  // byte 263 is always 0
    static constexpr size_t kCommentMaxLength = 239;
    static constexpr size_t kSlotsOffset = 280;

    uint8_t bytes[kMultisampleSize];

    std::string name() const { return std::string(bytes::fieldText(bytes + kNameOffset, kNameSize)); }
    void setName(std::string_view text) { bytes::putPaddedText(bytes + kNameOffset, kNameSize, text, 0); }
    std::string comment() const {
        return std::string(bytes::fieldText(bytes + kCommentOffset, kCommentSize));
    }
    // Stores at most 239 characters; the rest of the field, byte 263 included, becomes zero.
    void setComment(std::string_view text) {
        bytes::putPaddedText(bytes + kCommentOffset, kCommentMaxLength, text, 0);
        bytes[kCommentOffset + kCommentMaxLength] = 0;
    }

    s3_sample_in_bank_file_V1& slot(size_t k) {
        return bytes::recordAt<s3_sample_in_bank_file_V1>(bytes + kSlotsOffset + k * kSampleSlotSize);
    }
    const s3_sample_in_bank_file_V1& slot(size_t k) const {
        return bytes::recordAt<s3_sample_in_bank_file_V1>(bytes + kSlotsOffset + k * kSampleSlotSize);
    }

    void initialise();
};
static_assert(sizeof(s3_multisample_in_bank_file_V1) == kMultisampleSize);
static_assert(s3_multisample_in_bank_file_V1::kSlotsOffset + kSlotsPerMultisample * kSampleSlotSize ==
              kMultisampleSize);

}  // namespace kb::bank
