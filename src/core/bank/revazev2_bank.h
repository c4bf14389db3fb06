// The previous instrument generation's bank ("Revazev 2"): its record layouts and the in-memory
// bank that its reader fills and the import converts. Nothing is ever written in this format.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bank/bank_file_info.h"
#include "bank/bytes.h"
#include "bank/layout.h"

namespace kb::bank {

inline constexpr size_t kS2PresetCount = 10000;
inline constexpr size_t kS2SoundCount = 10000;
inline constexpr size_t kS2MultisampleCount = 10000;
// Sample slots of a Revazev 2 multisample: one per MIDI key 0..127.
inline constexpr size_t kS2SlotsPerMultisample = 128;
inline constexpr size_t kS2SlotCount = kS2MultisampleCount * kS2SlotsPerMultisample;

inline constexpr size_t kS2GlobalSize = 2048;
inline constexpr size_t kS2PresetSize = 1024;
inline constexpr size_t kS2UpperSize = 176;
inline constexpr size_t kS2HelpSynthSize = 64;
inline constexpr size_t kS2TercaSize = 16;
inline constexpr size_t kS2ScalaSize = 14;
inline constexpr size_t kS2SoundSize = 512;
inline constexpr size_t kS2ZoneSize = 8;
inline constexpr size_t kS2ZoneCount = 20;
inline constexpr size_t kS2SampleV2Size = 6;
inline constexpr size_t kS2SampleV3Size = 10;
inline constexpr size_t kS2MultisampleV2Size = 1024;
inline constexpr size_t kS2MultisampleV3Size = 1536;

// Sample slot of versions 1 and 2: location word (bits 0-29 first sector counted from the
// start of the whole bank, bit 30 a flag, bit 31 stereo) and a 16-bit sector count.
struct s2_sample_V2 {
    static constexpr size_t kLocationOffset = 0;
    static constexpr size_t kLengthOffset = 4;

    uint8_t bytes[kS2SampleV2Size];

    uint32_t locationWord() const { return bytes::loadU32(bytes + kLocationOffset); }
    uint16_t lengthSectors() const { return bytes::loadU16(bytes + kLengthOffset); }
};
static_assert(sizeof(s2_sample_V2) == kS2SampleV2Size);

// Sample slot of versions 3 and 4: as V2, then the parameter word of the current sample slot
// (bits 0-3, 4-8, 9-15) and a 16-bit word that the current format has no place for.
struct s2_sample_V3 {
    static constexpr size_t kLocationOffset = 0;
    static constexpr size_t kLengthOffset = 4;
    static constexpr size_t kParametersOffset = 6;
    static constexpr size_t kExtraOffset = 8;
    static constexpr uint16_t kDefaultParameters = 0x8100;  // 0, 16, 64: the bytes 00 81

    uint8_t bytes[kS2SampleV3Size];

    uint32_t locationWord() const { return bytes::loadU32(bytes + kLocationOffset); }
    void setLocationWord(uint32_t w) { bytes::storeU32(bytes + kLocationOffset, w); }
    uint16_t lengthSectors() const { return bytes::loadU16(bytes + kLengthOffset); }
    void setLengthSectors(uint16_t n) { bytes::storeU16(bytes + kLengthOffset, n); }
    uint16_t parameters() const { return bytes::loadU16(bytes + kParametersOffset); }
    void setParameters(uint16_t w) { bytes::storeU16(bytes + kParametersOffset, w); }
    uint16_t extraWord() const { return bytes::loadU16(bytes + kExtraOffset); }
    void setExtraWord(uint16_t w) { bytes::storeU16(bytes + kExtraOffset, w); }

    void initialise();
};
static_assert(sizeof(s2_sample_V3) == kS2SampleV3Size);

// Name (16), comment (240), then 128 samples.
struct s2_multisample_V2 {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 16;
    static constexpr size_t kCommentOffset = 16;
    static constexpr size_t kCommentSize = 240;
    static constexpr size_t kSamplesOffset = 256;

    uint8_t bytes[kS2MultisampleV2Size];

    const s2_sample_V2& sample(size_t key) const {
        return bytes::recordAt<s2_sample_V2>(bytes + kSamplesOffset + key * kS2SampleV2Size);
    }
};
static_assert(sizeof(s2_multisample_V2) == kS2MultisampleV2Size);
static_assert(s2_multisample_V2::kSamplesOffset + kS2SlotsPerMultisample * kS2SampleV2Size ==
              kS2MultisampleV2Size);

struct s2_multisample_V3 {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 16;
    static constexpr size_t kCommentOffset = 16;
    static constexpr size_t kCommentSize = 240;
    static constexpr size_t kSamplesOffset = 256;

    uint8_t bytes[kS2MultisampleV3Size];

