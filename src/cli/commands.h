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

}  // namespace kb::cli
