/*
 * Applies sound-editor edits to one sound s through the Edit: its name, each zone's multisample
 * number, the name copy from zone 1, drag-changed zone values, oscillator mode and groups. Every
 * function except the name setter reads the current sound through edit.bank() and calls a write
 * accessor only when something differs. DragLabelTargetFor turns a label number into a value kind
 * and a zone, which ZoneValueOf and DragZoneValue then use.
 */
#include "editing/sound_editing.h"

#include <cstring>

#include "bank/bank.h"
#include "editing/multisample_editing.h"

namespace kb::editing {

namespace {

// Keeps the low 14 bits of a selected index, so 0x4001 is written as 1.
constexpr uint16_t kMultisampleNumberMask = 0x3FFF;
// The first word of a zone holds the number in bits 2..15: above 3 means a multisample is set.
constexpr uint16_t kNoMultisampleWordMax = 3;
constexpr int kLabelsPerValue = 100;
constexpr int kVelocityLabels = 100;
constexpr int kVolumeLabels = 400;
constexpr int kTransposeLabels = 500;

}  // namespace

void SetSoundName(Edit& edit, size_t s, std::string_view cell) {
    edit.sound(s).setName(NameFromCell(cell));
}

void WriteZoneMultisamples(Edit& edit, size_t s,
                           const std::array<int, bank::kZonesPerSound>& selected) {
    const bank::blend& current = edit.bank().soundAt(s);
    // The first pass only compares, so a sound whose selected zones already match is never
    // requested for writing; the second pass writes every selected zone.
    bool differs = false;
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        if (selected[z] >= 0 &&
            current.zone(z).multisample() != (selected[z] & kMultisampleNumberMask))
            differs = true;
    }
    if (!differs)
        return;
    bank::blend& sound = edit.sound(s);
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        if (selected[z] >= 0)
            sound.zone(z).setMultisample(
                static_cast<uint16_t>(selected[z] & kMultisampleNumberMask));
    }
}

bool FollowPreviousZone(Edit& edit, size_t s, size_t zone) {
    // Zone 0 has no previous zone, and an index past the last zone is refused.
    if (zone == 0 || zone >= bank::kZonesPerSound)
        return false;
    const bank::blend& current = edit.bank().soundAt(s);
    const unsigned previous = current.zone(zone - 1).multisample();
    // A previous zone with no multisample, or one whose next number would be past the last
    // multisample, leaves this zone alone. For example, zone 3 after a zone 2 that holds 7 becomes
    // 8.
    if (previous == 0 || previous + 1 >= bank::kMultisampleCount)
        return false;
    if (current.zone(zone).multisample() == previous + 1)
        return false;
    edit.sound(s).zone(zone).setMultisample(static_cast<uint16_t>(previous + 1));
    return true;
}

bool CopyZone1NameToSound(Edit& edit, size_t s) {
    const bank::blend& current = edit.bank().soundAt(s);
    // The raw word is tested instead of multisample(), so values 0..3 mean no multisample is set,
    // whatever bits 0-1 hold.
    const uint16_t word =
        bytes::loadU16(current.zone(0).bytes + bank::blend_zone::kMultisampleWordOffset);
    if (word <= kNoMultisampleWordMax)
        return false;
    const unsigned m = current.zone(0).multisample();
    if (m >= bank::kMultisampleCount)  // a damaged number names no record
        return false;
    const auto& ms = edit.bank().multisampleAt(m);
    uint8_t name[bank::blend::kNameSize];
    std::memcpy(name, ms.bytes + ms.kNameOffset, sizeof name);
    // When the names are already equal, this counts as a copy and returns true without writing.
    if (std::memcmp(current.bytes + bank::blend::kNameOffset, name, sizeof name) == 0)
        return true;
    std::memcpy(edit.sound(s).bytes + bank::blend::kNameOffset, name, sizeof name);
    return true;
}

bool DragLabelTargetFor(int labelNumber, DragLabelTarget& target) {
    // Example: 405 gives zone 5 and base 400, so the Volume of zone 5. 120 gives zone 20, which is
    // past the last zone, and 205 has no matching base case.
    const int zone = labelNumber % kLabelsPerValue;
    // A negative number is refused here, because its remainder would be zero or negative.
    if (labelNumber < 0 || zone >= int(bank::kZonesPerSound))
        return false;
    switch (labelNumber - zone) {
        case kVelocityLabels:
            target = {ZoneValue::VelocityLimit, size_t(zone)};
            return true;
        case kVolumeLabels:
            target = {ZoneValue::Volume, size_t(zone)};
            return true;
        case kTransposeLabels:
            target = {ZoneValue::Transposition, size_t(zone)};
            return true;
        default:
            return false;
    }
}

uint8_t ZoneValueOf(const bank::blend& sound, DragLabelTarget target) {
    const bank::blend_zone& zone = sound.zone(target.zone);
    switch (target.value) {
        case ZoneValue::VelocityLimit:
            return zone.velocityLimit();
        case ZoneValue::Volume:
            return zone.volume();
        case ZoneValue::Transposition:
            break;
    }
    // Transposition, and any value outside the enum, reads the stored transposition.
    return zone.storedTranspose();
}

bool DragZoneValue(Edit& edit, size_t s, DragLabelTarget target, int dy) {
    const uint8_t value = ZoneValueOf(edit.bank().soundAt(s), target);
    uint8_t next = value;
    // Each call moves one step, whatever the size of dy; a dy of 0, or a value already at its
    // limit, returns false without writing.
    if (dy < 0 && value < kZoneValueMax)
        next = value + 1;
    else if (dy > 0 && value > 0)
        next = value - 1;
    if (next == value)
        return false;
    bank::blend_zone& zone = edit.sound(s).zone(target.zone);
    switch (target.value) {
        case ZoneValue::VelocityLimit:
            zone.setVelocityLimit(next);
            break;
        case ZoneValue::Volume:
            zone.setVolume(next);
            break;
        case ZoneValue::Transposition:
            zone.setStoredTranspose(next);
            break;
    }
    return true;
}

void SetOscillatorMode(Edit& edit, size_t s, uint8_t mode) {
    if (edit.bank().soundAt(s).oscillatorMode() != mode)
        edit.sound(s).setOscillatorMode(mode);
}

void SetSoundGroup(Edit& edit, size_t s, unsigned bit, bool on) {
    // `bit` is converted to SoundGroup as it is, with no range check in this function.
    if (edit.bank().soundAt(s).inGroup(bank::SoundGroup(bit)) != on)
        edit.sound(s).setInGroup(bank::SoundGroup(bit), on);
}

void ClearSoundGroups(Edit& edit, size_t s) {
    if (edit.bank().soundAt(s).groups() != 0)
        edit.sound(s).setGroups(0);
}

}  // namespace kb::editing
