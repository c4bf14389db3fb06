// Export commands: samples out of a bank file, multisample name files, library common path.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> ExportCommands() { return {}; }

}  // namespace kb::cli
