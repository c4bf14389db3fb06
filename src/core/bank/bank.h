// Bank: one whole sample bank in memory, laid out in file order, with its WAV path lists.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_file_info.h"
#include "bank/blend.h"
#include "bank/bytes.h"
#include "bank/drum.h"
#include "bank/global_parameter.h"
#include "bank/layout.h"
#include "bank/multisample.h"
#include "bank/preset.h"

namespace kb::bank {

// Regions 1-12 are one fixed allocation of kBankImageSize bytes in file order; regions 13 and 14
// are the path lists (1,140,000 multisample slot paths and 32,768 drum sample paths), each entry
// a full WAV path or kEmptyPathMarker. Nothing in a Bank grows or shrinks after construction.
class Bank {
public:
    // Allocates the image (all zero, so both reserved blocks start zero) and the path lists.
    // The records hold no defaults until ClearBank.
    Bank();
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    uint8_t* image() { return m_image.get(); }
    const uint8_t* image() const { return m_image.get(); }
    std::span<uint8_t> regionBytes(Region r) {
        const RegionSpan s = region(r);
        return {m_image.get() + s.offset, s.size};
    }
    std::span<const uint8_t> regionBytes(Region r) const {
        const RegionSpan s = region(r);
        return {m_image.get() + s.offset, s.size};
    }

    bank_file_info& fileInfo() { return at<bank_file_info>(Region::BankFileInfo, 0); }
    const bank_file_info& fileInfo() const { return at<bank_file_info>(Region::BankFileInfo, 0); }
    global_parameter& globals() { return at<global_parameter>(Region::GlobalParameter, 0); }
    const global_parameter& globals() const { return at<global_parameter>(Region::GlobalParameter, 0); }
    preset& presetAt(size_t i) { return at<preset>(Region::Presets, i); }
    const preset& presetAt(size_t i) const { return at<preset>(Region::Presets, i); }
    blend& soundAt(size_t i) { return at<blend>(Region::Sounds, i); }
    const blend& soundAt(size_t i) const { return at<blend>(Region::Sounds, i); }
    s3_multisample_in_bank_file_V1& multisampleAt(size_t m) {
        return at<s3_multisample_in_bank_file_V1>(Region::Multisamples, m);
    }
    const s3_multisample_in_bank_file_V1& multisampleAt(size_t m) const {
        return at<s3_multisample_in_bank_file_V1>(Region::Multisamples, m);
    }
    DrumSampleRecord& drumSampleAt(size_t d) { return at<DrumSampleRecord>(Region::DrumSamples, d); }
    const DrumSampleRecord& drumSampleAt(size_t d) const { return at<DrumSampleRecord>(Region::DrumSamples, d); }
    DrumMultisampleRecord& drumMultisampleAt(size_t i) {
        return at<DrumMultisampleRecord>(Region::DrumMultisamples, i);
    }
    const DrumMultisampleRecord& drumMultisampleAt(size_t i) const {
        return at<DrumMultisampleRecord>(Region::DrumMultisamples, i);
    }
    DrumInstrumentRecord& drumInstrumentAt(size_t i) {
        return at<DrumInstrumentRecord>(Region::DrumInstruments, i);
    }
    const DrumInstrumentRecord& drumInstrumentAt(size_t i) const {
        return at<DrumInstrumentRecord>(Region::DrumInstruments, i);
    }

    // Path line length table entries: path length + 2, kept in 8 bits (written by ValidateBank).
    uint8_t& multisamplePathLength(size_t m, size_t k) {
        return m_image[region(Region::MultisamplePathLengths).offset + m * kSlotsPerMultisample + k];
    }
    uint8_t& drumPathLength(size_t d) { return m_image[region(Region::DrumPathLengths).offset + d]; }

    // Path list of multisample m: 114 entries, slot order.
    std::span<std::string> multisamplePaths(size_t m) {
        return {m_multisamplePaths.data() + m * kSlotsPerMultisample, kSlotsPerMultisample};
    }
    std::span<const std::string> multisamplePaths(size_t m) const {
        return {m_multisamplePaths.data() + m * kSlotsPerMultisample, kSlotsPerMultisample};
    }
    std::string& multisamplePath(size_t m, size_t k) { return m_multisamplePaths[m * kSlotsPerMultisample + k]; }
    const std::string& multisamplePath(size_t m, size_t k) const {
        return m_multisamplePaths[m * kSlotsPerMultisample + k];
    }
    // All 1,140,000 slot paths, multisample after multisample.
    std::span<std::string> allMultisamplePaths() { return m_multisamplePaths; }
    std::span<const std::string> allMultisamplePaths() const { return m_multisamplePaths; }
    std::span<std::string> drumPaths() { return m_drumPaths; }
    std::span<const std::string> drumPaths() const { return m_drumPaths; }
    std::string& drumPath(size_t d) { return m_drumPaths[d]; }
    const std::string& drumPath(size_t d) const { return m_drumPaths[d]; }

    // Copies the image and the path lists of `other` into this bank.
    void copyFrom(const Bank& other);

private:
    template <typename Record>
    Record& at(Region r, size_t index) {
        return bytes::recordAt<Record>(m_image.get() + region(r).offset + index * sizeof(Record));
    }
    template <typename Record>
    const Record& at(Region r, size_t index) const {
        return bytes::recordAt<Record>(m_image.get() + region(r).offset + index * sizeof(Record));
    }

    struct FreeImage {
        void operator()(uint8_t* p) const;
    };
    // calloc'ed: pages that stay zero (most of ReservedBlockB) are never touched.
    std::unique_ptr<uint8_t[], FreeImage> m_image;
    std::vector<std::string> m_multisamplePaths;
    std::vector<std::string> m_drumPaths;
};

inline bool isEmptyPath(std::string_view path) { return path == kEmptyPathMarker; }

// Path entries that are not the marker, over all multisample slots and drum samples; at least
// 1, since long operations use it as their gauge denominator.
size_t CountUsedPaths(const Bank& bank);

// Resets regions 1-6 and 9-12 and both kinds of path lists to their defaults. ReservedBlockA,
// ReservedBlockB and bytes 113 and 283 of global_parameter keep what they hold.
void ClearBank(Bank& bank);

// Resets multisample record m and gives it 114 empty-path markers.
void ClearMultisample(Bank& bank, size_t m);

// In every multisample slot path that is not the marker, replaces every occurrence of
// `from` by `to` (case-sensitive). Drum sample paths are not touched. An empty `from`
// changes nothing. Returns the number of paths changed.
size_t ReplaceInMultisamplePaths(Bank& bank, std::string_view from, std::string_view to);

// NameToText family: the name field as text, up to the first zero byte.
std::string MultisampleNameToText(const Bank& bank, size_t m);
std::string SoundNameToText(const Bank& bank, size_t s);
std::string PresetNameToText(const Bank& bank, size_t p);  // first 24 of the 32 characters
std::string DrumSampleNameToText(const Bank& bank, size_t d);
std::string DrumMultisampleNameToText(const Bank& bank, size_t i);
std::string DrumInstrumentNameToText(const Bank& bank, size_t i);

bool IsDrumMultisampleUsed(const Bank& bank, size_t i);
bool IsDrumInstrumentUsed(const Bank& bank, size_t i);

}  // namespace kb::bank
