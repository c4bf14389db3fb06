/*
 * Changes drum samples, drum multisamples and drum instrument records held in a bank, reading
 * through Edit::bank() and writing through the Edit's mutable record accessors. A zone is decoded
 * from its packed word into a DrumZone, changed, and written back whole. In a zone, sample number
 * 0 means "no sample", so sample slot 0 is never filled or offered. The picker list and
 * DrumSampleSearch work on text entries prefixed with a five-digit sample number, which
 * DrumSampleFromPickerEntry parses back.
 */
#include "editing/drum_editing.h"

#include <algorithm>
#include <cstdio>

#include "bank/bytes.h"
#include "bank/layout.h"
#include "bank/workspace.h"

namespace kb::editing {

namespace {

using bank::DrumMultisampleRecord;
using bank::DrumSampleRecord;
namespace bytes = kb::bytes;

constexpr size_t kStartOffsetWord = 28;  // u16, bits 12-15
constexpr size_t kGroupWord = 30;        // u16, bits 12-15
constexpr size_t kMultisampleGroupByte = 31;

// Reads bits 12–15 of the 16-bit word, e.g. 0x3ABC gives 3.
uint16_t high4(const uint8_t* p) {
    return bytes::getBits<uint16_t>(bytes::loadU16(p), 12, 4);
}
// Replaces only bits 12–15, so the low 12 bits of the word survive.
void setHigh4(uint8_t* p, int v) {
    bytes::storeU16(p, bytes::setBits<uint16_t>(bytes::loadU16(p), 12, 4, uint16_t(v)));
}

// Returns a reference into the zone so callers change the selected field in place; the trailing
// return covers enum values outside the switch.
uint32_t& fieldOf(DrumZone& zone, ZoneField f) {
    switch (f) {
        case ZoneField::Velocity:
            return zone.velocity;
        case ZoneField::Volume:
            return zone.volume;
        case ZoneField::Tune:
            return zone.tune;
    }
    return zone.velocity;
}

// The whole zone is re-encoded, so every field of `zone` is written, not only the one changed.
void setZone(Edit& e, size_t dm, size_t z, const DrumZone& zone) {
    e.drumMultisample(dm).setZoneWord(z, zone.word());
}

// Folds ASCII A–Z only; other bytes, including UTF-8 sequences, are left as they are.
char fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = fold(c);
    return out;
}

}  // namespace

int DrumSampleGroup(const DrumSampleRecord& s) {
    return high4(s.bytes + kGroupWord);
}
void SetDrumSampleGroup(DrumSampleRecord& s, int group) {
    setHigh4(s.bytes + kGroupWord, group);
}
int DrumSampleStartOffset(const DrumSampleRecord& s) {
    return high4(s.bytes + kStartOffsetWord);
}
void SetDrumSampleStartOffset(DrumSampleRecord& s, int sectors) {
    setHigh4(s.bytes + kStartOffsetWord, sectors);
}

// A slot counts as empty only when its location sector is 0 and its name starts with the
// empty-path marker; either condition alone marks it used.
bool IsDrumSampleEmpty(const bank::Bank& bank, size_t d) {
    const DrumSampleRecord& s = bank.drumSampleAt(d);
    if (bank::location::sector(s.locationWord()) != 0)
        return false;
    return s.name().starts_with(bank::kEmptyPathMarker);
}

int DrumMultisampleGroup(const DrumMultisampleRecord& m) {
    return m.bytes[kMultisampleGroupByte] >> 4;
}
// Keeps the low nibble and masks the group to 4 bits, e.g. byte 0x2A with group 5 becomes 0x5A.
void SetDrumMultisampleGroup(DrumMultisampleRecord& m, int group) {
    m.bytes[kMultisampleGroupByte] =
        uint8_t((m.bytes[kMultisampleGroupByte] & 0x0F) | ((group & 0x0F) << 4));
}

DrumZone GetDrumZone(const bank::Bank& bank, size_t dm, size_t z) {
    return DrumZone::fromWord(bank.drumMultisampleAt(dm).zoneWord(z));
}

