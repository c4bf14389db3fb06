// The sub-commands of kbank, in one table: adding a command is a function and one table line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/terminal_ui.h"

namespace kb::cli {

// Exit statuses of kbank.
enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Runs a parsed command; returns kExitOk or kExitFailed (the core has told the user why).
using CommandRunner = std::function<int(TerminalUi&)>;

struct Command {
    const char* name;
    const char* summary;
    // Declares the command's arguments on `sub` and returns what runs it once parsed.
    CommandRunner (*define)(CLI::App& sub);
};

const std::vector<Command>& CommandTable();

// The commands of each area, one file each (commands_<area>.cpp), joined by CommandTable.
std::vector<Command> EditingCommands();    // place, drums
std::vector<Command> ListCommands();       // replace, relink, reorganize-sounds
std::vector<Command> ExportCommands();     // export, msn, common-path
std::vector<Command> CheckCommands();      // check, where-used
std::vector<Command> Revazev2Commands();   // import-r2, setlist-r2
std::vector<Command> AudioCommands();      // silence, level, normalize
std::vector<Command> SideFileCommands();   // kpp, ksp, dif, names
std::vector<Command> AssistantCommands();  // search, combine
std::vector<Command> CardCommands();       // card
std::vector<Command> PrepareCommands();    // prepare

}  // namespace kb::cli
