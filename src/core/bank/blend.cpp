/*
 * Holds the caption and mode-name tables for sounds and the initialisers for a fresh zone and a
 * fresh sound, plus a bank-wide pass over zone transpositions. A sound is initialised by zeroing
 * its 512 bytes, writing the placeholder name, laying the default runs over the parameter area,
 * and then having each of the 20 zones write its own 12 bytes from offset 64.
 */
#include "bank/blend.h"

#include <cstring>
#include <vector>

#include "bank/bank.h"

namespace kb::bank {

// Indexed by SoundGroup bit number, so the order must follow the enum.
const std::array<std::string_view, kSoundGroupCount> kSoundGroupCaptions = {
    "Piano",   "Guitar", "Pad/Vox", "Organ", "Acordion", "Trubes", "Brass", "SoloStr",
    "OrchStr", "Plector", "Clarinet", "Sax", "Gaida",    "Kawal",  "Zurna", "Synth",
    "DX",      "Bass",   "Drums",   "Loop/Fx", "Stereo", "User"};

// Indexed by the stored oscillator mode; only values 0..28 have an entry.
const std::array<std::string_view, kOscillatorModeCount> kOscillatorModeNames = {
    "Normal POLY",          "Bass MODE",       "Mono RETRIGER",          "Mono LEGATO",
    "Mono+PRT CZ",          "Mono+PRT DX",     "Ac Bouzouki",            "BG Gadulka GRP",
    "Ethno Bouzouki",       "Mono+PRT KORG",   "Mono+PRT KS1",           "Mono+PRT KS2",
    "StradivariV",          "Velda GROUP",     "Strad Vio 2",            "KS TenorSax (U1,U2,U3)",
    "KS Alt Sax (U1,U2,U3)", "KS Clarinet (U1,U2,U3)", "KS Bouzouki",    "KS Turkish Oud",
    "KS Ethno Violin",      "--- Accordion Basses", "--- Accordion L-Hand", "KS Lyric Violine",
    "KS Lyric Cello",       "Poly Portamento", "KS Poly/Mono Gtr",       "KS Qanun Mode",
    "Poly&Mono/KS2"};

void blend_zone::initialise() {
    // Covers the whole zone: multisample word 0 ("No Multisample"), volume and velocity limit 127,
    // and transposition byte 64, which is +0 semitones.
    static constexpr uint8_t kDefaults[kZoneSize] = {0, 0, 127, 150, 127, 0, 0, 64, 0, 64, 0, 0};
    std::memcpy(bytes, kDefaults, sizeof kDefaults);
}

namespace {

// Sound defaults outside the name and the zones, as (offset, bytes) runs; all else is zero.
struct DefaultRun {
    size_t offset;
    std::vector<uint8_t> values;
};

// No run touches the name (0..15) or the zones (64..303); for example {306, {32, 0}} writes bytes
// 306 and 307.
const DefaultRun kSoundDefaults[] = {
    {21, {30}},
    {24, {10}},
    {26, {99}},
    {44, {100}},
    {46, {48, 79, 64, 48, 43, 57, 48, 58, 64, 48, 89, 64, 48, 103, 57}},
    {306, {32, 0}},
    {312, {128, 100, 40, 0, 2, 2, 2, 2, 0, 48, 100, 10, 100, 200, 1, 0, 0, 0, 30, 0}},
    {332, {0, 14, 1, 15, 0, 0, 100, 8}},
    {340, {100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0}},
    {362, {0, 0, 127, 0, 8, 100}},
    {368, {0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100}},
    {388, {0, 0, 0, 100, 0, 150}},
    {397, {5, 64}},
    {411, {15}},
    {430, {5, 64}},
    {444, {15}},
    {463, {20}},
    {468, {0, 0, 0, 0, 0, 128, 8, 0}},
};

}  // namespace

void blend::initialise() {
    std::memset(bytes, 0, sizeof bytes);
    // Padded with spaces, not zeros, so name() finds no zero byte and returns all 16 characters:
    // the marker followed by 11 blanks.
    bytes::putPaddedText(bytes + kNameOffset, kNameSize, kEmptyPathMarker, ' ');
    for (const DefaultRun& run : kSoundDefaults) {
        size_t at = run.offset;
        for (uint8_t v : run.values) bytes[at++] = v;
    }
    for (size_t z = 0; z < kZonesPerSound; ++z) zone(z).initialise();
}

void ResetOldZoneTransposeValues(Bank& bank) {
    for (size_t s = 0; s < kSoundCount; ++s) {
        blend& sound = bank.soundAt(s);
        for (size_t z = 0; z < kZonesPerSound; ++z) {
            // A stored 0 reads as -64 semitones; it becomes 64 (+0). Every other value is left as
            // it is.
            if (sound.zone(z).storedTranspose() == 0) sound.zone(z).setStoredTranspose(blend_zone::kTransposeZero);
        }
    }
}

}  // namespace kb::bank
