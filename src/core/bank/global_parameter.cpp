/*
 * Writes the default system settings. It saves two bytes, zeroes all 2048, copies fixed blocks to
 * their offsets, marks every set-list entry as empty, and then puts the saved bytes back.
 */
#include "bank/global_parameter.h"

#include <cstring>

namespace kb::bank {

void global_parameter::initialise() {
    // Saved before the memset, which would erase them, and restored at the end.
    const uint8_t keptA = bytes[kKeptByteA];
    const uint8_t keptB = bytes[kKeptByteB];
    std::memset(bytes, 0, sizeof bytes);

    static constexpr uint8_t kHead[28] = {31, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0,
                                          0,  0, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 1};
    std::memcpy(bytes, kHead, sizeof kHead);
    static constexpr uint8_t kRangePair[8] = {0, 0, 0, 0, 0, 127, 0, 127};
    std::memcpy(bytes + 28, kRangePair, 8);
    std::memcpy(bytes + 36, kRangePair, 8);
    bytes[97] = 3;
    bytes[103] = 50;
    // Eight 16-byte groups from byte 120: the first 12 bytes of each become 16 and the last 4 stay
    // zero.
    for (size_t group = 0; group < 8; ++group) std::memset(bytes + 120 + 16 * group, 16, 12);
    bytes[281] = 1;

    // Fills bytes 912..1111, which is the third 200-byte block of the set list.
    std::memset(bytes + 912, 128, 200);
    // 10000 is one past the highest preset number, 9999.
    for (size_t i = 0; i < kSetListEntryCount; ++i) setSetListEntry(i, kSetListNone);

    static constexpr uint8_t kBlock1536[16] = {0x00, 0x00, 0x03, 0x00, 0, 0, 0x6F, 0x01,
                                               0x7B, 0x00, 0xEE, 0x03, 0x00, 0x0A, 0xC6, 0x81};
    std::memcpy(bytes + 1536, kBlock1536, sizeof kBlock1536);
    static constexpr uint8_t kBlock1552[8] = {0, 1, 2, 5, 1, 10, 5, 10};
    std::memcpy(bytes + 1552, kBlock1552, sizeof kBlock1552);

    for (size_t entry = 0; entry < 6; ++entry) {
        uint8_t* e = bytes + 1664 + 64 * entry;
        // No terminator is written; the zeroed byte after "Empty" ends the text for fieldText.
        std::memcpy(e, "Empty", 5);
        static constexpr uint8_t kGroup[8] = {0, 0, 0, 0, 0x7F, 0, 0x7F, 0};
        for (size_t g = 0; g < 4; ++g) std::memcpy(e + 8 + 8 * g, kGroup, 8);
    }

    bytes[kKeptByteA] = keptA;
    bytes[kKeptByteB] = keptB;
}

}  // namespace kb::bank
