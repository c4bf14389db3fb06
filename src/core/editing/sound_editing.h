// Sound editor operations: name, zones (multisample, volume, velocity limit, transposition),
// oscillator mode and groups of one sound. Each changes the bank through an Edit.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bank/layout.h"
#include "editing/edit_history.h"

namespace kb::editing {

// A name cell's edit of sound s (see NameFromCell).
void SetSoundName(Edit& edit, size_t s, std::string_view cell);

// Writes every zone's multisample number from the zone lists' selected indices (masked to 14
// bits, bits 0-1 of the word kept). A negative index (no selection) leaves that zone alone.
void WriteZoneMultisamples(Edit& edit, size_t s,
                           const std::array<int, bank::kZonesPerSound>& selected);

// Clicking the caption of zone z (1..19, 0-based): when zone z - 1 has multisample k > 0 and
// k + 1 exists, zone z takes k + 1. Returns whether it changed anything.
bool FollowPreviousZone(Edit& edit, size_t s, size_t zone);

// "<<": when zone 1 has a multisample (first word greater than 3), its 16 name bytes become the
// sound's name. Returns whether it copied.
bool CopyZone1NameToSound(Edit& edit, size_t s);

// The values a drag label changes, by the label's number: 100-119 velocity limit, 400-419
// volume, 500-519 transposition (stored value); zone = number mod 100.
enum class ZoneValue { VelocityLimit, Volume, Transposition };
struct DragLabelTarget {
    ZoneValue value;
    size_t zone;  // 0-based
};
bool DragLabelTargetFor(int labelNumber, DragLabelTarget& target);
uint8_t ZoneValueOf(const bank::blend& sound, DragLabelTarget target);

// One mouse move of a drag: up (dy < 0) adds 1 below 127, down (dy > 0) takes 1 above 0,
// however far the pointer moved. Returns whether the value changed.
bool DragZoneValue(Edit& edit, size_t s, DragLabelTarget target, int dy);

inline constexpr uint8_t kZoneValueMax = 127;

void SetOscillatorMode(Edit& edit, size_t s, uint8_t mode);
void SetSoundGroup(Edit& edit, size_t s, unsigned bit, bool on);
void ClearSoundGroups(Edit& edit, size_t s);

}  // namespace kb::editing