// Zones without a sample are left alone. The sum is done in int64_t so a negative delta cannot
// wrap the unsigned field; e.g. 0 with delta −5 clamps to the minimum. Returns false when clamping
// leaves the value unchanged, such as stepping up at the maximum.
bool StepZoneField(Edit& e, size_t dm, size_t z, ZoneField field, int delta) {
    DrumZone zone = GetDrumZone(e.bank(), dm, z);
    if (zone.sample == 0)
        return false;
    uint32_t& v = fieldOf(zone, field);
    const int64_t next =
        std::clamp<int64_t>(int64_t(v) + delta, ZoneFieldMin(field), ZoneFieldMax(field));
    if (uint32_t(next) == v)
        return false;
    v = uint32_t(next);
    setZone(e, dm, z, zone);
    return true;
}

// Neutral is 127 for velocity and 16 for volume and tune; unlike stepping, this also applies to a
// zone with no sample.
bool ResetZoneField(Edit& e, size_t dm, size_t z, ZoneField field) {
    DrumZone zone = GetDrumZone(e.bank(), dm, z);
    uint32_t& v = fieldOf(zone, field);
    const uint32_t neutral = field == ZoneField::Velocity ? 127 : 16;
    if (v == neutral)
        return false;
    v = neutral;
    setZone(e, dm, z, zone);
    return true;
}

// Accepts 1–127 and reports false for an out-of-range or unchanged value, so callers can count
// real changes.
bool SetZoneVelocity(Edit& e, size_t dm, size_t z, uint64_t value) {
    if (value < 1 || value > 127)
        return false;
    DrumZone zone = GetDrumZone(e.bank(), dm, z);
    if (zone.velocity == value)
        return false;
    zone.velocity = uint32_t(value);
    setZone(e, dm, z, zone);
    return true;
}

// Starts from a default DrumZone, so the zone's earlier velocity, volume and tune are not carried
// over.
void AssignZoneSample(Edit& e, size_t dm, size_t z, size_t d) {
    DrumZone zone;
    zone.sample = uint32_t(d);
    setZone(e, dm, z, zone);
}

bool DeleteZone(Edit& e, size_t dm, size_t z) {
    if (GetDrumZone(e.bank(), dm, z).sample == 0)
        return false;
    e.drumMultisample(dm).setZoneWord(z, DrumMultisampleRecord::kDefaultZone);
    return true;
}

// Copies upward in ascending order so each source is read before it is overwritten; the last zone
// becomes the default.
void DeleteZoneMoveUp(Edit& e, size_t dm, size_t z) {
    DrumMultisampleRecord& m = e.drumMultisample(dm);
    const size_t last = DrumMultisampleRecord::kZoneCount - 1;
    for (size_t k = z; k < last; ++k) m.setZoneWord(k, m.zoneWord(k + 1));
    m.setZoneWord(last, DrumMultisampleRecord::kDefaultZone);
}

// Copies in descending order for the same reason; the old last zone is dropped.
void InsertZone(Edit& e, size_t dm, size_t z) {
    DrumMultisampleRecord& m = e.drumMultisample(dm);
    for (size_t k = DrumMultisampleRecord::kZoneCount - 1; k > z; --k)
        m.setZoneWord(k, m.zoneWord(k - 1));
    m.setZoneWord(z, DrumMultisampleRecord::kDefaultZone);
}

// VelocityFromName returning 0 means no velocity was found; only zones whose velocity actually
// changed are counted.
size_t VelocitiesFromZoneNames(Edit& e, size_t dm) {
    size_t changed = 0;
    for (size_t z = 0; z < DrumMultisampleRecord::kZoneCount; ++z) {
        const DrumZone zone = GetDrumZone(e.bank(), dm, z);
        if (zone.sample == 0)
            continue;
        const int v = bank::VelocityFromName(e.bank().drumSampleAt(zone.sample).name());
        if (v != 0 && SetZoneVelocity(e, dm, z, uint64_t(v)))
            ++changed;
    }
    return changed;
}

// The new name is the sample name from character 9 on, with " R1"–" R3" appended when characters
// 6–7 are "r1"–"r3": "BD01_r2_Kick" gives "Kick R2". The sample's group is also copied into the
// multisample.
bool NameDrumMultisampleFromSample(Edit& e, size_t dm, size_t z) {
    const DrumZone zone = GetDrumZone(e.bank(), dm, z);
    if (zone.sample == 0)
        return false;
    const DrumSampleRecord& s = e.bank().drumSampleAt(zone.sample);
    const std::string name = s.name();
    std::string result = name.size() > 8 ? name.substr(8) : std::string();
    const std::string_view marker =
        name.size() >= 7 ? std::string_view(name).substr(5, 2) : std::string_view();
    if (marker == "r1")
        result += " R1";
    else if (marker == "r2")
        result += " R2";
    else if (marker == "r3")
        result += " R3";
    const int group = DrumSampleGroup(s);
    DrumMultisampleRecord& m = e.drumMultisample(dm);
    SetDrumMultisampleGroup(m, group);
    m.setName(result);
    return true;
}

