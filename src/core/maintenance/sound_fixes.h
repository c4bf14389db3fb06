// Sound maintenance of the checks menu: sounds no preset names, presets pointed at one sound of
// each group of equal sounds, and the Stereo group bit set from the samples a sound plays.
#pragma once

#include "bank/bank.h"
#include "editing/edit_history.h"
#include "maintenance/checks.h"
#include "ui/ui.h"

namespace kb::maintenance {

// Sounds that are not at their defaults and that no upper (switched on or off) of a preset names.
// Uppers left at their defaults are left out: they all name sound 0 without meaning it. One
// finding and one report line ("Sound %04u [ name ]") per sound.
ScanResult CheckFreeSounds(const bank::Bank& bank, ui::Ui& ui);

// Groups the sounds that are not at their defaults by their 512 bytes (name included) and points
// every preset upper that names a later member of a group at the group's lowest-numbered sound.
// The sounds themselves stay. `count` and `changed` are the number of uppers rewritten; one report
// line per upper.
ScanResult FixDuplicatedSounds(editing::Edit& edit, ui::Ui& ui);

// Sets the Stereo group bit of every sound exactly when a multisample one of its zones names holds
// a stereo sample, and clears it otherwise. A slot whose sample has a place in a built bank (a
// sector) is stereo by its location word; one without is read from its WAV file. When no slot is
// known to be stereo and a WAV file cannot be read, the sound is left as it is and reported.
// `changed` counts the sounds changed; `count` those plus the sounds left undecided.
ScanResult FixStereoGroup(editing::Edit& edit, ui::Ui& ui);

}  // namespace kb::maintenance
