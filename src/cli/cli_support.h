// What the kbank commands share: loading the bank a command names, absolute paths, and the
// script a changing command writes with -o.
#pragma once

#include <string>

#include "bank/bank_summary.h"
#include "bank/workspace.h"
#include "cli/terminal_ui.h"

namespace kb::cli {

struct LoadedFile {
    bank::BankFileKind kind = bank::BankFileKind::Unknown;
    bool ok = false;
};

// Paths are made absolute, as the desktop's file dialogs give them: the bank records where it
// was saved or built.
std::string absolutePath(const std::string& path);

// Whether `path` ends in `ext` (with its dot), letter case ignored.
bool hasExtension(const std::string& path, const char* ext);

// Loads a script or a bank file (told apart by content) into the working bank, the way the
// desktop's open commands do. A file whose first sector is damaged goes to the loader that
// its extension names, so that the user sees that loader's message.
LoadedFile loadAny(bank::Workspace& ws, const std::string& given, TerminalUi& ui);

// Writes the working bank as a script to `out`, as `convert` does (no recalculation); the exit
// status to return.
int saveOutput(bank::Workspace& ws, const std::string& out, TerminalUi& ui);

}  // namespace kb::cli
