// Bank combinator: a destination bank assembled from the presets, sounds and global settings of
// up to four source bank files, saved as a bank file whose samples come from the sources.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/split_file.h"
#include "ui/ui.h"

namespace kb::assistants {

inline constexpr size_t kSourceSlotCount = 4;
// Origin slot of a free destination position.
inline constexpr uint8_t kFreeOrigin = 255;

// Where a destination preset or sound came from.
struct Origin {
    uint8_t slot = kFreeOrigin;  // 0..3 for source slots 1..4; kFreeOrigin: the position is free
    uint32_t number = 0;         // preset or sound number in that source bank
    bool taken() const { return slot != kFreeOrigin; }
    bool operator==(const Origin&) const = default;
};

// What the combinator keeps of one source bank file: its global settings, presets and sounds,
// and per multisample the two sums the size estimate needs. Multisample records, paths and
// sample data stay in the file; saving the destination reads them from there. About 15.6 MB
// per loaded source, nothing when empty.
class SourceBank {
public:
    bool loaded() const { return !m_path.empty(); }
    // Full path of the loaded bank file; empty when not loaded.
    const std::string& path() const { return m_path; }

    // Records of the source; an empty slot answers with default records.
    const bank::global_parameter& globals() const;
    const bank::preset& presetAt(size_t p) const;
    const bank::blend& soundAt(size_t s) const;
    bool presetIsUsed(size_t p) const;
    bool soundIsUsed(size_t s) const;

    // Bytes of sample data of multisample m (sector counts of its 114 slots times 512).
    uint64_t sampleBytes(size_t m) const { return loaded() ? m_sampleBytes[m] : 0; }
    // Bytes its 114 path lines take (each path's length + 2).
    uint64_t pathTextBytes(size_t m) const;
    // The bank_file_info the file carried when it was loaded.
    const bank::bank_file_info& fileInfo() const { return m_fileInfo; }
    // File offset of the names sector (after the last sample).
    uint64_t namesSectorOffset() const { return m_namesSectorOffset; }

    // Keeps what the combinator needs of `bank`, which was read from `path`.
    void takeFrom(const bank::Bank& bank, std::string path);
    void clear();

private:
    std::string m_path;
    std::unique_ptr<uint8_t[]> m_records;  // global_parameter, presets, sounds as in the image
    std::vector<uint64_t> m_sampleBytes;
    std::vector<uint32_t> m_pathTextBytes;
    bank::bank_file_info m_fileInfo{};
    uint64_t m_namesSectorOffset = 0;
};

// The result of an adding run.
struct AddResult {
    size_t added = 0;         // records written
    size_t nextPosition = 0;  // destination position after the last one written
    bool stopped = false;     // Cancel, or the positions ran out
};

// The destination bank with its origin tables and the four source slots. No Qt: the window
// and kbank call these operations; questions and messages go through ui::Ui.
class Combinator {
public:
    static constexpr const char* kDefaultGlobalsLabel = "Default Initialized Standard Parameters";
    static constexpr const char* kNoLoadedBank = "No loaded bank";

    Combinator();
    Combinator(const Combinator&) = delete;
    Combinator& operator=(const Combinator&) = delete;

    const SourceBank& source(size_t slot) const { return m_sources[slot]; }
    // The slot (0..3) whose loaded file is `path` character for character, or -1.
    int slotWithPath(const std::string& path) const;

    const bank::preset& presetAt(size_t p) const { return m_presets[p]; }
    const bank::blend& soundAt(size_t s) const { return m_sounds[s]; }
    const bank::global_parameter& globals() const { return m_globals; }
    Origin presetOrigin(size_t p) const { return m_presetOrigins[p]; }
    Origin soundOrigin(size_t s) const { return m_soundOrigins[s]; }
    // "Default Initialized Standard Parameters" or "Source Bank 1" ... "Source Bank 4".
    const std::string& globalsLabel() const { return m_globalsLabel; }

