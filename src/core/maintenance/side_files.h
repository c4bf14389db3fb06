// The side-file commands: one sound's parameters with its multisample names (KPP, with the
// re-pointing of zones to multisamples of the same name), the global settings (KSP), the drum
// set-up (drum info file) and the name list. Each shows its own messages and progress.
#pragma once

#include <string>

#include "bank/bank.h"
#include "editing/edit_history.h"
#include "ui/ui.h"

namespace kb::maintenance {

// Every save writes a temporary file beside `path` and renames it into place when complete;
// on failure it tells the user and the destination is left as it was.
// Every load reads and checks the whole file before it changes anything: a file that cannot be
// read or does not have the layout is refused with a message naming it, and the bank stays as
// it was. Loads return true when the file was taken into the bank.

// Sound `s` (0..9999) with the names of the multisamples its zones refer to.
bool SaveSoundParameters(const bank::Bank& bank, size_t s, const std::string& path, ui::Ui& ui);

// Reads a KPP file over sound `s`, then reports each zone's stored multisample name against the
// name the zone's multisample carries in this bank; while names differ it offers (once) to
// re-point those zones to the lowest-numbered multisample of the stored name, and offers the
// report.
bool LoadSoundParameters(editing::Edit& e, size_t s, const std::string& path, ui::Ui& ui);

bool SaveSystemParameters(const bank::Bank& bank, const std::string& path, ui::Ui& ui);
bool LoadSystemParameters(editing::Edit& e, const std::string& path, ui::Ui& ui);

bool SaveDrumInfo(const bank::Bank& bank, const std::string& path, ui::Ui& ui);
// Replaces the drum tables, DrumPathLengths and the drum sample path list.
bool LoadDrumInfo(editing::Edit& e, const std::string& path, ui::Ui& ui);

// The text list of all preset, sound and multisample names.
bool ExportNameList(const bank::Bank& bank, const std::string& path, ui::Ui& ui);

}  // namespace kb::maintenance
