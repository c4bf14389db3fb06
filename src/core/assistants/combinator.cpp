/*
 * Keeps a destination bank of presets, sounds and global settings assembled from up to four source
 * slots, each a SourceBank holding a copy of one source file's record block plus per-multisample
 * sums of sample bytes and path text. Every destination position carries an Origin naming its slot
 * and source number. For sounds, m_soundPosition and m_soundCopies map the other way, so a
 * preset's uppers reuse a sound already added from the same slot instead of adding it again.
 * setSound, freeSound, setPreset and freePreset keep these tables in step, and the lowest-free
 * searches rely on each freeing call lowering the hints. Sound records are stored unchanged from
 * the source, so their zone multisample numbers stay source numbers until saving renumbers them.
 */
#include "assistants/combinator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/bank_file.h"
#include "text/format.h"

namespace kb::assistants {

using bank::Bank;
using bank::blend;
using bank::global_parameter;
using bank::kPresetCount;
using bank::kSoundCount;
using bank::preset;

namespace {

// Start of the record block kept per source. Presets and sounds are found by offsets relative to
// it (kPresetsAt, kSoundsAt), so the block spans from the global parameter region up to the start
// of the multisample region.
constexpr size_t kRecordsOffset = bank::region(bank::Region::GlobalParameter).offset;
constexpr size_t kRecordsSize =
    bank::region(bank::Region::Multisamples).offset - kRecordsOffset;  // globals, presets, sounds
constexpr size_t kPresetsAt = bank::region(bank::Region::Presets).offset - kRecordsOffset;
constexpr size_t kSoundsAt = bank::region(bank::Region::Sounds).offset - kRecordsOffset;

// Bytes of the path text of a multisample whose 114 slots are empty: 114 x ("- - -" + CR LF).
constexpr uint64_t kEmptyMultisamplePathBytes =
    bank::kSlotsPerMultisample * (bank::kEmptyPathMarker.size() + 2);
// Pins the product at compile time, so a change to the slot count or the marker is caught here.
static_assert(kEmptyMultisamplePathBytes == 798);
// What the estimate adds to the sample data and path text: the fixed part, the names and end
// sectors and the drum sample path lines.
constexpr uint64_t kEstimateFixedBytes = 47366144;

constexpr const char* kTitle = "Bank Combinator";

// Built once on first call by the record's own initialise(). The shared result is both the reset
// value for freed positions and the baseline that presetIsUsed compares against.
const preset& defaultPreset() {
    static const preset p = [] {
        preset r;
        r.initialise();
        return r;
    }();
    return p;
}
// Same as defaultPreset, for sounds; soundIsUsed and every freed sound position use it.
const blend& defaultSound() {
    static const blend s = [] {
        blend r;
        r.initialise();
        return r;
    }();
    return s;
}
const global_parameter& defaultGlobals() {
    static const global_parameter g = [] {
        global_parameter r{};
        r.initialise();
        return r;
    }();
    return g;
}

// Question text for a taken destination position. addSounds and addPresets map its three answers
// to overwrite, skip ahead and stop.
std::string takenQuestion(const char* what) {
    return std::string("Destination ") + what +
           " position is already assigned!\n\nPress [YES] if want to overwrite\nPress [NO] if "
           "want to jump to next free position\nPress [Cancel] if want to stop and exit";
}

// Message when positions run out. For example, fullMessage("sound", 12) ends with "12 sounds were
// added.".
std::string fullMessage(const char* what, size_t added) {
    return std::string("No free destination ") + what + " position left up to 9999!\n\n" +
           std::to_string(added) + " " + what + "s were added.";
}

// Zero-pads to at least four digits for report lines. For example, 7 gives "0007", and 12345 stays
// "12345".
std::string number4(size_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%04zu", n);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SourceBank

const global_parameter& SourceBank::globals() const {
    // When loaded, the record is read in place from the copied block; the global parameter sits at
    // its start, so no offset is needed. An empty slot hands back the shared default.
    return loaded() ? kb::bytes::recordAt<global_parameter>(m_records.get()) : defaultGlobals();
}
// Preset p lies p record sizes after the presets' start in the block. p must be below
// kPresetCount; no check is made.
const preset& SourceBank::presetAt(size_t p) const {
    return loaded()
               ? kb::bytes::recordAt<preset>(m_records.get() + kPresetsAt + p * bank::kPresetSize)
               : defaultPreset();
}
const blend& SourceBank::soundAt(size_t s) const {
    return loaded() ? kb::bytes::recordAt<blend>(m_records.get() + kSoundsAt + s * bank::kBlendSize)
                    : defaultSound();
}
// A preset counts as used when any byte differs from a freshly initialised one. An empty slot
// answers with the default, so it has no used presets.
bool SourceBank::presetIsUsed(size_t p) const {
    return std::memcmp(presetAt(p).bytes, defaultPreset().bytes, bank::kPresetSize) != 0;
}
bool SourceBank::soundIsUsed(size_t s) const {
    return std::memcmp(soundAt(s).bytes, defaultSound().bytes, bank::kBlendSize) != 0;
}
// An empty slot answers as if every multisample had all its slots empty.
uint64_t SourceBank::pathTextBytes(size_t m) const {
    return loaded() ? m_pathTextBytes[m] : kEmptyMultisamplePathBytes;
}

// Copies only the record block of the image. Multisample records and paths are summed and then
// dropped with the Bank; saving reads them again from the file. Also finds where the names sector
// sits: at the end of the furthest sample data of any multisample slot or drum sample.
void SourceBank::takeFrom(const Bank& bank, std::string path) {
    m_records.reset(new uint8_t[kRecordsSize]);
    std::memcpy(m_records.get(), bank.image() + kRecordsOffset, kRecordsSize);
    m_sampleBytes.assign(bank::kMultisampleCount, 0);
    m_pathTextBytes.assign(bank::kMultisampleCount, 0);
    uint64_t largestEnd = 0;
    for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
        const bank::s3_multisample_in_bank_file_V1& record = bank.multisampleAt(m);
        const std::span<const std::string> paths = bank.multisamplePaths(m);
        uint64_t sectors = 0;
        uint64_t text = 0;
        for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
            const bank::s3_sample_in_bank_file_V1& slot = record.slot(k);
            sectors += slot.lengthSectors();
            // Each path line counts its length plus two for its line end, the same rule that gives
            // kEmptyMultisamplePathBytes.
            text += paths[k].size() + 2;
            // A sector of 0 means the slot has no sample data, so it cannot mark an end. For
            // example, a slot at sector 100 with 20 sectors ends at 120 x 512 = 61440 bytes.
            if (slot.sector() != 0) {
                largestEnd = std::max(largestEnd, (uint64_t{slot.sector()} + slot.lengthSectors()) *
                                                      bank::kSectorSize);
            }
        }
        m_sampleBytes[m] = sectors * bank::kSectorSize;
        m_pathTextBytes[m] = static_cast<uint32_t>(text);
    }
    // Drum samples also occupy sectors, so they can push the names sector further back, though
    // m_sampleBytes does not count them.
    for (size_t d = 0; d < bank::kDrumSampleCount; ++d) {
        const bank::DrumSampleRecord& drum = bank.drumSampleAt(d);
        if (bank::location::sector(drum.locationWord()) != 0) {
            largestEnd = std::max(
                largestEnd,
                (uint64_t{bank::location::sector(drum.locationWord())} + drum.lengthSectors()) *
                    bank::kSectorSize);
        }
    }
    // With no sample data anywhere, the names sector is taken to start at kSampleDataStart.
    m_namesSectorOffset = largestEnd != 0 ? largestEnd : bank::kSampleDataStart;
    // Kept so that openSource can later check that the file on disk is still the one loaded.
    m_fileInfo = bank.fileInfo();
    m_path = std::move(path);
}

// Emptying m_path is what makes loaded() false; after that, every accessor answers with defaults
// or zero.
void SourceBank::clear() {
    m_path.clear();
    m_records.reset();
    m_sampleBytes = {};
    m_pathTextBytes = {};
    m_fileInfo = {};
    m_namesSectorOffset = 0;
}

// ---------------------------------------------------------------------------------------------
// Combinator: destination and origin tables

Combinator::Combinator() {
    // resetDestination only overwrites existing elements (range-for and std::fill), so these
    // vectors and the per-slot sound tables must have their full size before it runs.
    m_presets.resize(kPresetCount);
    m_sounds.resize(kSoundCount);
    for (auto& positions : m_soundPosition) positions.assign(kSoundCount, -1);
    for (auto& copies : m_soundCopies) copies.assign(kSoundCount, 0);
    resetDestination();
}

// Returns the first loaded slot whose path matches; unloaded slots are skipped.
int Combinator::slotWithPath(const std::string& path) const {
    for (size_t n = 0; n < kSourceSlotCount; ++n) {
        if (m_sources[n].loaded() && m_sources[n].path() == path)
            return static_cast<int>(n);
    }
    return -1;
}

// Empties the destination without touching the source slots. Every position becomes free with
// default records, all sound mappings are cleared, and both hints return to position 0.
void Combinator::resetDestination() {
    for (preset& p : m_presets) p = defaultPreset();
    for (blend& s : m_sounds) s = defaultSound();
    m_globals = defaultGlobals();
    m_presetOrigins.assign(kPresetCount, Origin{});
    m_soundOrigins.assign(kSoundCount, Origin{});
    for (auto& positions : m_soundPosition) std::fill(positions.begin(), positions.end(), -1);
    for (auto& copies : m_soundCopies) std::fill(copies.begin(), copies.end(), 0);
    m_globalsLabel = kDefaultGlobalsLabel;
    m_freeSoundHint = 0;
    m_freePresetHint = 0;
}

bool Combinator::clearDestination(ui::Ui& ui) {
    if (!ui.AskYesNo("Clear Destination Sound Bank!", "Are You Sure?"))
        return false;
    resetDestination();
    return true;
}

// Frees destination sound d and keeps the reverse tables consistent. When d held the last copy of
// its source sound, the mapping is cleared. When copies remain and the mapping points at d, the
// mapping moves to another position with the same origin. For example, source sound 5 of slot 0 at
// positions 10 and 20, mapped to 10: freeing 10 drops the count to 1 and repoints the mapping to
// 20.
void Combinator::freeSound(size_t d) {
    const Origin o = m_soundOrigins[d];
    if (o.taken() && --m_soundCopies[o.slot][o.number] == 0) {
        m_soundPosition[o.slot][o.number] = -1;
    } else if (o.taken() && m_soundPosition[o.slot][o.number] == static_cast<int16_t>(d)) {
        // Another position holds the same sound (added twice by hand): it is found instead.
        for (size_t other = 0; other < kSoundCount; ++other) {
            if (other != d && m_soundOrigins[other] == o) {
                m_soundPosition[o.slot][o.number] = static_cast<int16_t>(other);
                break;
            }
        }
    }
    m_sounds[d] = defaultSound();
    m_soundOrigins[d] = Origin{};
    // Lowering the hint keeps the rule that no free position lies below it.
    m_freeSoundHint = std::min(m_freeSoundHint, d);
}

// Presets have no reverse table, so freeing only resets the record and origin and lowers the hint.
void Combinator::freePreset(size_t p) {
    m_presets[p] = defaultPreset();
    m_presetOrigins[p] = Origin{};
    m_freePresetHint = std::min(m_freePresetHint, p);
}

// Frees every destination preset and sound that came from slot. Sounds are reset directly rather
// than through freeSound, because the slot's whole position and copy tables are cleared right
// after. Other slots' tables are left alone.
void Combinator::freeEntriesOf(size_t slot) {
    for (size_t p = 0; p < kPresetCount; ++p) {
        if (m_presetOrigins[p].slot == slot)
            freePreset(p);
    }
    for (size_t s = 0; s < kSoundCount; ++s) {
        if (m_soundOrigins[s].slot == slot) {
            m_sounds[s] = defaultSound();
            m_soundOrigins[s] = Origin{};
            m_freeSoundHint = std::min(m_freeSoundHint, s);
        }
    }
    std::fill(m_soundPosition[slot].begin(), m_soundPosition[slot].end(), -1);
    std::fill(m_soundCopies[slot].begin(), m_soundCopies[slot].end(), 0);
}

// Puts source sound s of slot at destination d. Whatever d held is freed first, so its own mapping
// and count are undone. The mapping then points at the newest copy, and the count tells freeSound
// whether other copies remain.
void Combinator::setSound(size_t d, size_t slot, size_t s) {
    if (m_soundOrigins[d].taken())
        freeSound(d);
    // Copied unchanged, zone multisample numbers included; gathering renumbers them at save time.
    m_sounds[d] = m_sources[slot].soundAt(s);
    m_soundOrigins[d] = Origin{static_cast<uint8_t>(slot), static_cast<uint32_t>(s)};
    m_soundPosition[slot][s] = static_cast<int16_t>(d);
    ++m_soundCopies[slot][s];
}

// Advances the hint past taken positions and leaves it on the answer. For example, with 0..2 taken
// the result is 3; after freeSound(1) the hint drops to 1, and the next call returns 1. Returns -1
// when all are taken.
long Combinator::lowestFreeSound() {
    while (m_freeSoundHint < kSoundCount && m_soundOrigins[m_freeSoundHint].taken())
        ++m_freeSoundHint;
    return m_freeSoundHint < kSoundCount ? static_cast<long>(m_freeSoundHint) : -1;
}

long Combinator::lowestFreePreset() {
    while (m_freePresetHint < kPresetCount && m_presetOrigins[m_freePresetHint].taken())
        ++m_freePresetHint;
    return m_freePresetHint < kPresetCount ? static_cast<long>(m_freePresetHint) : -1;
}

// Reuses the position where this slot's sound s already sits, so presets sharing a sound share one
// destination copy. Only otherwise is the sound added: at preferred if that is free, else at the
// lowest free position. A negative preferred means no preference.
long Combinator::placeSound(size_t slot, size_t s, long preferred) {
    if (const int16_t at = m_soundPosition[slot][s]; at >= 0)
        return at;
    long d = preferred >= 0 && !m_soundOrigins[static_cast<size_t>(preferred)].taken()
                 ? preferred
                 : lowestFreeSound();
    if (d >= 0)
        setSound(static_cast<size_t>(d), slot, s);
    return d;
}

// Works on a copy, so the source record stays untouched. Each upper that is on has its source
// sound number replaced by the destination position from placeSound, which may add the sound as a
// side effect. A sound number of kSoundCount or more is treated like a full destination.
void Combinator::setPreset(size_t d, size_t slot, size_t p, std::vector<std::string>& report) {
    preset copy = m_sources[slot].presetAt(p);
    for (size_t n = 0; n < bank::kUppersPerPreset; ++n) {
        bank::upper_parameters& upper = copy.upper(n);
        if (!upper.isOn())
            continue;
        const uint16_t sound = upper.soundNumber();
        const long at = sound < kSoundCount ? placeSound(slot, sound, -1) : -1;
        if (at >= 0) {
            upper.setSoundNumber(static_cast<uint16_t>(at));
        } else {
            upper.setOn(false);
            // For example, destination 12, source preset 3, second upper and sound 150 give
            // "Preset 0012 (source 0003): upper 2 switched off, no free position for sound 0150".
            report.push_back("Preset " + number4(d) + " (source " + number4(p) + "): upper " +
                             std::to_string(n + 1) + " switched off, no free position for sound " +
                             number4(sound));
        }
    }
    m_presets[d] = copy;
    m_presetOrigins[d] = Origin{static_cast<uint8_t>(slot), static_cast<uint32_t>(p)};
}

// ---------------------------------------------------------------------------------------------
// Slots

bool Combinator::loadSource(size_t slot, const std::string& path, ui::Ui& ui,
                            uint64_t volumeLimit) {
    // Reloading a path into the slot that already holds it is allowed; only another slot holding
    // it is refused.
    const int other = slotWithPath(path);
    if (other >= 0 && static_cast<size_t>(other) != slot) {
        ui.Error("ERROR!",
                 "This bank is alredy opened in another source slot!\nNot possible to open the "
                 "same bank in different source slots!");
        return false;
    }
    // The slot and its destination entries are emptied before the file is checked, so a failed
    // load leaves the slot empty.
    unloadSource(slot);
    // The reader stops without a word when there is nothing to read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) == 0) {
        ui.Error("Error", "File " + path + " not exist!");
        return false;
    }
    // The whole bank is read only for the duration of the load.
    auto scratch = std::make_unique<Bank>();
    bank::ClearBank(*scratch);
    // ReadBankFile reports its own failures through ui, so none is added here.
    if (!bank::ReadBankFile(*scratch, path, ui, volumeLimit))
        return false;
    m_sources[slot].takeFrom(*scratch, path);
    return true;
}