    s2_sample_V3& sample(size_t key) {
        return bytes::recordAt<s2_sample_V3>(bytes + kSamplesOffset + key * kS2SampleV3Size);
    }
    const s2_sample_V3& sample(size_t key) const {
        return bytes::recordAt<s2_sample_V3>(bytes + kSamplesOffset + key * kS2SampleV3Size);
    }

    void initialise();
    // Name and comment copied; each sample keeps its location word and sector count and gets
    // the default parameter word and a zero word at 8.
    void widenFrom(const s2_multisample_V2& old);
};
static_assert(sizeof(s2_multisample_V3) == kS2MultisampleV3Size);
static_assert(s2_multisample_V3::kSamplesOffset + kS2SlotsPerMultisample * kS2SampleV3Size ==
              kS2MultisampleV3Size);

// One layer of a Revazev 2 preset. Bytes 36-39 are left alone by the initialiser.
struct s2_upper_parameters {
    uint8_t bytes[kS2UpperSize];
    void initialise();
};
static_assert(sizeof(s2_upper_parameters) == kS2UpperSize);

// 16 bytes of bit fields, then 6 entries of 8 bytes; not converted.
struct s2_help_synth_parameters {
    uint8_t bytes[kS2HelpSynthSize];
};
static_assert(sizeof(s2_help_synth_parameters) == kS2HelpSynthSize);

// 4 bytes of bit fields, then 12 bytes.
struct s2_preset_terca_parameters {
    uint8_t bytes[kS2TercaSize];
};
static_assert(sizeof(s2_preset_terca_parameters) == kS2TercaSize);

// 1 byte of bit fields, 1 byte, then 12 detune values (16 = none).
struct s2_preset_scala_parameters {
    uint8_t bytes[kS2ScalaSize];
};
static_assert(sizeof(s2_preset_scala_parameters) == kS2ScalaSize);

struct s2_preset {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 24;
    static constexpr size_t kUpperOffsets[2] = {24, 200};
    static constexpr size_t kHelpSynthOffset = 376;
    static constexpr size_t kTercaOffset = 512;
    static constexpr size_t kScalaOffset = 528;

    uint8_t bytes[kS2PresetSize];

    s2_upper_parameters& upper(size_t n) {
        return bytes::recordAt<s2_upper_parameters>(bytes + kUpperOffsets[n]);
    }
    const s2_upper_parameters& upper(size_t n) const {
        return bytes::recordAt<s2_upper_parameters>(bytes + kUpperOffsets[n]);
    }

    void initialise();
};
static_assert(sizeof(s2_preset) == kS2PresetSize);
static_assert(s2_preset::kUpperOffsets[1] + kS2UpperSize == s2_preset::kHelpSynthOffset);
static_assert(s2_preset::kHelpSynthOffset + kS2HelpSynthSize == 440);
static_assert(s2_preset::kTercaOffset + kS2TercaSize == s2_preset::kScalaOffset);

// Global settings (not converted) and the set list: three 160-byte columns and 160 preset
// numbers (kS2SetListNone = none).
struct s2_global_parameter {
    static constexpr size_t kSetListColumnOffsets[3] = {512, 672, 832};
    static constexpr size_t kSetListColumnSize = 160;
    static constexpr size_t kSetListEntriesOffset = 1024;
    static constexpr size_t kSetListEntryCount = 160;
    static constexpr uint16_t kSetListNone = 10000;

    uint8_t bytes[kS2GlobalSize];

    uint16_t setListEntry(size_t i) const {
        return bytes::loadU16(bytes + kSetListEntriesOffset + 2 * i);
    }
    void setSetListEntry(size_t i, uint16_t preset) {
        bytes::storeU16(bytes + kSetListEntriesOffset + 2 * i, preset);
    }

    void initialise();
};
static_assert(sizeof(s2_global_parameter) == kS2GlobalSize);

// A Revazev 2 sound: name, 20 zones of 8 bytes at 56, and sound parameters.
struct s2_blend {
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 16;
    static constexpr size_t kZonesOffset = 56;

    uint8_t bytes[kS2SoundSize];

    void initialise();
};
static_assert(sizeof(s2_blend) == kS2SoundSize);

// One set of the bank: the global record, 10000 presets and 10000 sounds, as the file
// stores them one after the other.
inline constexpr size_t kS2SetSize =
    kS2GlobalSize + kS2PresetCount * kS2PresetSize + kS2SoundCount * kS2SoundSize;  // 15,362,048

// The in-memory Revazev 2 bank: one allocation holding, in file order, bank_file_info, set A,
// set B, the 10000 multisamples (always in the V3 layout) and the path length table, plus the
// 10000 path lists of 128 entries. Sets are 0 (A) and 1 (B); set B is filled from version 2 on.
class Revazev2Bank {
public:
    static constexpr size_t kInfoOffset = 0;
    static constexpr size_t kSetOffsets[2] = {kBankFileInfoSize, kBankFileInfoSize + kS2SetSize};
    static constexpr size_t kMultisamplesOffset = kBankFileInfoSize + 2 * kS2SetSize;
    static constexpr size_t kMultisamplesSize = kS2MultisampleCount * kS2MultisampleV3Size;
    static constexpr size_t kPathLengthsOffset = kMultisamplesOffset + kMultisamplesSize;
    static constexpr size_t kPathLengthsSize = kS2SlotCount;
    static constexpr size_t kImageSize = kPathLengthsOffset + kPathLengthsSize;

