// The SD card write assistant without its window.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> CardCommands() { return {}; }

}  // namespace kb::cli