// Nothing is read here, but saving later opens path to read multisamples and samples again, and
// checks the file against this bank's file info.
void Combinator::loadSourceFrom(size_t slot, const Bank& bank, const std::string& path) {
    unloadSource(slot);
    m_sources[slot].takeFrom(bank, path);
}

bool Combinator::clearSource(size_t slot, ui::Ui& ui) {
    if (!ui.AskYesNo("Clear Source Sound Bank " + std::to_string(slot + 1) + "!", "Are You Sure?"))
        return false;
    unloadSource(slot);
    return true;
}

// Clearing the source and its destination entries together leaves no destination entry naming an
// emptied slot.
void Combinator::unloadSource(size_t slot) {
    m_sources[slot].clear();
    freeEntriesOf(slot);
}

// ---------------------------------------------------------------------------------------------
// Adding and removing

AddResult Combinator::addSounds(size_t slot, size_t first, size_t last, size_t start, ui::Ui& ui) {
    // Walks the sources first..last and destinations from start together. d only moves ahead: by
    // one per written record or, on No, past a run of taken positions. A Yes answer falls through
    // to setSound, which frees the old sound. For example: start 10, 10 free, 11..13 taken, answer
    // No: sounds go to 10 and 14.
    AddResult result;
    size_t d = start;
    for (size_t s = first; s <= last && s < kSoundCount; ++s) {
        if (d < kSoundCount && m_soundOrigins[d].taken()) {
            const ui::Answer answer = ui.AskYesNoCancel("WARNING!!!", takenQuestion("sound"));
            if (answer == ui::Answer::Cancel) {
                result.stopped = true;
                break;
            }
            if (answer == ui::Answer::No) {
                while (d < kSoundCount && m_soundOrigins[d].taken()) ++d;
            }
        }
        // Reached when start is already past the end or No found no free position; the count so
        // far is shown.
        if (d >= kSoundCount) {
            ui.Info(kTitle, fullMessage("sound", result.added));
            result.stopped = true;
            break;
        }
        setSound(d, slot, s);
        ++result.added;
        ++d;
    }
    // Lets a caller continue with a later run right after this one.
    result.nextPosition = d;
    return result;
}

