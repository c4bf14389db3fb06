// Parameter side files and the name list.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> SideFileCommands() { return {}; }

}  // namespace kb::cli
