#include "editor/command_wiring.h"
#include "editor/main_form.h"

namespace kb::gui {

void wireCardCommands(TForm1&) {}

}  // namespace kb::gui