// Same walk as addSounds. Each written preset may also add sounds through setPreset. The report of
// switched-off uppers is shown once, also after Cancel or a full destination.
AddResult Combinator::addPresets(size_t slot, size_t first, size_t last, size_t start, ui::Ui& ui) {
    AddResult result;
    std::vector<std::string> report;
    size_t d = start;
    for (size_t p = first; p <= last && p < kPresetCount; ++p) {
        if (d < kPresetCount && m_presetOrigins[d].taken()) {
            const ui::Answer answer = ui.AskYesNoCancel("WARNING!!!", takenQuestion("preset"));
            if (answer == ui::Answer::Cancel) {
                result.stopped = true;
                break;
            }
            if (answer == ui::Answer::No) {
                while (d < kPresetCount && m_presetOrigins[d].taken()) ++d;
            }
        }
        if (d >= kPresetCount) {
            ui.Info(kTitle, fullMessage("preset", result.added));
            result.stopped = true;
            break;
        }
        setPreset(d, slot, p, report);
        ++result.added;
        ++d;
    }
    result.nextPosition = d;
    if (!report.empty())
        ui.ShowReport("Report: Uppers Switched Off", report);
    return result;
}

// Sounds go before presets, so presets find their sounds already placed and only remap them. When
// sound positions run out, the globals are still copied, but no preset is added.
size_t Combinator::loadAllFrom(size_t slot, ui::Ui& ui) {
    const SourceBank& source = m_sources[slot];
    size_t added = 0;
    // Records go to their own numbers where those are free (a first pass, so that an earlier
    // record cannot take a later one's number), the rest to the lowest free positions.
    std::vector<size_t> moved;
    for (size_t s = 0; s < kSoundCount; ++s) {
        // A sound already added from this slot stays where it is, so loading the same slot again
        // does not duplicate its sounds.
        if (!source.soundIsUsed(s) || m_soundPosition[slot][s] >= 0)
            continue;
        if (m_soundOrigins[s].taken()) {
            moved.push_back(s);
        } else {
            setSound(s, slot, s);
            ++added;
        }
    }
    for (size_t s : moved) {
        if (placeSound(slot, s, -1) < 0) {
            ui.Info(kTitle, fullMessage("sound", added));
            copyGlobalsFrom(slot);
            return added;
        }
        ++added;
    }
    std::vector<std::string> report;
    moved.clear();
    for (size_t p = 0; p < kPresetCount; ++p) {
        if (!source.presetIsUsed(p))
            continue;
        if (m_presetOrigins[p].taken()) {
            moved.push_back(p);
        } else {
            setPreset(p, slot, p, report);
            ++added;
        }
    }
    // After the first preset finds no position, the remaining ones are dropped with one message;
    // the report and globals still follow.
    for (size_t p : moved) {
        const long d = lowestFreePreset();
        if (d < 0) {
            ui.Info(kTitle, fullMessage("preset", added));
            break;
        }
        setPreset(static_cast<size_t>(d), slot, p, report);
        ++added;
    }
    if (!report.empty())
        ui.ShowReport("Report: Uppers Switched Off", report);
    copyGlobalsFrom(slot);
    return added;
}

