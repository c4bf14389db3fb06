// Audio tools: silence trimming, level analysis, normalization.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> AudioCommands() { return {}; }

}  // namespace kb::cli
