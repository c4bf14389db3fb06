/*
 * Works out how much sample data a multisample or a sound takes, as WAV audio sizes rounded up to
 * sectors, and turns those numbers into message-box texts. MultisampleSize probes the file of each
 * slot path in use and adds up the rounded sizes. SoundSize calls it once for each distinct
 * multisample its zones name. The Text functions format these sizes with the record's name, and
 * the Show functions put that text in an info box. The drum count tallies the drum paths that are
 * not empty.
 */
#include "maintenance/sizes.h"

#include <bitset>

#include "files/wav.h"
#include "text/format.h"
#include "text/printf.h"

namespace kb::maintenance {

uint64_t MultisampleSize(const bank::Bank& bank, size_t m) {
    uint64_t bytes = 0;
    for (const std::string& path : bank.multisamplePaths(m)) {
        // Unused slots are skipped before any file is probed. Each call probes the files again, so
        // the result reflects the disk as it is now.
        if (bank::isEmptyPath(path))
            continue;
        const bank::SampleFileInfo info = bank::ProbeSampleFile(path);
        if (info.status != bank::SampleFileStatus::Ok)
            continue;
        // For example, with 512-byte sectors, 1000 bytes of audio give (1000 + 511) / 512 = 2
        // sectors, which is 1024 bytes; 0 bytes give 0 sectors.
        const uint64_t sectors =
            (uint64_t{info.dataSizeBytes} + bank::kSectorSize - 1) / bank::kSectorSize;
        bytes += sectors * bank::kSectorSize;
    }
    return bytes;
}

uint64_t SoundSize(const bank::Bank& bank, size_t s) {
    // Marks the multisamples already added, so one that is named by several zones is counted once.
    std::bitset<bank::kMultisampleCount> counted;
    uint64_t bytes = 0;
    const bank::blend& sound = bank.soundAt(s);
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        const uint16_t m = sound.zone(z).multisample();
        // The range check comes before counted[m], so a zone number past the table is skipped
        // rather than used as an index.
        if (m == 0 || m >= bank::kMultisampleCount || counted[m])
            continue;
        counted[m] = true;
        bytes += MultisampleSize(bank, m);
    }
    return bytes;
}

std::string MultisampleSizeText(const bank::Bank& bank, size_t m) {
    return text::Printf("Size of MS%04zu [", m) + bank::MultisampleNameToText(bank, m) + "] is " +
           text::FormatByteSize(MultisampleSize(bank, m)) + ".";
}

std::string SoundSizeText(const bank::Bank& bank, size_t s) {
    return text::Printf("Size of sound %04zu [", s) + bank::SoundNameToText(bank, s) + "] is " +
           text::FormatByteSize(SoundSize(bank, s)) + ".";
}

void ShowMultisampleSize(const bank::Bank& bank, size_t m, ui::Ui& ui) {
    ui.Info(kSizeTitle, MultisampleSizeText(bank, m));
}

void ShowSoundSize(const bank::Bank& bank, size_t s, ui::Ui& ui) {
    ui.Info(kSizeTitle, SoundSizeText(bank, s));
}

size_t CountUsedDrumSamples(const bank::Bank& bank) {
    size_t n = 0;
    // Only paths in use are counted; isEmptyPath decides which ones are empty.
    for (const std::string& path : bank.drumPaths()) n += bank::isEmptyPath(path) ? 0 : 1;
    return n;
}

void ShowDrumSampleCount(const bank::Bank& bank, ui::Ui& ui) {
    ui.Info("Count Total DRUM Samples...",
            "Total Drum Samples Count: " + std::to_string(CountUsedDrumSamples(bank)));
}

}  // namespace kb::maintenance
