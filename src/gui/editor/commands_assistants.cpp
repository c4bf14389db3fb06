#include <QAction>
#include <QKeySequence>

#include "assistants/combinator_form.h"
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

// The combinator window lives while it is open; it never touches the main window's banks.
void wireBankCombinator(TForm1& form) {
    wireCommand(form, "Open Bank Combinator Assistant...", [&form] {
        TBankCombineForm combinator(form.userInterface(), &form);
        combinator.exec();
    });
}

}  // namespace

void wireAssistantCommands(TForm1& form) {
    wireSearchAssistant(form);
    wireBankCombinator(form);
}

}  // namespace kb::gui
