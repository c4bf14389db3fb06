#include <QGuiApplication>
#include <QScreen>

#include "card/sd_card_copy_form.h"
#include "editor/command_wiring.h"
#include "editor/main_form.h"

namespace kb::gui {

void wireCardCommands(TForm1& form) {
    // One window for the whole run, so that its selections last between openings; the main
    // window owns it.
    auto* assistant = new TSDCardCopyForm(form.userInterface(), &form);
    wireCommand(form, "Open SD Card Write Assistant...", [assistant] {
        assistant->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            assistant->move(screen->availableGeometry().center() - assistant->rect().center());
        assistant->exec();
    });
}

}  // namespace kb::gui
