// Editing commands: placement, path replacement, relink, sound reorganisation, drums.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> EditingCommands() { return {}; }

}  // namespace kb::cli
