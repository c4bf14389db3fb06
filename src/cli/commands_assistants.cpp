// The assistants without their windows: search and bank combinator.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> AssistantCommands() { return {}; }

}  // namespace kb::cli
