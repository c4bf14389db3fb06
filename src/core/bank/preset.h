// preset and upper_parameters: a performance of eight uppers, each naming one sound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bytes.h"
#include "bank/layout.h"

namespace kb::bank {

// One layer of a preset; upper n (1..8) starts at preset offset 512 + 64 * (n - 1).
struct upper_parameters {
    static constexpr size_t kSoundNumberOffset = 0;  // u16, 0..9999
    static constexpr size_t kStatusOffset = 3;       // 0 off, non-zero on
    static constexpr size_t kFlagsOffset = 60;       // bits 0-3 four flags

    uint8_t bytes[kUpperParametersSize];

    uint16_t soundNumber() const { return bytes::loadU16(bytes + kSoundNumberOffset); }
    void setSoundNumber(uint16_t sound) { bytes::storeU16(bytes + kSoundNumberOffset, sound); }
    bool isOn() const { return bytes[kStatusOffset] != 0; }
    // The editor writes 1 for on.
    void setOn(bool on) { bytes[kStatusOffset] = on ? 1 : 0; }

    void initialise();
};
static_assert(sizeof(upper_parameters) == kUpperParametersSize);

// Scale settings of a preset as the older generation stored them (14 bytes). Their place
// inside the 1024 preset bytes is given by the conversion, not by this type.
struct preset_scala_parameters {
    uint8_t bytes[14];
};
static_assert(sizeof(preset_scala_parameters) == 14);

// Third-related settings of a preset as the older generation stored them (16 bytes).
struct preset_terca_parameters {
    uint8_t bytes[16];
};
static_assert(sizeof(preset_terca_parameters) == 16);

struct preset {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 32;
    // Only the first 24 name characters are used by the name list, the reports and the import.
    static constexpr size_t kShortNameSize = 24;
    static constexpr size_t kSwitchAOffset = 36;  // one byte per upper
    static constexpr size_t kSwitchBOffset = 44;
    static constexpr size_t kSwitchCOffset = 52;
    static constexpr size_t kSwitchDOffset = 60;
    static constexpr size_t kSwitchEOffset = 84;
    static constexpr size_t kLevelOffset = 104;        // bits 0-6 value, bit 7 flag
    static constexpr size_t kLevel2Offset = 105;       // bits 0-6 value, bit 7 flag
    static constexpr size_t kReverbTypeOffset = 106;   // bits 0-3
    static constexpr size_t kReverbDampingOffset = 145;
    static constexpr size_t kUppersOffset = 512;

    static constexpr uint8_t kReverbStereo = 2;   // "STEREO REVERB"
    static constexpr uint8_t kReverbKsReal = 3;   // "KS REAL REVERB"

    uint8_t bytes[kPresetSize];

    // Name up to the first zero byte, at most 32 characters; trailing blanks are kept.
    std::string name() const { return std::string(bytes::fieldText(bytes + kNameOffset, kNameSize)); }
    // First 24 characters of the name field, up to the first zero byte.
    std::string shortName() const {
        return std::string(bytes::fieldText(bytes + kNameOffset, kShortNameSize));
    }
    // Name edit: the text, cut at 32 characters, followed by zero bytes.
    void setName(std::string_view text) { bytes::putPaddedText(bytes + kNameOffset, kNameSize, text, 0); }

    // Upper n is 0-based here (0..7).
    upper_parameters& upper(size_t n) {
        return bytes::recordAt<upper_parameters>(bytes + kUppersOffset + n * kUpperParametersSize);
    }
    const upper_parameters& upper(size_t n) const {
        return bytes::recordAt<upper_parameters>(bytes + kUppersOffset + n * kUpperParametersSize);
    }

    uint8_t reverbType() const { return bytes::getBits<uint8_t>(bytes[kReverbTypeOffset], 0, 4); }
    uint8_t reverbDamping() const { return bytes[kReverbDampingOffset]; }
    void setReverbDamping(uint8_t v) { bytes[kReverbDampingOffset] = v; }

    // Writes every default, the eight uppers included.
    void initialise();
};
static_assert(sizeof(preset) == kPresetSize);

// Rewrites the instrument defaults of every preset that an old bank may lack; see the .cpp.
class Bank;
void FixPresetDefaults(Bank& bank);

}  // namespace kb::bank
