/*
 * Gives every Revazev 2 record layout its default bytes, widens V2 multisamples into the V3
 * layout, and allocates and resets the in-memory bank. ResetRevazev2Bank initialises one fresh
 * preset, sound and multisample once and copies each over every record of its kind, keeping four
 * bytes of each preset upper from the old contents. Defaults outside names are written as (offset,
 * bytes) runs over zeroed records.
 */
#include "bank/revazev2_bank.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace kb::bank {

namespace {

// Defaults outside the name, as (offset, bytes) runs over a zeroed record.
struct DefaultRun {
    size_t offset;
    std::initializer_list<uint8_t> values;
};

// Writes each run's values one after another from its offset; e.g. {7, {127, 1, 1}} sets bytes 7,
// 8 and 9. Callers keep every run inside the record.
void applyRuns(uint8_t* record, std::initializer_list<DefaultRun> runs) {
    for (const DefaultRun& run : runs) {
        size_t at = run.offset;
        for (uint8_t v : run.values) record[at++] = v;
    }
}

// The blank-padded empty marker that every fresh name holds.
void putEmptyName(uint8_t* field, size_t size) {
    bytes::putPaddedText(field, size, kEmptyPathMarker, ' ');
}

}  // namespace

void s2_sample_V3::initialise() {
    // Zeroed first, then the parameter word goes to offset 6.
    std::memset(bytes, 0, sizeof bytes);
    setParameters(kDefaultParameters);
}

void s2_multisample_V3::initialise() {
    putEmptyName(bytes + kNameOffset, kNameSize);
    // As the current multisample: a comment of blanks whose last byte is zero, so that a
    // fresh record converts into a fresh current record.
    std::memset(bytes + kCommentOffset, ' ', kCommentSize - 1);
    bytes[kCommentOffset + kCommentSize - 1] = 0;
    // The 128 slots cover bytes 256-1535, after the name (0-15) and comment (16-255).
    for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) sample(key).initialise();
}

void s2_multisample_V3::widenFrom(const s2_multisample_V2& old) {
    // The first 256 bytes, name and comment, have the same layout in both versions, so they are
    // copied as they are.
    std::memcpy(bytes, old.bytes, kSamplesOffset);
    // V2 slots are 6 bytes apart and V3 slots 10, so each slot is moved field by field: key 1
    // reads V2 bytes 262-267 and writes V3 bytes 266-275.
    for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) {
        s2_sample_V3& s = sample(key);
        s.setLocationWord(old.sample(key).locationWord());
        s.setLengthSectors(old.sample(key).lengthSectors());
        s.setParameters(s2_sample_V3::kDefaultParameters);
        s.setExtraWord(0);
    }
}

void s2_upper_parameters::initialise() {
    // Two zeroings around bytes 36-39, so those four bytes keep what they held.
    std::memset(bytes, 0, 36);
    std::memset(bytes + 40, 0, kS2UpperSize - 40);
    // Runs over the zeroed bytes: the second writes bytes 7-15 and the third bytes 64-79.
    applyRuns(bytes, {
                         {3, {48}},
                         {7, {127, 1, 1, 1, 0, 100, 64, 24, 24}},
                         {64, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0}},
                     });
}

void s2_preset::initialise() {
    putEmptyName(bytes + kNameOffset, kNameSize);
    // Everything after the 24-byte name is zeroed, including both uppers' bytes 36-39, before the
    // uppers get their own defaults.
    std::memset(bytes + kNameSize, 0, kS2PresetSize - kNameSize);
    upper(0).initialise();
    upper(1).initialise();
    // Bytes 443-445 lie past the help-synth block, which ends at 440.
    bytes[443] = 8;
    bytes[444] = 100;
    bytes[445] = 25;
    bytes[kScalaOffset] = 12;
    // Byte 528 of the scala block is set to 12, and its 12 detune values at 530-541 to 16 (none).
    std::memset(bytes + kScalaOffset + 2, 16, 12);
}

void s2_global_parameter::initialise() {
    std::memset(bytes, 0, sizeof bytes);
    // The set-list columns stay zero; each of the 160 entries at 1024 + 2*i becomes 10000 (none).
    for (size_t i = 0; i < kSetListEntryCount; ++i) setSetListEntry(i, kSetListNone);
}

