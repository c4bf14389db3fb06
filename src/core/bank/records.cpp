/*
 * Fills current-format sample, multisample and drum records with their defaults, judges a drum
 * record used by comparing it against a freshly initialised copy, and reads a drum category and a
 * velocity out of the leading characters of a name.
 */
#include <cstring>

#include "bank/drum.h"
#include "bank/multisample.h"

namespace kb::bank {

void s3_sample_in_bank_file_V1::initialise() {
    // Whole record zeroed first, so only the parameter word differs from zero.
    std::memset(bytes, 0, sizeof bytes);
    bytes::storeU16(bytes + kParametersOffset, kDefaultParameters);
}

void s3_multisample_in_bank_file_V1::initialise() {
    // Zeroes only the header before the slots; the slot area gets each slot's own defaults in the
    // loop below instead.
    std::memset(bytes, 0, kSlotsOffset);
    bytes::putPaddedText(bytes + kNameOffset, kNameSize, kEmptyPathMarker, ' ');
    std::memset(bytes + kCommentOffset, ' ', kCommentMaxLength);
    // Slots are initialised after the header so their defaults are not overwritten by the header's
    // zeroing.
    for (size_t k = 0; k < kSlotsPerMultisample; ++k) slot(k).initialise();
}

void DrumSampleRecord::initialise() {
    std::memset(bytes, 0, sizeof bytes);
    bytes::putPaddedText(bytes + kNameOffset, kDrumNameSize, kEmptyPathMarker, ' ');
}

void DrumMultisampleRecord::initialise() {
    std::memset(bytes, 0, sizeof bytes);
    bytes::putPaddedText(bytes + kNameOffset, kDrumNameSize, kEmptyPathMarker, ' ');
    // Every zone word starts at kDefaultZone, so a fresh record is not all zero outside its name.
    for (size_t z = 0; z < kZoneCount; ++z) setZoneWord(z, kDefaultZone);
}

// Used means any byte differs from a fresh record, so a record edited back to exactly its defaults
// counts as unused.
bool DrumMultisampleRecord::isUsed() const {
    DrumMultisampleRecord fresh;
    fresh.initialise();
    return std::memcmp(bytes, fresh.bytes, sizeof bytes) != 0;
}

void DrumInstrumentRecord::initialise() {
    static constexpr uint8_t kParameters[8] = {0x00, 0x80, 0xEF, 0x0A, 0x80, 0x80, 0x80, 0x00};
    std::memset(bytes, 0, sizeof bytes);
    // The parameter bytes are copied after the zeroing, which would otherwise clear them.
    std::memcpy(bytes + kParametersOffset, kParameters, sizeof kParameters);
    bytes::putPaddedText(bytes + kNameOffset, kDrumNameSize, kEmptyPathMarker, ' ');
}

bool DrumInstrumentRecord::isUsed() const {
    DrumInstrumentRecord fresh;
    fresh.initialise();
    return std::memcmp(bytes, fresh.bytes, sizeof bytes) != 0;
}

int DrumCategoryFromName(std::string_view name) {
    static constexpr std::string_view kCategories[] = {"BD", "SN", "CL", "TM", "HH", "RD", "CR", "PE"};
    // Names shorter than two characters give a shorter head that matches no entry, so they yield
    // 0.
    const std::string_view head = name.substr(0, 2);
    for (size_t i = 0; i < std::size(kCategories); ++i) {
        // The result is the 1-based table position: "BD..." gives 1, "PE..." gives 8; no match
        // gives 0.
        if (head == kCategories[i]) return static_cast<int>(i) + 1;
    }
    return 0;
}

int VelocityFromName(std::string_view name) {
    if (name.size() < 5) return 0;
    int value = 0;
    // Reads characters 2-4 as three decimal digits: "SN064" gives 64; "BD128", "BD000" or any
    // non-digit give 0.
    for (size_t i = 2; i < 5; ++i) {
        const char c = name[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 127 ? value : 0;
}

}  // namespace kb::bank
