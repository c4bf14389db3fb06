// global_parameter: the instrument's system settings, with the set-list block.
#pragma once

#include <cstdint>

#include "bank/bytes.h"
#include "bank/layout.h"

namespace kb::bank {

struct global_parameter {
    // Set-list block (bytes 512..1535): three 200-byte blocks, 200 u16 preset numbers, 24 zero bytes.
    static constexpr size_t kSetListOffset = 512;
    static constexpr size_t kSetListSize = 1024;
    static constexpr size_t kSetListEntriesOffset = 1112;
    static constexpr size_t kSetListEntryCount = 200;
    static constexpr uint16_t kSetListNone = 10000;
    // Bytes that ClearBank leaves as they are.
    static constexpr size_t kKeptByteA = 113;
    static constexpr size_t kKeptByteB = 283;

    uint8_t bytes[kGlobalParameterSize];

    uint16_t setListEntry(size_t i) const { return bytes::loadU16(bytes + kSetListEntriesOffset + 2 * i); }
    void setSetListEntry(size_t i, uint16_t preset) {
        bytes::storeU16(bytes + kSetListEntriesOffset + 2 * i, preset);
    }

    // Writes every default; bytes kKeptByteA and kKeptByteB keep their values.
    void initialise();
};
static_assert(sizeof(global_parameter) == kGlobalParameterSize);

}  // namespace kb::bank
