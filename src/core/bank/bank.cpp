/*
 * Allocates and copies a Bank's fixed image and path lists, and provides the bank-wide operations
 * that reset records to defaults, rewrite or count path entries, and read record names and used
 * flags. The image is one zeroed calloc block released through FreeImage with free, so the
 * allocator and the deleter must stay paired. ClearBank and ClearMultisample rebuild records with
 * each record type's initialise and set path entries to kEmptyPathMarker, which the remaining
 * functions skip through isEmptyPath.
 */
#include "bank/bank.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "text/replace.h"

namespace kb::bank {

// std::free pairs with the calloc in allocateZeroedImage; delete[] is not valid for this memory.
void Bank::FreeImage::operator()(uint8_t* p) const { std::free(p); }

namespace {

uint8_t* allocateZeroedImage() {
    void* p = std::calloc(kBankImageSize, 1);
    // calloc reports failure with null; throwing makes construction fail instead of leaving a null
    // image.
    if (!p) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

}  // namespace

// The path entries start as default-constructed strings; only ClearBank or ClearMultisample set
// them to the marker.
Bank::Bank()
    : m_image(allocateZeroedImage()),
      m_multisamplePaths(kMultisampleSlotCount),
      m_drumPaths(kDrumSampleCount) {}

void Bank::copyFrom(const Bank& other) {
    // Self-copy guard: memcpy with identical source and destination is undefined behaviour.
    if (&other == this) return;
    std::memcpy(m_image.get(), other.m_image.get(), kBankImageSize);
    m_multisamplePaths = other.m_multisamplePaths;
    m_drumPaths = other.m_drumPaths;
}

namespace {

// Initialises `count` records by copying one defaulted record: the defaults are the same
// for every index, and a copy is far cheaper than running the initialiser each time.
template <typename Record>
void fillWithDefaults(std::span<uint8_t> region, size_t count) {
    Record fresh;
    fresh.initialise();
    // Each region must hold at least count * sizeof(Record) bytes, or the copies run past it.
    for (size_t i = 0; i < count; ++i) std::memcpy(region.data() + i * sizeof(Record), fresh.bytes, sizeof(Record));
}

}  // namespace

void ClearBank(Bank& bank) {
    std::ranges::fill(bank.regionBytes(Region::BankFileInfo), 0);
    bank.globals().initialise();
    fillWithDefaults<preset>(bank.regionBytes(Region::Presets), kPresetCount);
    fillWithDefaults<blend>(bank.regionBytes(Region::Sounds), kSoundCount);
    fillWithDefaults<s3_multisample_in_bank_file_V1>(bank.regionBytes(Region::Multisamples), kMultisampleCount);
    // The length table is zeroed, not computed from the marker paths set below.
    std::ranges::fill(bank.regionBytes(Region::MultisamplePathLengths), 0);
    fillWithDefaults<DrumSampleRecord>(bank.regionBytes(Region::DrumSamples), kDrumSampleCount);
    fillWithDefaults<DrumMultisampleRecord>(bank.regionBytes(Region::DrumMultisamples), kDrumMultisampleCount);
    fillWithDefaults<DrumInstrumentRecord>(bank.regionBytes(Region::DrumInstruments), kDrumInstrumentCount);
    std::ranges::fill(bank.regionBytes(Region::DrumPathLengths), 0);
    for (std::string& p : bank.allMultisamplePaths()) p.assign(kEmptyPathMarker);
    for (std::string& p : bank.drumPaths()) p.assign(kEmptyPathMarker);
}

void ClearMultisample(Bank& bank, size_t m) {
    bank.multisampleAt(m).initialise();
    // Only this multisample's slot paths are reset; its entries in the path length table keep
    // their values.
    for (std::string& p : bank.multisamplePaths(m)) p.assign(kEmptyPathMarker);
}

size_t ReplaceInMultisamplePaths(Bank& bank, std::string_view from, std::string_view to) {
    size_t changed = 0;
    for (std::string& path : bank.allMultisamplePaths()) {
        // Marker entries are skipped so the marker itself is never rewritten; a path counts once
        // however many occurrences ReplaceAll changes in it.
        if (!isEmptyPath(path) && text::ReplaceAll(path, from, to)) ++changed;
    }
    return changed;
}

size_t CountUsedPaths(const Bank& bank) {
    size_t used = 0;
    for (const std::string& p : bank.allMultisamplePaths()) used += isEmptyPath(p) ? 0 : 1;
    for (const std::string& p : bank.drumPaths()) used += isEmptyPath(p) ? 0 : 1;
    // Returns 1 when nothing is used, so a division by it never divides by zero; with 3 used paths
    // it returns 3.
    return used == 0 ? 1 : used;
}

std::string MultisampleNameToText(const Bank& bank, size_t m) { return bank.multisampleAt(m).name(); }
std::string SoundNameToText(const Bank& bank, size_t s) { return bank.soundAt(s).name(); }
std::string PresetNameToText(const Bank& bank, size_t p) { return bank.presetAt(p).shortName(); }
std::string DrumSampleNameToText(const Bank& bank, size_t d) { return bank.drumSampleAt(d).name(); }
std::string DrumMultisampleNameToText(const Bank& bank, size_t i) { return bank.drumMultisampleAt(i).name(); }
std::string DrumInstrumentNameToText(const Bank& bank, size_t i) { return bank.drumInstrumentAt(i).name(); }

bool IsDrumMultisampleUsed(const Bank& bank, size_t i) { return bank.drumMultisampleAt(i).isUsed(); }
bool IsDrumInstrumentUsed(const Bank& bank, size_t i) { return bank.drumInstrumentAt(i).isUsed(); }

}  // namespace kb::bank
