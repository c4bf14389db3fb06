// Previous-generation banks: import and set-list update.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> Revazev2Commands() { return {}; }

}  // namespace kb::cli
