// Drum table editing: the fields the drum pages edit, the automatic functions (names and groups
// from file names, adding many files from a position, zone velocities from sample names, zone
// moves, automatic assignment of the next sample) and the drum sample picker's list. The desktop
// pages and kbank call these; every change goes through an editing::Edit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "editing/edit_history.h"
#include "ui/ui.h"

namespace kb::editing {

inline constexpr size_t kDrumGroupCount = 9;
// Group names as the grids and lists show them (value 0..8).
inline constexpr std::array<std::string_view, kDrumGroupCount> kDrumGroupNames = {
    "Generic Dr", "Kick", "Snare", "Claps", "Toms", "HiHats", "Ride", "Crash", "Percussion"};
// The same as menu captions.
inline constexpr std::array<std::string_view, kDrumGroupCount> kDrumGroupMenuCaptions = {
    "Generic Drums", "Kick", "Snare", "Claps", "Toms", "HiHats", "Ride", "Crash", "Percussion"};

// Drum sample fields beside the name and the data location.
int DrumSampleGroup(const bank::DrumSampleRecord& s);           // 0..15 as stored
void SetDrumSampleGroup(bank::DrumSampleRecord& s, int group);  // low 4 bits
int DrumSampleStartOffset(const bank::DrumSampleRecord& s);     // sectors, 0 = off
void SetDrumSampleStartOffset(bank::DrumSampleRecord& s, int sectors);
// Empty when the sample data field is 0 and the name starts with the empty marker.
bool IsDrumSampleEmpty(const bank::Bank& bank, size_t d);

int DrumMultisampleGroup(const bank::DrumMultisampleRecord& m);
void SetDrumMultisampleGroup(bank::DrumMultisampleRecord& m, int group);

// One 32-bit drum zone: sample bits 0-14, velocity 15-21, volume 22-26 (dB + 16), tune 27-31
// (value + 16).
struct DrumZone {
    uint32_t sample = 0;
    uint32_t velocity = 127;
    uint32_t volume = 16;
    uint32_t tune = 16;

    static DrumZone fromWord(uint32_t w) {
        return {w & 0x7FFFu, (w >> 15) & 0x7Fu, (w >> 22) & 0x1Fu, (w >> 27) & 0x1Fu};
    }
    uint32_t word() const {
        return (sample & 0x7FFFu) | ((velocity & 0x7Fu) << 15) | ((volume & 0x1Fu) << 22) |
               ((tune & 0x1Fu) << 27);
    }
};

enum class ZoneField { Velocity, Volume, Tune };

// Bounds of a zone field as stored: velocity 1..127, volume and tune 1..31.
inline constexpr uint32_t ZoneFieldMin(ZoneField) {
    return 1;
}
inline constexpr uint32_t ZoneFieldMax(ZoneField f) {
    return f == ZoneField::Velocity ? 127 : 31;
}

// Zone `z` is 0..31 (zone 1..32) everywhere below.
DrumZone GetDrumZone(const bank::Bank& bank, size_t dm, size_t z);

// Adds `delta` to a field of a zone that has a sample, kept within the field's bounds. Returns
// whether the zone changed.
bool StepZoneField(Edit& e, size_t dm, size_t z, ZoneField field, int delta);
// The field's neutral value: velocity 127, volume 0 dB, tune 0.
bool ResetZoneField(Edit& e, size_t dm, size_t z, ZoneField field);
// Sets the velocity when `value` is 1..127 (anything else leaves it).
bool SetZoneVelocity(Edit& e, size_t dm, size_t z, uint64_t value);
// Initialises zone z and assigns drum sample `d`.
void AssignZoneSample(Edit& e, size_t dm, size_t z, size_t d);

// Initialises zone z when it has a sample.
bool DeleteZone(Edit& e, size_t dm, size_t z);
// Zones after z move up one place; zone 32 is initialised.
void DeleteZoneMoveUp(Edit& e, size_t dm, size_t z);
// Zones from z move down one place (zone 32's content is dropped); zone z is initialised.
void InsertZone(Edit& e, size_t dm, size_t z);

// Characters 3-5 of each zone's sample name as its velocity, when 1..127. Returns the number of
// zones changed.
size_t VelocitiesFromZoneNames(Edit& e, size_t dm);
// The drum multisample takes the group of zone z's sample and its name from character 9 on,
// with " R1".." R3" for a round-robin marker. False when the zone has no sample.
bool NameDrumMultisampleFromSample(Edit& e, size_t dm, size_t z);
// Assigns the sample after zone z - 1's sample to zone z; tells the user why not otherwise.
bool AutoAssignNextSample(Edit& e, size_t dm, size_t z, ui::Ui& ui);

// A drum sample's name from a WAV path: the file name without folder, cut to 24 characters,
// ending at its first dot.
std::string DrumNameFromFile(std::string_view path);
// Initialises drum sample d, names it and sets its group from the file, stores the path.
void AssignDrumSampleFile(Edit& e, size_t d, const std::string& path);
// Puts each file into the first free drum sample (empty path) at or after `from`, in order;
// files for which none is left are skipped. Tells the user the outcome; returns the count added.
size_t AddDrumSampleFiles(Edit& e, size_t from, std::span<const std::string> files, ui::Ui& ui);

// Drum instrument fields of the property box.
enum class DrumInstrumentField {
    SoundGroup,    // 0..8
    MuteGroup,     // 0..7
    VeloOffset,    // -15..15
    VeloCurve,     // 0..31
    VeloDepth,     // 0..100
    OutBus,        // 0..3
    RoundRobins,   // 0..2
    Volume,        // -127..127
    Tune,          // -127..127
    AttackTime,    // 0..63
    AttackCurve,   // 0..3
    DecayTime,     // 0..63
    DecayCurve,    // 0..3
    Multisample1,  // 0..9999
    Multisample2,
    Multisample3,
    ToAux1,  // 0..127
    ToAux2,
};
int GetDrumInstrumentField(const bank::DrumInstrumentRecord& r, DrumInstrumentField f);
void SetDrumInstrumentField(bank::DrumInstrumentRecord& r, DrumInstrumentField f, int value);

// The picker's list: every non-empty drum sample as "%05d: %s", in number order.
std::vector<std::string> DrumSamplePickerEntries(const bank::Bank& bank);

// Case-insensitive search over a fixed list of entries.
class DrumSampleSearch {
public:
    explicit DrumSampleSearch(std::vector<std::string> entries);
    const std::vector<std::string>& entries() const { return m_entries; }
    // Indexes of the entries that contain `text`, letter case ignored (all for empty text).
    std::vector<size_t> find(std::string_view text) const;

private:
    std::vector<std::string> m_entries;
    std::vector<std::string> m_folded;
};

// The drum sample number in the first five characters of a picker entry, 0 when none.
size_t DrumSampleFromPickerEntry(std::string_view entry);

}  // namespace kb::editing