// Puts the sample numbered one past the previous zone's sample into this zone, so zone 1 (index 0)
// and zones following an unassigned one are refused with a warning.
bool AutoAssignNextSample(Edit& e, size_t dm, size_t z, ui::Ui& ui) {
    if (z == 0) {
        ui.ShowMessage(ui::Severity::Warning, "WARNING!",
                       "No Auto-Assign drum sample function for Zone 1!");
        return false;
    }
    const uint32_t previous = GetDrumZone(e.bank(), dm, z - 1).sample;
    if (previous == 0) {
        ui.ShowMessage(ui::Severity::Warning, "WARNING!",
                       "On previous zone no assigned drum sample!");
        return false;
    }
    const size_t next = size_t(previous) + 1;
    // Zone numbers have 15 bits: there is no drum sample after 32767.
    if (next >= bank::kDrumSampleCount || IsDrumSampleEmpty(e.bank(), next)) {
        ui.ShowMessage(ui::Severity::Warning, "WARNING!", "On next position, no drum sample!");
        return false;
    }
    AssignZoneSample(e, dm, z, next);
    return true;
}

// Truncates to the drum name size first, then turns every '.' into NUL, so "kick.wav" becomes
// "kick", NUL, "wav" in the returned string.
std::string DrumNameFromFile(std::string_view path) {
    std::string name = bank::FileNamePart(path);
    if (name.size() > bank::kDrumNameSize)
        name.resize(bank::kDrumNameSize);
    std::replace(name.begin(), name.end(), '.', '\0');
    return name;
}

// The record is initialised before the name is written, and the group is derived from the name
// afterwards, so this order matters. The path goes into the Edit's separate path table.
void AssignDrumSampleFile(Edit& e, size_t d, const std::string& path) {
    DrumSampleRecord& s = e.drumSample(d);
    s.initialise();
    const std::string raw = DrumNameFromFile(path);
    bytes::putPaddedText(s.bytes + DrumSampleRecord::kNameOffset, bank::kDrumNameSize, raw, 0);
    SetDrumSampleGroup(s, bank::DrumCategoryFromName(s.name()));
    e.drumPath(d) = path;
}

// Starts at slot 1 or later, since 0 means "no sample" in zones, and fills only slots whose path
// is empty. Each file takes the next free slot, and the loop stops when slots run out, reporting
// how many of the files were added.
size_t AddDrumSampleFiles(Edit& e, size_t from, std::span<const std::string> files, ui::Ui& ui) {
    size_t added = 0;
    size_t d = std::max<size_t>(from, 1);
    for (const std::string& file : files) {
        while (d < bank::kDrumSampleCount && !bank::isEmptyPath(e.bank().drumPath(d))) ++d;
        if (d >= bank::kDrumSampleCount)
            break;
        AssignDrumSampleFile(e, d, file);
        ++added;
        ++d;
    }
    if (added == files.size()) {
        ui.ShowMessage(ui::Severity::Info, "Info", "OK!\n\nAll files are added succesfully!");
    } else {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Added only %zu from %zu files,\nbecouse no more free Drum sample positions!",
                      added, files.size());
        ui.ShowMessage(ui::Severity::Warning, "WARNING!", text);
    }
    return added;
}