    // Allocates the image (all zero) and the path lists (empty strings): no defaults until
    // ResetRevazev2Bank.
    Revazev2Bank();
    Revazev2Bank(const Revazev2Bank&) = delete;
    Revazev2Bank& operator=(const Revazev2Bank&) = delete;

    uint8_t* image() { return m_image.get(); }
    const uint8_t* image() const { return m_image.get(); }

    bank_file_info& fileInfo() { return bytes::recordAt<bank_file_info>(m_image.get()); }
    const bank_file_info& fileInfo() const {
        return bytes::recordAt<bank_file_info>(m_image.get());
    }

    // The bytes of set `set` (0 or 1) in file order.
    std::span<uint8_t> setBytes(size_t set) {
        return {m_image.get() + kSetOffsets[set], kS2SetSize};
    }
    std::span<const uint8_t> setBytes(size_t set) const {
        return {m_image.get() + kSetOffsets[set], kS2SetSize};
    }
    s2_global_parameter& globals(size_t set) { return at<s2_global_parameter>(kSetOffsets[set]); }
    const s2_global_parameter& globals(size_t set) const {
        return at<s2_global_parameter>(kSetOffsets[set]);
    }
    s2_preset& presetAt(size_t set, size_t p) {
        return at<s2_preset>(kSetOffsets[set] + kS2GlobalSize + p * kS2PresetSize);
    }
    const s2_preset& presetAt(size_t set, size_t p) const {
        return at<s2_preset>(kSetOffsets[set] + kS2GlobalSize + p * kS2PresetSize);
    }
    s2_blend& soundAt(size_t set, size_t s) { return at<s2_blend>(soundOffset(set, s)); }
    const s2_blend& soundAt(size_t set, size_t s) const {
        return at<s2_blend>(soundOffset(set, s));
    }

    std::span<uint8_t> multisampleBytes() {
        return {m_image.get() + kMultisamplesOffset, kMultisamplesSize};
    }
    s2_multisample_V3& multisampleAt(size_t m) {
        return at<s2_multisample_V3>(kMultisamplesOffset + m * kS2MultisampleV3Size);
    }
    const s2_multisample_V3& multisampleAt(size_t m) const {
        return at<s2_multisample_V3>(kMultisamplesOffset + m * kS2MultisampleV3Size);
    }

    // Length of the path line of slot `key` of multisample m, as the file records it.
    std::span<uint8_t> pathLengthBytes() {
        return {m_image.get() + kPathLengthsOffset, kPathLengthsSize};
    }
    uint8_t& pathLength(size_t m, size_t key) {
        return m_image[kPathLengthsOffset + m * kS2SlotsPerMultisample + key];
    }
    uint8_t pathLength(size_t m, size_t key) const {
        return m_image[kPathLengthsOffset + m * kS2SlotsPerMultisample + key];
    }

    // Source WAV path of slot `key` (0..127) of multisample m, or kEmptyPathMarker.
    std::string& path(size_t m, size_t key) { return m_paths[m * kS2SlotsPerMultisample + key]; }
    const std::string& path(size_t m, size_t key) const {
        return m_paths[m * kS2SlotsPerMultisample + key];
    }
    std::span<std::string> paths(size_t m) {
        return {m_paths.data() + m * kS2SlotsPerMultisample, kS2SlotsPerMultisample};
    }
    std::span<const std::string> paths(size_t m) const {
        return {m_paths.data() + m * kS2SlotsPerMultisample, kS2SlotsPerMultisample};
    }
    std::span<std::string> allPaths() { return m_paths; }
    std::span<const std::string> allPaths() const { return m_paths; }

private:
    static constexpr size_t soundOffset(size_t set, size_t s) {
        return kSetOffsets[set] + kS2GlobalSize + kS2PresetCount * kS2PresetSize + s * kS2SoundSize;
    }
    template <typename Record>
    Record& at(size_t offset) {
        return bytes::recordAt<Record>(m_image.get() + offset);
    }
    template <typename Record>
    const Record& at(size_t offset) const {
        return bytes::recordAt<Record>(m_image.get() + offset);
    }

    struct FreeImage {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], FreeImage> m_image;
    std::vector<std::string> m_paths;
};

// Every region to its defaults: bank_file_info zero; both sets' global records (set-list
// columns 0, entries none), presets and sounds initialised; every multisample initialised;
// the path length table zero; every path list 128 empty-path markers.
void ResetRevazev2Bank(Revazev2Bank& bank);

}  // namespace kb::bank
