// Small companions of the checks: sample sizes of a multisample and of a sound, and the drum
// sample count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::maintenance {

// Bytes the multisample's samples take in a bank file: for each path in use whose file is a valid
// WAV file, its audio data rounded up to whole 512-byte sectors. Other files count 0.
uint64_t MultisampleSize(const bank::Bank& bank, size_t m);
// The sizes of the distinct multisamples (other than 0) that the sound's 20 zones refer to.
uint64_t SoundSize(const bank::Bank& bank, size_t s);

// "Size of MS%04u [%s] is 1.5 kB." and "Size of sound %04u [%s] is ...", as the menu shows them.
std::string MultisampleSizeText(const bank::Bank& bank, size_t m);
std::string SoundSizeText(const bank::Bank& bank, size_t s);
inline constexpr std::string_view kSizeTitle = "Bank Manager";
// The menu commands: the text above in a box titled kSizeTitle.
void ShowMultisampleSize(const bank::Bank& bank, size_t m, ui::Ui& ui);
void ShowSoundSize(const bank::Bank& bank, size_t s, ui::Ui& ui);

// Drum sample paths in use.
size_t CountUsedDrumSamples(const bank::Bank& bank);
// "Total Drum Samples Count: N" titled "Count Total DRUM Samples...".
void ShowDrumSampleCount(const bank::Bank& bank, ui::Ui& ui);

}  // namespace kb::maintenance
