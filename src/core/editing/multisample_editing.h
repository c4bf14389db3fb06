// Multisample editor operations: note names, automatic placement of WAV files by name, the
// octave moves, filling and emptying slots, names and comments. Each runs inside one Edit.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/layout.h"
#include "editing/edit_history.h"
#include "ui/ui.h"

namespace kb::bank {
class Workspace;
}

namespace kb::editing {

// Note-name styles of the files grid and of the placement keys, index = note mod 12.
enum class NoteNameStyle { Blank, Upper, Lower };  // "C 0", "C0", "c0"

// The note name with its octave (note div 12): note 60 gives "C 5", "C5" or "c5".
std::string NoteName(NoteNameStyle style, unsigned note);

// Key slot s plays MIDI note s + 12.
inline unsigned SlotNote(size_t slot) {
    return static_cast<unsigned>(slot) + bank::kFirstSlotNote;
}

// The picture of a key in the files grid, by note mod 12.
enum class KeyPicture { White = 0, WhiteEdge = 1, Black = 2 };
KeyPicture KeyPictureForNote(unsigned note);

// Naming criteria of the automatic placement.
enum class PlacementCriterion {
    NoteNumber,     // " %03u": a blank and the three-digit note number
    NoteNameBlank,  // "C 0" table
    NoteName,       // "C0" table
    NoteNameLower,  // "c0" table
};
inline constexpr std::array<PlacementCriterion, 4> kPlacementCriteria = {
    PlacementCriterion::NoteNumber, PlacementCriterion::NoteNameBlank, PlacementCriterion::NoteName,
    PlacementCriterion::NoteNameLower};

// The transposition menu offers -48 .. +48 in octaves; it is kept as the byte T = semitones + 48
// (0, 12, ..., 96). Returns nullopt for any other number of semitones.
std::optional<uint8_t> PlacementTransposition(int semitones);
inline constexpr uint8_t kDefaultPlacementTransposition = 48;  // the "0" item

// The note slot s looks for: (s + T - 36) mod 256. With T = 48 it is the slot's own note.
unsigned PlacementNote(size_t slot, uint8_t transposition);
// The text a file name must contain for `note` under `criterion`.
std::string PlacementKey(PlacementCriterion criterion, unsigned note);

// What a placement of `files` would do, without doing it.
struct PlacementPlan {
    // For each slot, the indices (into `files`) of the files whose names hold its key, in order;
    // the last one wins.
    std::array<std::vector<size_t>, bank::kSlotsPerMultisample> matches;
    std::array<std::string, bank::kSlotsPerMultisample> keys;
    size_t matchCount = 0;          // every match counts, also the ones overwritten
    std::vector<size_t> unmatched;  // files no slot's key is found in
    std::vector<size_t> contested;  // slots more than one file matches
};
PlacementPlan PlanPlacement(const std::vector<std::string>& files, PlacementCriterion criterion,
                            uint8_t transposition);
// Writes the plan's winners into multisample m; returns the match count.
size_t ApplyPlacement(Edit& edit, size_t m, const std::vector<std::string>& files,
                      const PlacementPlan& plan);

// "Add MULTIPLE WAV files - to AUTO position by NAME..." after its dialog, as one step of the
// history: places the files, shows "Added %u from %u files.", then offers the name of a .msn
// file in the first file's folder. With no criterion shows "Invalid Criteria!" and changes
// nothing. `refresh` runs after the placement and after the name (may be empty). Returns the
// match count.
size_t PlaceByNameCommand(bank::Workspace& ws, size_t m, const std::vector<std::string>& files,
                          std::optional<PlacementCriterion> criterion, uint8_t transposition,
                          ui::Ui& ui, const std::function<void()>& refresh = {});

// The first .msn file (in name order) in the folder of `file`, or an empty string.
std::string FindMultisampleNameFile(const std::string& file);
// The name a .msn file gives: its file name without folder and extension, at most 16
// characters, or "- - -" when that is empty.
std::string MultisampleNameFromFile(const std::string& msnPath);

// Writes `path` into slots [first, last] of multisample m ("Add ONE WAV file").
void FillSlots(Edit& edit, size_t m, size_t first, size_t last, const std::string& path);
// Empties slots [first, last] ("Remove selected file/s").
void EmptySlots(Edit& edit, size_t m, size_t first, size_t last);

// Octave moves, each a shift of the whole list by twelve slots that keeps its 114 entries.
// Down: slot s takes slot s + 12 for s = 0..101; the files of slots 0..11 are dropped and the top
// octave (102..113) becomes empty. Up: slot s + 12 takes slot s for s = 101 down to 0; the files
// of slots 102..113 are dropped and the bottom octave (0..11) becomes empty.
void MoveOctaveDown(Edit& edit, size_t m);
void MoveOctaveUp(Edit& edit, size_t m);
// The menu commands: ask "Are You Sure?" (captions "Move 1 Octave Down?" / "Move 1 Octave Up?")
// and move as one step on Yes. Return whether they moved.
bool MoveOctaveDownCommand(bank::Workspace& ws, size_t m, ui::Ui& ui);
bool MoveOctaveUpCommand(bank::Workspace& ws, size_t m, ui::Ui& ui);

// A name cell's edit: at most 16 characters and zero bytes after them; an empty cell stores
// "- - -" followed by zero bytes. Used for multisample and sound names alike.
std::string NameFromCell(std::string_view cell);
void SetMultisampleName(Edit& edit, size_t m, std::string_view cell);
void SetMultisampleComment(Edit& edit, size_t m, std::string_view text);

// "Open WAV File Location In ...": the folder to show for the selected slots, or nullopt after
// telling why not ("Please select only one file!", "This is empty file", "File Not Exist!",
// caption "Info").
std::optional<std::string> FileLocationToOpen(const std::vector<std::string>& selectedPaths,
                                              ui::Ui& ui);

}  // namespace kb::editing
