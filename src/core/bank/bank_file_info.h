// bank_file_info: the 512-byte block with the sizes and the path of the built bank file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bank/bytes.h"
#include "bank/layout.h"

namespace kb::bank {

struct bank_file_info {
    static constexpr size_t kTotalSizeOffset = 4;         // u64, all volumes together
    static constexpr size_t kSampleDataStartOffset = 12;  // u64, always kSampleDataStart
    static constexpr size_t kSampleDataSizeOffset = 20;   // u64, multiple of 512
    static constexpr size_t kNamesDataSizeOffset = 28;    // u64, bytes of path text
    static constexpr size_t kFieldsEnd = 36;
    static constexpr size_t kPathOffset = 256;            // zero-terminated, at most 254 chars
    static constexpr size_t kPathSize = 256;
    // Longest destination path a bank records (the field keeps one byte in reserve after the
    // terminator); longer ones are refused before saving or building.
    static constexpr size_t kMaxPathLength = 254;

    uint8_t bytes[kBankFileInfoSize];

    uint64_t totalSize() const { return bytes::loadU64(bytes + kTotalSizeOffset); }
    uint64_t sampleDataStart() const { return bytes::loadU64(bytes + kSampleDataStartOffset); }
    uint64_t sampleDataSize() const { return bytes::loadU64(bytes + kSampleDataSizeOffset); }
    uint64_t namesDataSize() const { return bytes::loadU64(bytes + kNamesDataSizeOffset); }
    void setTotalSize(uint64_t v) { bytes::storeU64(bytes + kTotalSizeOffset, v); }
    void setSampleDataStart(uint64_t v) { bytes::storeU64(bytes + kSampleDataStartOffset, v); }
    void setSampleDataSize(uint64_t v) { bytes::storeU64(bytes + kSampleDataSizeOffset, v); }
    void setNamesDataSize(uint64_t v) { bytes::storeU64(bytes + kNamesDataSizeOffset, v); }

    // What a build, or a save that recalculates, records: the four sizes with the sample data
    // start, every other byte zero (the path is stored afterwards with setPath).
    void storeSizes(uint64_t total, uint64_t sampleDataSize, uint64_t namesDataSize);

    std::string path() const { return std::string(bytes::fieldText(bytes + kPathOffset, kPathSize)); }
    // Stores `p` with its terminator; the caller has checked that it is below 255 characters.
    void setPath(std::string_view p) { bytes::putPaddedText(bytes + kPathOffset, kPathSize, p, 0); }
};
static_assert(sizeof(bank_file_info) == kBankFileInfoSize);

// Byte offset of the first sample in a bank file: the end of the fixed part.
inline constexpr uint64_t kSampleDataStart = 296089600;
// Sector of the first sample: kSampleDataStart / 512.
inline constexpr uint32_t kFirstSampleSector = 578300;

inline void bank_file_info::storeSizes(uint64_t total, uint64_t sampleDataSize, uint64_t namesDataSize) {
    for (uint8_t& b : bytes) b = 0;
    setTotalSize(total);
    setSampleDataStart(kSampleDataStart);
    setSampleDataSize(sampleDataSize);
    setNamesDataSize(namesDataSize);
}

}  // namespace kb::bank