namespace {

// stored = value + bias, so a Volume byte of 128 reads as 0 and a 5-bit VeloOffset with bias 16
// spans −16 to 15.
struct BitField {
    size_t offset;  // byte offset of the 16-bit word (or byte) holding it
    unsigned lo;
    unsigned width;
    int bias;   // stored = value + bias
    bool word;  // 16-bit word, else one byte
};

// VeloDepth is bits 5–11 of the 16-bit word at offset 2, sharing it with VeloCurve's bits 0–4; the
// width-0 fallback covers enum values outside the switch.
BitField bitField(DrumInstrumentField f) {
    switch (f) {
        case DrumInstrumentField::SoundGroup:
            return {0, 0, 4, 0, false};
        case DrumInstrumentField::MuteGroup:
            return {0, 4, 3, 0, false};
        case DrumInstrumentField::VeloOffset:
            return {1, 3, 5, 16, false};
        case DrumInstrumentField::VeloCurve:
            return {2, 0, 5, 0, false};
        case DrumInstrumentField::VeloDepth:
            return {2, 5, 7, 0, true};
        case DrumInstrumentField::OutBus:
            return {3, 4, 2, 0, false};
        case DrumInstrumentField::RoundRobins:
            return {3, 6, 2, 0, false};
        case DrumInstrumentField::Volume:
            return {4, 0, 8, 128, false};
        case DrumInstrumentField::Tune:
            return {5, 0, 8, 128, false};
        case DrumInstrumentField::AttackTime:
            return {6, 0, 6, 0, false};
        case DrumInstrumentField::AttackCurve:
            return {6, 6, 2, 0, false};
        case DrumInstrumentField::DecayTime:
            return {7, 0, 6, 0, false};
        case DrumInstrumentField::DecayCurve:
            return {7, 6, 2, 0, false};
        case DrumInstrumentField::Multisample1:
            return {8, 0, 16, 0, true};
        case DrumInstrumentField::Multisample2:
            return {10, 0, 16, 0, true};
        case DrumInstrumentField::Multisample3:
            return {12, 0, 16, 0, true};
        case DrumInstrumentField::ToAux1:
            return {14, 0, 8, 0, false};
        case DrumInstrumentField::ToAux2:
            return {15, 0, 8, 0, false};
    }
    return {0, 0, 0, 0, false};
}

}  // namespace

// Byte fields read one byte and word fields a 16-bit word; the bias is then subtracted, e.g. a
// stored Tune of 120 reads as −8.
int GetDrumInstrumentField(const bank::DrumInstrumentRecord& r, DrumInstrumentField f) {
    const BitField b = bitField(f);
    const uint16_t raw = b.word ? bytes::loadU16(r.bytes + b.offset) : r.bytes[b.offset];
    return int(bytes::getBits<uint16_t>(raw, b.lo, b.width)) - b.bias;
}

// Read-modify-write of the byte or word keeps neighbouring fields that share it intact.
void SetDrumInstrumentField(bank::DrumInstrumentRecord& r, DrumInstrumentField f, int value) {
    const BitField b = bitField(f);
    const uint16_t stored = uint16_t(value + b.bias);
    if (b.word) {
        bytes::storeU16(
            r.bytes + b.offset,
            bytes::setBits<uint16_t>(bytes::loadU16(r.bytes + b.offset), b.lo, b.width, stored));
    } else {
        r.bytes[b.offset] =
            uint8_t(bytes::setBits<uint16_t>(r.bytes[b.offset], b.lo, b.width, stored));
    }
}

// Lists every used slot from 1 upward as, for example, "00042: Snare", skipping empty ones.
std::vector<std::string> DrumSamplePickerEntries(const bank::Bank& bank) {
    std::vector<std::string> entries;
    char number[16];
    for (size_t d = 1; d < bank::kDrumSampleCount; ++d) {
        if (IsDrumSampleEmpty(bank, d))
            continue;
        std::snprintf(number, sizeof number, "%05d: ", int(d));
        entries.push_back(number + bank.drumSampleAt(d).name());
    }
    return entries;
}

// m_folded holds a lower-cased copy of each entry at the same index as m_entries, so find() does
// not fold per query.
DrumSampleSearch::DrumSampleSearch(std::vector<std::string> entries)
    : m_entries(std::move(entries)) {
    m_folded.reserve(m_entries.size());
    for (const std::string& e : m_entries) m_folded.push_back(folded(e));
}

// Returns indices into the entry list of every entry containing the text case-insensitively; an
// empty text matches all entries.
std::vector<size_t> DrumSampleSearch::find(std::string_view text) const {
    std::vector<size_t> found;
    const std::string needle = folded(text);
    for (size_t i = 0; i < m_folded.size(); ++i) {
        if (needle.empty() || m_folded[i].find(needle) != std::string::npos)
            found.push_back(i);
    }
    return found;
}

// Parses the five leading digits, so "00042: Snare" gives 42. Short, non-numeric or out-of-range
// input gives 0, the same value as "no sample".
size_t DrumSampleFromPickerEntry(std::string_view entry) {
    if (entry.size() < 5)
        return 0;
    size_t n = 0;
    for (size_t i = 0; i < 5; ++i) {
        const char c = entry[i];
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + size_t(c - '0');
    }
    return n < bank::kDrumSampleCount ? n : 0;
}

}  // namespace kb::editing
