// Bank file (.kbb and its volumes .K01, .K02, ...): what the instrument loads.
#pragma once

#include <cstdint>
#include <string>

#include "bank/bank.h"
#include "files/split_file.h"
#include "files/validation.h"
#include "ui/ui.h"

namespace kb::bank {

// Offsets of the replicated regions in a bank file.
inline constexpr uint64_t kBankFixedPartSize = 296089600;

// Validates, fills bank_file_info and builds the bank file and its volumes at `path`.
// Nothing at `path` changes unless the whole build succeeds. Reports everything itself.
// `volumeLimit` is VOLUME_LIMIT except in tests.
bool BuildBankFile(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit = VOLUME_LIMIT);

// Where the sample data of a bank file come from when they are not the WAV files the bank names
// (a bank gathered from other bank files).
class SampleDataSource {
public:
    virtual ~SampleDataSource() = default;
    // Takes the place of ValidateBank: gives every sample of `bank` its location and length,
    // fills both path length tables and computes the sizes; returns the error count (a build
    // stops when it is not 0, after the source has told the user why).
    virtual uint32_t placeSamples(Bank& bank, BankSizeInfo& sizes, ui::Ui& ui) = 0;
    // Writes the data of multisample m's slot k (drum false) or of drum sample m (drum true):
    // exactly the recorded length in sectors times 512 bytes, through `out`. Called in file
    // order for every sample whose location is not 0. False with a reason in `error`.
    virtual bool copySample(bool drum, size_t m, size_t k, uint32_t lengthSectors,
                            MySplitFileWriter& out, std::string& error) = 0;
};

// BuildBankFile with the sample data taken from `samples` instead of WAV files.
bool BuildBankFile(Bank& bank, const std::string& path, ui::Ui& ui, SampleDataSource& samples,
                   uint64_t volumeLimit = VOLUME_LIMIT);

// Reads a bank file and its volumes into `bank` (the caller has cleared it). Reports its own
// outcome; true only for "Bank loading OK!".
bool ReadBankFile(Bank& bank, const std::string& path, ui::Ui& ui, uint64_t volumeLimit = VOLUME_LIMIT);

}  // namespace kb::bank
