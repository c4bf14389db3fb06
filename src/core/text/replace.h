// Replacing text inside paths and names.
#pragma once

#include <string>
#include <string_view>

namespace kb::text {

// Replaces every occurrence of `from` in `text` by `to`, left to right, letter case exact.
// Returns whether anything was replaced; an empty `from` replaces nothing.
bool ReplaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace kb::text