    // Loads bank file `path` into slot 0..3. A path loaded in another slot is refused; the
    // slot's destination entries are freed before the file is read. Reports its own outcome
    // (the bank file reader's messages); true when the slot holds the file.
    bool loadSource(size_t slot, const std::string& path, ui::Ui& ui,
                    uint64_t volumeLimit = bank::VOLUME_LIMIT);
    // Fills a slot from a bank already in memory, as if read from `path` (no file is touched).
    void loadSourceFrom(size_t slot, const bank::Bank& bank, const std::string& path);
    // "Clear All...": asks, then empties the slot and frees its destination entries.
    bool clearSource(size_t slot, ui::Ui& ui);
    // Empties the slot and frees its destination entries, without asking.
    void unloadSource(size_t slot);

    // "Clear All Info In Destination Bank...": asks, then resets the destination.
    bool clearDestination(ui::Ui& ui);
    void resetDestination();

    // Adds source sounds first..last of `slot` from destination position `start` on. A taken
    // position asks Yes (overwrite) / No (next free position) / Cancel (stop).
    AddResult addSounds(size_t slot, size_t first, size_t last, size_t start, ui::Ui& ui);
    // Adds source presets first..last the same way; each upper that is on gets the destination
    // position of its sound: the position that already holds that sound of the same slot, or
    // the sound is added at the lowest free position. An upper whose sound finds no place is
    // switched off and listed in a report.
    AddResult addPresets(size_t slot, size_t first, size_t last, size_t start, ui::Ui& ui);
    // Every used sound and preset of the slot (at its own number when free, else the lowest free
    // position; presets remapped as above) and its global settings. Returns records added.
    size_t loadAllFrom(size_t slot, ui::Ui& ui);

    // "Remove Selected Preset..." / "Remove Selected Sound...": ask, then free the position.
    bool removePreset(size_t p, ui::Ui& ui);
    bool removeSound(size_t s, ui::Ui& ui);

    void copyGlobalsFrom(size_t slot);
    void initialiseGlobals();

    // The estimate of the destination's bank file size, in bytes.
    uint64_t estimatedSize() const;
    void showEstimatedSize(ui::Ui& ui) const;

    // Writes the destination as a bank file with volumes; the samples are copied from the
    // source bank files. Nothing at `path` changes unless the whole file is written.
    bool saveBankFile(const std::string& path, ui::Ui& ui,
                      uint64_t volumeLimit = bank::VOLUME_LIMIT) const;
    // Writes the destination as a bank script naming the sources' WAV paths.
    bool saveScript(const std::string& path, ui::Ui& ui) const;
    // The destination as a whole bank, multisamples gathered from the sources (as both saves
    // write it); false when a source could not be read (the user has been told).
    bool gather(bank::Bank& out, ui::Ui& ui) const;

private:
    void freeEntriesOf(size_t slot);
    void setSound(size_t d, size_t slot, size_t s);
    void setPreset(size_t d, size_t slot, size_t p, std::vector<std::string>& report);
    void freeSound(size_t d);
    void freePreset(size_t p);
    // Destination position of source sound s of `slot`, adding it at the lowest free position
    // (or `preferred` when free) when it is not there yet; -1 when no position is free.
    long placeSound(size_t slot, size_t s, long preferred);
    long lowestFreeSound();
    long lowestFreePreset();

    std::array<SourceBank, kSourceSlotCount> m_sources;
    std::vector<bank::preset> m_presets;
    std::vector<bank::blend> m_sounds;
    bank::global_parameter m_globals{};
    std::vector<Origin> m_presetOrigins;
    std::vector<Origin> m_soundOrigins;
    // Per slot: destination position of each source sound, -1 when it is not in the destination.
    std::array<std::vector<int16_t>, kSourceSlotCount> m_soundPosition;
    // Per slot: how many destination positions hold each source sound.
    std::array<std::vector<uint16_t>, kSourceSlotCount> m_soundCopies;
    std::string m_globalsLabel = kDefaultGlobalsLabel;
    size_t m_freeSoundHint = 0;  // no free sound position below it
    size_t m_freePresetHint = 0;
};

// The size estimate's message text for `bytes`.
std::string EstimatedSizeText(uint64_t bytes);

}  // namespace kb::assistants
