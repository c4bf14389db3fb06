/*
 * Turns unsigned counts into message text: decimal digits grouped in threes with blanks, and byte
 * sizes scaled down by 1024 with one decimal place per division.
 */
#include "text/format.h"

#include <cstdio>

namespace kb::text {

std::string FormatGrouped(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A blank goes before each digit whose remaining count is a multiple of three: for
        // "1234567" (7 digits) that is before index 1 and index 4.
        if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
        out.push_back(digits[i]);
    }
    return out;
}

std::string FormatByteSize(uint64_t bytes) {
    static constexpr const char* kUnits[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    double value = static_cast<double>(bytes);
    int k = 0;
    // k stops at 8, the index of the last unit, so a value past the last unit stays above 1024
    // instead of running off kUnits.
    while (value >= 1024.0 && k < 8) {
        value /= 1024.0;
        ++k;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f %s", k, value, kUnits[k]);
    return buffer;
}

}  // namespace kb::text
