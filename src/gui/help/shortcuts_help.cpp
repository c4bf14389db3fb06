/*
 * Builds the keyboard-shortcut list from the main window's menus and shows it in one non-modal
 * table window. ShortcutHelpLines walks each top-level menu through collect, which recurses into
 * submenus and builds a "Top > Sub > Item" path for each action with a shortcut, then appends
 * fixed lines for keys that no menu action carries. ShowShortcutsHelp turns those lines into a
 * read-only two-column table, and a function-static QPointer remembers the open window so that a
 * second call raises it instead of building another.
 */
#include "help/shortcuts_help.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/main_form.h"

namespace kb::gui {

namespace {

constexpr const char* kTitle = "Keyboard Shortcuts";

// Depth-first in menu order, so a submenu's entries are listed where the submenu sits, before the
// items after it. The path grows by " > text" per level. Separators, and plain actions without a
// shortcut, add nothing.
void collect(const QMenu* menu, const QString& path, QList<ShortcutHelpLine>& lines) {
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (item->menu()) {
            collect(item->menu(), path + " > " + item->text(), lines);
        } else if (!item->shortcut().isEmpty()) {
            // NativeText gives the platform's own spelling of the keys, the same form the menus
            // display.
            lines.append(
                {item->shortcut().toString(QKeySequence::NativeText), path + " > " + item->text()});
        }
    }
}

}  // namespace

QList<ShortcutHelpLine> ShortcutHelpLines(const TForm1& form) {
    QList<ShortcutHelpLine> lines;
    // Menu-bar actions without a menu are skipped; a listed path starts with the top menu's text,
    // with no leading separator.
    for (const QAction* top : form.menuBar()->actions()) {
        if (top->menu())
            collect(top->menu(), top->text(), lines);
    }
    // These lines always come after the menu lines; they describe keys handled outside the menus,
    // which the menu walk cannot find.
    lines.append(
        ShortcutHelpLine{QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText), "This help"});
    lines.append(ShortcutHelpLine{"Ctrl+Del", "Drum zone grid: delete the current zone"});
    lines.append(
        ShortcutHelpLine{"Keypad + / -", "Drum zone grid: step the value of the current cell"});
    lines.append(ShortcutHelpLine{"Ctrl + keypad digits",
                                  "Drum zone grid, Velo column: type the velocity, "
                                  "set when Ctrl is released"});
    return lines;
}

QDialog* ShowShortcutsHelp(TForm1& form) {
    // QPointer turns null when the dialog is destroyed, and WA_DeleteOnClose destroys it on close,
    // so after closing the next call builds a fresh window with the current shortcuts.
    static QPointer<QDialog> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window = new QDialog(&form);
    window->setObjectName("shortcutsHelp");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(kTitle);

    const QList<ShortcutHelpLine> lines = ShortcutHelpLines(form);
    // Row count is fixed from lines up front; the loop then fills both cells of each row.
    auto* table = new QTableWidget(int(lines.size()), 2, window);
    table->setHorizontalHeaderLabels({"Keys", "Command"});
    table->verticalHeader()->hide();
    // No editing, selection or focus: the table is display only.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < lines.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(lines[row].keys));
        table->setItem(row, 1, new QTableWidgetItem(lines[row].what));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // The Close button emits rejected; closing then deletes the window through WA_DeleteOnClose.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(table);
    layout->addWidget(buttons);
    // The size comes from the full header lengths plus fixed extra room, so all columns and rows
    // fit without scrolling when the screen is large enough.
    window->resize(table->horizontalHeader()->length() + 40,
                   table->verticalHeader()->length() + table->horizontalHeader()->height() + 80);
    window->show();
    // Stored after show, so the raise path above finds this window on the next call.
    open = window;
    return window;
}

}  // namespace kb::gui
