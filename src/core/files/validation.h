// ValidateBank: the one routine that checks every WAV path, assigns sample sectors and
// computes the bank file sizes; and the "Calculate bank SIZE" estimate.
#pragma once

#include <cstdint>
#include <string>

#include "bank/bank.h"
#include "ui/ui.h"

namespace kb::bank {

struct BankSizeInfo {
    uint64_t totalSize = 0;       // bytes of the bank file, all volumes
    uint64_t sampleDataSize = 0;  // bytes, a multiple of 512
    uint64_t namesDataSize = 0;   // bytes of path text
};

// Largest sample length the records hold: a u16 for multisample slots, 12 bits for drums.
inline constexpr uint32_t kMaxSlotLengthSectors = 0xFFFF;
inline constexpr uint32_t kMaxDrumLengthSectors = DrumSampleRecord::kMaxLengthSectors;
// Bytes one path takes in the path text: the path and CR LF.
inline uint64_t PathLineBytes(const std::string& path) { return path.size() + 2; }
// The bank file's size for the given sample data and path text sizes.
uint64_t BankFileSize(uint64_t sampleDataSize, uint64_t namesDataSize);

// Measures the path text of `bank`: fills both path length tables and returns the bytes of the
// text in `namesDataSize`; returns the number of over-long paths (line above 255 bytes), shown
// to the user when not 0.
uint32_t MeasurePathText(Bank& bank, uint64_t& namesDataSize, ui::Ui& ui);

// Rewrites every sample location and both path length tables; shows the reports; returns
// the error count (invalid + missing + null-size files + over-long paths).
uint32_t ValidateBank(Bank& bank, BankSizeInfo& sizes, ui::Ui& ui);

// The estimate's message text for `sizes`.
std::string EstimateBankSizeText(const BankSizeInfo& sizes);

// Runs ValidateBank on `bank` and shows the estimate titled "Sample Editor".
void EstimateBankSize(Bank& bank, ui::Ui& ui);

}  // namespace kb::bank
