// Preset editor operations: the name cell of the preset grid and the eight uppers' boxes.
#pragma once

#include <cstddef>
#include <string_view>

#include "editing/edit_history.h"

namespace kb::editing {

// The text an empty preset name cell stores.
inline constexpr std::string_view kEmptyPresetName = "Empty";

// A name cell's edit of preset p: the text cut to 32 characters, zero bytes after it; an empty
// cell stores "Empty". Nothing else of the preset changes.
void SetPresetName(Edit& edit, size_t p, std::string_view cell);

// Upper `upper` (0-based) of preset p: on/off and the sound it plays; a negative sound leaves
// the sound number alone. Returns whether anything changed.
bool SetUpper(Edit& edit, size_t p, size_t upper, bool on, int sound);

}  // namespace kb::editing
