// Operations on whole preset and sound records in place: move, swap and copy after a row drag,
// removals, and the reorganisation that closes the gaps of empty sounds. None of them rewrites a
// reference except the reorganisation, whose purpose that is.
#pragma once

#include <cstddef>
#include <string>

#include "editing/edit_history.h"
#include "ui/ui.h"

namespace kb::editing {

enum class RecordList { Presets, Sounds };

// Operation selector results.
enum class ListOperation { Move = 5, Swap = 6, Copy = 7, Cancel = 2 };

// Record `from` goes to `to` (0-based record numbers): Move shifts the records between one place
// toward `from` and puts the kept record at `to`; Swap exchanges them; Copy overwrites `to`.
// Cancel (and from == to) changes nothing.
void ApplyListOperation(Edit& edit, RecordList list, size_t from, size_t to, ListOperation op);

// The selector's texts: "[%04u] - %s" with the record's name (16 characters for sounds, 32 for
// presets), and the three button captions from the first 6 characters of each text.
std::string SelectorText(const bank::Bank& bank, RecordList list, size_t record);
std::string MoveCaption(const std::string& from, const std::string& to);
std::string SwapCaption(const std::string& from, const std::string& to);
std::string CopyCaption(const std::string& from, const std::string& to);

// Resets records from .. to - 1 to their defaults (`to` itself stays; from >= to removes
// nothing). Multisamples also get 114 empty paths. Returns how many were reset.
size_t RemovePresets(Edit& edit, size_t from, size_t to);
size_t RemoveSounds(Edit& edit, size_t from, size_t to);
size_t RemoveMultisamples(Edit& edit, size_t from, size_t to);

// A sound is empty when its bytes are those of a defaulted sound record.
bool IsEmptySound(const bank::Bank& bank, size_t s);

// Closes the gaps of empty sounds: the used sounds keep their order and move to the lowest
// numbers, and every upper of a used preset that names a moved sound is rewritten to follow it.
// An upper that names an empty sound whose number now holds a used one is pointed at the first
// empty sound after them, so that every preset still plays the same sound bytes. Presets with
// default bytes are left alone. Returns how many sounds moved.
size_t ReorganizeSounds(Edit& edit);

// The menu command around it: asks first, reports the result. Returns how many sounds moved.
size_t ReorganizeSoundsCommand(Edit& edit, ui::Ui& ui);

}  // namespace kb::editing
