// printf-style formatting into a std::string, for the system's fixed message and report formats.
#pragma once

#include <string>

namespace kb::text {

// The text that std::printf would print for `format` and its arguments.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kb::text
