// Number formatting shared by the messages of every subsystem.
#pragma once

#include <cstdint>
#include <string>

namespace kb::text {

// Decimal with one blank between groups of three digits from the right: 1234567 -> "1 234 567".
std::string FormatGrouped(uint64_t value);

// Divides by 1024 while the value is at least 1024; k divisions give k decimals and the k-th
// unit of "bytes", "kB", "MB", ... "YB": 1536 -> "1.5 kB", 100 -> "100 bytes".
std::string FormatByteSize(uint64_t bytes);

}  // namespace kb::text
