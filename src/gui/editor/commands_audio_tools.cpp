#include "editor/command_wiring.h"
#include "editor/main_form.h"

namespace kb::gui {

void wireAudioToolCommands(TForm1&) {}

}  // namespace kb::gui