bool Combinator::removePreset(size_t p, ui::Ui& ui) {
    if (!ui.AskYesNo("Remove Preset", "Are You Sure ?"))
        return false;
    freePreset(p);
    return true;
}

bool Combinator::removeSound(size_t s, ui::Ui& ui) {
    if (!ui.AskYesNo("Remove Sound", "Are You Sure ?"))
        return false;
    freeSound(s);
    return true;
}

// Labels by the 1-based slot number; slot 0 gives "Source Bank 1".
void Combinator::copyGlobalsFrom(size_t slot) {
    m_globals = m_sources[slot].globals();
    m_globalsLabel = "Source Bank " + std::to_string(slot + 1);
}

void Combinator::initialiseGlobals() {
    m_globals = defaultGlobals();
    m_globalsLabel = kDefaultGlobalsLabel;
}

// ---------------------------------------------------------------------------------------------
// Size estimate

uint64_t Combinator::estimatedSize() const {
    // Sums the sample bytes and path text of each distinct (slot, multisample) used by a taken
    // destination sound. Adds empty path text for the remaining multisample numbers and a fixed
    // part. Zone numbers are still source numbers, so the origin slot is needed to tell them
    // apart.
    uint64_t sectors = 0;
    uint64_t text = 0;
    uint64_t used = 0;
    // One flag per slot and multisample. A multisample shared by several sounds of one slot counts
    // once, while the same number from two slots counts twice.
    std::vector<bool> counted(kSourceSlotCount * bank::kMultisampleCount, false);
    for (size_t d = 0; d < kSoundCount; ++d) {
        const Origin o = m_soundOrigins[d];
        if (!o.taken())
            continue;
        const blend& sound = m_sounds[d];
        for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
            const uint16_t m = sound.zone(z).multisample();
            // Multisample 0 means the zone uses none.
            if (m == 0 || m >= bank::kMultisampleCount)  // a bank has no multisample above 9999
                continue;
            const size_t key = size_t{o.slot} * bank::kMultisampleCount + m;
            if (counted[key])
                continue;
            counted[key] = true;
            sectors += m_sources[o.slot].sampleBytes(m);
            text += m_sources[o.slot].pathTextBytes(m);
            ++used;
        }
    }
    // More than 10,000 multisamples cannot be saved; the estimate then adds nothing for them.
    if (used < bank::kMultisampleCount)
        text += (bank::kMultisampleCount - used) * kEmptyMultisamplePathBytes;
    return sectors + text + kEstimateFixedBytes;
}

// Gives the size both in FormatByteSize's short form and as the grouped exact byte count.
std::string EstimatedSizeText(uint64_t bytes) {
    return "Estimated Bank Size is:  " + text::FormatByteSize(bytes) + "  /  " +
           text::FormatGrouped(bytes) + " bytes";
}

void Combinator::showEstimatedSize(ui::Ui& ui) const {
    ui.Info(kTitle, EstimatedSizeText(estimatedSize()));
}

}  // namespace kb::assistants
