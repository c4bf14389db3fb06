/*
 * Counts what a bank holds by comparing its records with freshly initialised ones, and classifies
 * a file on disk by its first sector and the sector at kScriptFixedSize. CountBankContents treats
 * a preset or sound as used when any byte differs from the defaults, and a multisample as used
 * when it has a non-marker path or its compared parts differ. DetectBankFileKind opens the file
 * read-only, reads both sectors, closes it and only then decides.
 */
#include "bank/bank_summary.h"

#include <cstdio>
#include <cstring>

#include "files/file_sectors.h"

namespace kb::bank {

BankCounts CountBankContents(const Bank& bank) {
    BankCounts c;
    preset freshPreset;
    freshPreset.initialise();
    for (size_t p = 0; p < kPresetCount; ++p) {
        // The comparison's bool adds 1 for each record that differs from the defaults.
        c.usedPresets += std::memcmp(bank.presetAt(p).bytes, freshPreset.bytes, kPresetSize) != 0;
    }
    blend freshSound;
    freshSound.initialise();
    for (size_t s = 0; s < kSoundCount; ++s) {
        c.usedSounds += std::memcmp(bank.soundAt(s).bytes, freshSound.bytes, kBlendSize) != 0;
    }
    s3_multisample_in_bank_file_V1 freshMultisample;
    freshMultisample.initialise();
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        size_t filled = 0;
        for (const std::string& path : bank.multisamplePaths(m)) filled += !isEmptyPath(path);
        c.filledMultisampleSlots += filled;
        // Sample locations are rewritten by every validation, so only name, comment and
        // slot parameters count as edits of the record itself.
        const uint8_t* a = bank.multisampleAt(m).bytes;
        // Compares the record's leading part, everything before the first slot.
        bool edited = std::memcmp(a, freshMultisample.bytes, s3_multisample_in_bank_file_V1::kSlotsOffset) != 0;
        // Stops at the first differing slot, since one is enough to mark the record edited.
        for (size_t k = 0; k < kSlotsPerMultisample && !edited; ++k) {
            const uint8_t* slot = a + s3_multisample_in_bank_file_V1::kSlotsOffset + k * kSampleSlotSize;
            const uint8_t* fresh =
                freshMultisample.bytes + s3_multisample_in_bank_file_V1::kSlotsOffset + k * kSampleSlotSize;
            // Each slot is compared from kParametersOffset to its end; the bytes before that
            // offset are ignored.
            edited = std::memcmp(slot + s3_sample_in_bank_file_V1::kParametersOffset,
                                 fresh + s3_sample_in_bank_file_V1::kParametersOffset,
                                 kSampleSlotSize - s3_sample_in_bank_file_V1::kParametersOffset) != 0;
        }
        // A record with any filled slot counts even when all its bytes match the defaults.
        c.usedMultisamples += (filled != 0 || edited);
    }
    for (const std::string& path : bank.drumPaths()) c.usedDrumSamples += !isEmptyPath(path);
    return c;
}

BankFileKind DetectBankFileKind(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return BankFileKind::Unknown;
    Sector first{};
    Sector names{};
    const bool haveFirst = std::fread(first.data(), 1, first.size(), f) == first.size();
    // The names sector is read only after the first one succeeded; a seek or short read just
    // leaves haveNames false.
    const bool haveNames = haveFirst && fseeko(f, static_cast<off_t>(kScriptFixedSize), SEEK_SET) == 0 &&
                           std::fread(names.data(), 1, names.size(), f) == names.size();
    std::fclose(f);
    // A file shorter than one sector is Unknown.
    if (!haveFirst) return BankFileKind::Unknown;
    const Sector magic = MagicSector();
    // Compares all but the last byte of the magic sector, so that byte may differ.
    if (std::memcmp(first.data(), magic.data(), kSectorSize - 1) != 0) return BankFileKind::Unknown;
    // A matching first sector with no readable or no valid names sector, e.g. a file that ends
    // before kScriptFixedSize plus one sector, is a BankFile.
    return haveNames && NamesSectorTextIsValid(names) ? BankFileKind::Script : BankFileKind::BankFile;
}

}  // namespace kb::bank
