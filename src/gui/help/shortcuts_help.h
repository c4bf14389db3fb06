// The short help window that F1 opens: the keyboard shortcuts of the main window.
#pragma once

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace kb::gui {

class TForm1;

struct ShortcutHelpLine {
    QString keys;  // as the menus show them, e.g. "Ctrl+O"
    QString what;  // the menu path of the command, or what the keys do
};

// Every menu command of `form` that has a shortcut (menu order), then F1 itself and the keys of
// the drum zone grid.
QList<ShortcutHelpLine> ShortcutHelpLines(const TForm1& form);

// Shows the help window beside `form`, or raises the one already open. It is not modal and
// deletes itself when closed.
QDialog* ShowShortcutsHelp(TForm1& form);

}  // namespace kb::gui
