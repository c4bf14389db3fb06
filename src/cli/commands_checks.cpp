// Consistency checks and the where-used chain.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> CheckCommands() { return {}; }

}  // namespace kb::cli
