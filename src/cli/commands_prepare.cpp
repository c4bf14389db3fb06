// Sample preparation: converting audio files into the instrument's WAV form.
#include "cli/cli_support.h"
#include "cli/commands.h"

namespace kb::cli {

std::vector<Command> PrepareCommands() { return {}; }

}  // namespace kb::cli
