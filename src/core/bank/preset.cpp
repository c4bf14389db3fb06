/*
 * Initialisers for an upper and for a whole preset, plus a bank-wide pass that rewrites chosen
 * defaults in every preset. preset::initialise covers all 1024 bytes: the name and switch area
 * itself, and the eight 64-byte uppers through upper_parameters::initialise.
 */
#include "bank/preset.h"

#include <cstring>

#include "bank/bank.h"

namespace kb::bank {

void upper_parameters::initialise() {
    static constexpr uint8_t kDefaults[kUpperParametersSize] = {
        0,   0,   48,  0,   20,  20,  64,  100,                 // 0..7
        128, 128, 108, 58,  0,   128, 102, 128,                 // 8..15
        0,   128, 164, 116, 0,   128, 186, 128,                 // 16..23
        0,   0,   0,   0,                                       // 24..27
        3,   200, 42,  1,   125, 12,  0,   0,                   // 28..35
        128, 0,   0,   0,   1,   0,   0,   0,                   // 36..43
        0,   0,   0,   0,   0,   0,   0,   0,                   // 44..51
        0,   0,   0,   0,   0,   0,   0,   0,                   // 52..59
        14,  0,   0,   0,                                       // 60..63
    };
    std::memcpy(bytes, kDefaults, sizeof kDefaults);
}

void preset::initialise() {
    // Padded with spaces, so name() returns 32 characters and shortName() returns 24.
    bytes::putPaddedText(bytes + kNameOffset, kNameSize, kEmptyPathMarker, ' ');
    // Zeroes bytes 32..511, so every switch byte not set below stays 0.
    std::memset(bytes + kNameSize, 0, kUppersOffset - kNameSize);
    for (size_t u = 0; u < kUppersPerPreset; ++u) {
        // Switch A is 0 for the first upper and 1 for the other seven.
        bytes[kSwitchAOffset + u] = u == 0 ? 0 : 1;
        bytes[kSwitchEOffset + u] = 1;
    }
    bytes[kSwitchCOffset + 1] = 1;
    bytes[kSwitchDOffset + 1] = 1;
    bytes[kLevelOffset] = 100;
    bytes[kLevel2Offset] = 25;
    for (size_t u = 0; u < kUppersPerPreset; ++u) upper(u).initialise();
}

// Unlike the initialiser, this leaves switch C of upper 2 (byte 53) at 0 and sets flag bit 0 of
// every upper, as the instrument's factory banks expect.
void FixPresetDefaults(Bank& bank) {
    for (size_t p = 0; p < kPresetCount; ++p) {
        preset& pr = bank.presetAt(p);
        uint8_t* b = pr.bytes;
        for (size_t u = 0; u < kUppersPerPreset; ++u) {
            uint8_t* up = pr.upper(u).bytes;
            // Bytes 28..30 get the same values that upper_parameters::initialise writes.
            up[28] = 3;
            up[29] = 200;
            up[30] = 42;
        }
        // Only the switch bytes and the upper bytes named here change; names, sound numbers and
        // other settings are kept.
        std::memset(b + preset::kSwitchEOffset, 1, kUppersPerPreset);
        b[preset::kSwitchAOffset] = 0;
        std::memset(b + preset::kSwitchAOffset + 1, 1, kUppersPerPreset - 1);
        // Switch D is cleared before its byte for the second upper is set, so swapping these steps
        // would lose that 1.
        std::memset(b + preset::kSwitchCOffset, 0, kUppersPerPreset);
        std::memset(b + preset::kSwitchDOffset, 0, kUppersPerPreset);
        b[preset::kSwitchDOffset + 1] = 1;
        for (size_t u = 0; u < kUppersPerPreset; ++u) {
            uint8_t* up = pr.upper(u).bytes;
            up[31] = 1;
            up[40] = 1;
            // The OR sets bits 0-3 and keeps bits 4-7 of the flags byte.
            up[upper_parameters::kFlagsOffset] |= 0x0F;
        }
    }
}

}  // namespace kb::bank