void s2_blend::initialise() {
    std::memset(bytes, 0, sizeof bytes);
    putEmptyName(bytes + kNameOffset, kNameSize);
    static constexpr uint8_t kZone[kS2ZoneSize] = {0x00, 0x00, 0x7F, 0x96, 0x7F, 0x00, 0x00, 0x40};
    // 20 zones of 8 bytes fill bytes 56-215; the runs below all start at 222 or later.
    for (size_t z = 0; z < kS2ZoneCount; ++z) {
        std::memcpy(bytes + kZonesOffset + z * kS2ZoneSize, kZone, sizeof kZone);
    }
    applyRuns(
        bytes,
        {
            {24, {30}},
            {28, {10}},
            {30, {99}},
            {222, {32}},
            {228, {128, 100, 40}},
            {232, {2, 2, 2, 2, 0, 48}},
            {240, {100, 10, 100, 200, 1, 0, 30, 0, 14, 1, 15}},
            {251, {0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100}},
            {272, {8, 0, 0, 0, 0, 127, 0, 8}},
            {280, {100, 0,   100, 0,   100, 0,   100, 0,   100, 0,   100,
                   0,   100, 0,   100, 0,   100, 0,   100, 0,   100, 0}},
            {304, {5, 64}},
            {325, {15}},
            {348, {100}},
            {353, {250}},
            {360, {5, 64}},
            {381, {15}},
            {400, {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x08, 0x00}},
            {449, {100, 0, 0, 1, 48, 79, 64, 0, 0, 0}},
            {459, {48, 43, 57, 48, 58, 64, 48, 89, 64, 48, 103, 57}},
            {471, {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
            {496, {30, 30, 30, 100, 100, 100}},
        });
}

void Revazev2Bank::FreeImage::operator()(uint8_t* p) const {
    // Released with std::free because the image comes from calloc.
    std::free(p);
}

Revazev2Bank::Revazev2Bank()
    : m_image(static_cast<uint8_t*>(std::calloc(kImageSize, 1))), m_paths(kS2SlotCount) {
    // A failed calloc is turned into std::bad_alloc, so a constructed bank always has its image.
    if (!m_image)
        throw std::bad_alloc();
}

void ResetRevazev2Bank(Revazev2Bank& bank) {
    std::memset(bank.fileInfo().bytes, 0, kBankFileInfoSize);

    s2_preset freshPreset;
    // The local starts uninitialised; zeroing it first makes every byte of the copied record
    // defined, whatever initialise leaves untouched.
    std::memset(freshPreset.bytes, 0, sizeof freshPreset.bytes);
    freshPreset.initialise();
    s2_blend freshSound;
    freshSound.initialise();
    // Both sets are reset, set B included.
    for (size_t set = 0; set < 2; ++set) {
        bank.globals(set).initialise();
        for (size_t p = 0; p < kS2PresetCount; ++p) {
            // Bytes 36-39 of each upper are not part of the defaults: they keep what they hold.
            s2_preset& target = bank.presetAt(set, p);
            for (size_t u = 0; u < 2; ++u) {
                // The kept runs are preset bytes 60-63 and 236-239: the target's bytes are copied
                // into the template, then the whole template over the target. Each preset
                // overwrites the previous one's kept bytes in the template, so nothing carries
                // over between presets.
                const size_t keep = s2_preset::kUpperOffsets[u] + 36;
                std::memcpy(freshPreset.bytes + keep, target.bytes + keep, 4);
            }
            std::memcpy(target.bytes, freshPreset.bytes, kS2PresetSize);
        }
        for (size_t s = 0; s < kS2SoundCount; ++s) {
            std::memcpy(bank.soundAt(set, s).bytes, freshSound.bytes, kS2SoundSize);
        }
    }

    s2_multisample_V3 freshMultisample;
    freshMultisample.initialise();
    for (size_t m = 0; m < kS2MultisampleCount; ++m) {
        // All 10000 multisamples get the V3 defaults, the layout the bank always holds.
        std::memcpy(bank.multisampleAt(m).bytes, freshMultisample.bytes, kS2MultisampleV3Size);
    }
    // Zeroes one length byte for each of the 1,280,000 slots.
    std::memset(bank.pathLengthBytes().data(), 0, Revazev2Bank::kPathLengthsSize);
    for (std::string& path : bank.allPaths()) path.assign(kEmptyPathMarker);
}

}  // namespace kb::bank
