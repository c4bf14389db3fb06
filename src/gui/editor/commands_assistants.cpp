#include <QAction>
#include <QKeySequence>

#include "assistants/search_form.h"
#include "editor/command_wiring.h"
#include "editor/main_form.h"

namespace kb::gui {

namespace {

// One search window for the whole run, created hidden with the main window, which owns it;
// opening it again shows the last results.
void wireSearchAssistant(TForm1& form) {
    auto* search = new TFormSearch(form);
    QAction* open =
        wireCommand(form, "Open Search Assistant...", [search] { search->showAssistant(); });
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
}

}  // namespace

void wireAssistantCommands(TForm1& form) {
    wireSearchAssistant(form);
}

}  // namespace kb::gui
