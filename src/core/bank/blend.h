// blend (a "Sound"): name, group flags, oscillator mode and 20 zones naming multisamples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bytes.h"
#include "bank/layout.h"

namespace kb::bank {

// Zone z (0-based here) of a sound starts at sound offset 64 + 12 * z.
struct blend_zone {
    static constexpr size_t kMultisampleWordOffset = 0;  // u16: bits 0-1 kept, bits 2-15 number
    static constexpr size_t kVolumeOffset = 2;           // 0..127
    static constexpr size_t kVelocityLimitOffset = 4;    // 0..127
    static constexpr size_t kTransposeOffset = 7;        // semitones + 64
    static constexpr uint8_t kTransposeZero = 64;

    uint8_t bytes[kZoneSize];

    // 0 = "No Multisample", 1..9999 = MS0001..MS9999.
    uint16_t multisample() const {
        return bytes::getBits<uint16_t>(bytes::loadU16(bytes + kMultisampleWordOffset), 2, 14);
    }
    // Sets bits 2-15 of the first word; bits 0-1 are kept.
    void setMultisample(uint16_t number) {
        const uint16_t w = bytes::loadU16(bytes + kMultisampleWordOffset);
        bytes::storeU16(bytes + kMultisampleWordOffset, bytes::setBits<uint16_t>(w, 2, 14, number));
    }
    uint8_t volume() const { return bytes[kVolumeOffset]; }
    void setVolume(uint8_t v) { bytes[kVolumeOffset] = v; }
    uint8_t velocityLimit() const { return bytes[kVelocityLimitOffset]; }
    void setVelocityLimit(uint8_t v) { bytes[kVelocityLimitOffset] = v; }
    // Stored value: semitones + 64.
    uint8_t storedTranspose() const { return bytes[kTransposeOffset]; }
    void setStoredTranspose(uint8_t v) { bytes[kTransposeOffset] = v; }
    int transposeSemitones() const { return int{bytes[kTransposeOffset]} - kTransposeZero; }

    void initialise();
};
static_assert(sizeof(blend_zone) == kZoneSize);

// Sound groups: bit numbers of the group word at offset 16.
enum class SoundGroup : unsigned {
    Piano = 0, Guitar, PadVox, Organ, Acordion, Trubes, Brass, SoloStr, OrchStr, Plector,
    Clarinet, Sax, Gaida, Kawal, Zurna, Synth, DX, Bass, Drums, LoopFx, Stereo, User
};
inline constexpr size_t kSoundGroupCount = 22;
// Check-box captions, by bit number.
extern const std::array<std::string_view, kSoundGroupCount> kSoundGroupCaptions;

inline constexpr size_t kOscillatorModeCount = 29;
// Oscillator mode names, by stored value.
extern const std::array<std::string_view, kOscillatorModeCount> kOscillatorModeNames;

struct blend {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 16;
    static constexpr size_t kGroupsOffset = 16;          // u32, bits 22-31 reserved
    static constexpr size_t kOscillatorModeOffset = 20;  // 0..28
    static constexpr size_t kZonesOffset = 64;

    uint8_t bytes[kBlendSize];

    std::string name() const { return std::string(bytes::fieldText(bytes + kNameOffset, kNameSize)); }
    // Name edit: the text, cut at 16 characters, followed by zero bytes.
    void setName(std::string_view text) { bytes::putPaddedText(bytes + kNameOffset, kNameSize, text, 0); }

    uint32_t groups() const { return bytes::loadU32(bytes + kGroupsOffset); }
    void setGroups(uint32_t word) { bytes::storeU32(bytes + kGroupsOffset, word); }
    bool inGroup(SoundGroup g) const { return bytes::getBits(groups(), static_cast<unsigned>(g), 1) != 0; }
    void setInGroup(SoundGroup g, bool on) {
        setGroups(bytes::setBits<uint32_t>(groups(), static_cast<unsigned>(g), 1, on ? 1 : 0));
    }

    uint8_t oscillatorMode() const { return bytes[kOscillatorModeOffset]; }
    void setOscillatorMode(uint8_t mode) { bytes[kOscillatorModeOffset] = mode; }

    blend_zone& zone(size_t z) { return bytes::recordAt<blend_zone>(bytes + kZonesOffset + z * kZoneSize); }
    const blend_zone& zone(size_t z) const {
        return bytes::recordAt<blend_zone>(bytes + kZonesOffset + z * kZoneSize);
    }

    void initialise();
};
static_assert(sizeof(blend) == kBlendSize);

class Bank;
// In every sound, a zone transposition stored as 0 (an old -64) becomes 64 (+0).
void ResetOldZoneTransposeValues(Bank& bank);

}  // namespace kb::bank
