// List operations and batch dialogs: single and range removals of presets, sounds and
// multisamples, row drags with the move/swap/copy choice, the sound reorganisation, the text
// replacement in WAV paths, the library relink and the manager bank's script.
#include <QAction>
#include <QMenu>
#include <functional>

#include "app/core_text.h"
#include "bank/workspace.h"
#include "editing/list_operations.h"
#include "editing/path_edits.h"
#include "editor/bank_models.h"
#include "editor/command_wiring.h"
#include "editor/drum_samples_page.h"
#include "editor/file_filter.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "editor/record_grid.h"
#include "files/script_file.h"
#include "lists/operation_selector.h"
#include "lists/path_dialogs.h"
#include "lists/range_removal_forms.h"
#include "maintenance/sample_export.h"

namespace kb::gui {

namespace {

constexpr const char* kReplaceCaption = "Replace text in file path...";
constexpr const char* kRelinkCaption = "Relink Library Folder...";
constexpr const char* kAreYouSure = "Are You Sure ?";

// Maps a grid's current row to a record index: a negative row becomes 0, so -1 gives 0 and 5 gives
// 5.
size_t record(int current) {
    return current < 0 ? 0 : size_t(current);
}

// The item with this caption in `menu` (not in its sub-menus), or null.
QAction* itemOf(const QMenu* menu, const QString& caption) {
    // Only the menu's own actions are searched, and the caption must match exactly, trailing dots
    // included.
    for (QAction* item : menu->actions()) {
        if (item->text() == caption)
            return item;
    }
    // Callers hand the result straight to wireItem, whose assertion stops on null.
    return nullptr;
}

// Enables `item` and runs `command` through the main window's command guard; for items whose
// caption other menus hold too, where wireCommand would wire them all.
void wireItem(TForm1& form, QAction* item, std::function<void()> command) {
    Q_ASSERT(item);
    item->setEnabled(true);
    // The form is the connection's context object, so Qt drops the connection when the form is
    // destroyed; the command is moved into the lambda and lives as long as the connection.
    QObject::connect(item, &QAction::triggered, &form, [&form, command = std::move(command)] {
        // The wrapped lambda returns true once command() has run.
        form.runCommand([&] {
            command();
            return true;
        });
    });
}

// A single removal: asks under `questionTitle` (when given) and resets the record as one step.
void removeOne(TForm1& form, const char* questionTitle, const char* step,
               const std::function<void(editing::Edit&)>& remove) {
    // With a null title, as for "Remove Selected Program", the removal runs without a question; a
    // No answer leaves the bank and the history untouched.
    if (questionTitle && !form.userInterface().AskYesNo(questionTitle, kAreYouSure))
        return;
    // The whole removal is one edit named by `step`, after which the entire window is refreshed.
    form.workspace().edit(step, remove);
    form.Refresh(refresh::kAll);
}

// A range dialog whose removal is one step of the history.
template <typename Form, typename... Args>
void removeRange(TForm1& form, const char* step, size_t (*remove)(editing::Edit&, size_t, size_t),
                 Args... args) {
    // A function-local static in a template, so each Form and argument combination has its own
    // flag, which ExecOnce receives along with the dialog.
    static bool open = false;
    // The dialog receives the extra constructor arguments first, then the user interface, the
    // removal callback and the parent; each range it confirms becomes one history step named
    // `step`.
    Form dialog(
        args..., form.userInterface(),
        [&form, step, remove](size_t from, size_t to) {
            form.workspace().edit(step, [&](editing::Edit& e) { remove(e, from, to); });
        },
        &form);
    // Only a confirmed dialog refreshes the window.
    if (ExecOnce(dialog, open) == kDialogConfirmed)
        form.Refresh(refresh::kAll);
}

void replaceInPaths(TForm1& form, editing::PathList list, const QString& initialText) {
    static bool open = false;
    // The dialog starts with `initialText` and gets the folder chooser to browse with.
    TMyReplaceStringForm dialog(initialText, form.fileDialogs().folder, &form);
    if (ExecOnce(dialog, open) != kDialogConfirmed)
        return;
    const std::string oldText = ToCorePath(dialog.oldText());
    const std::string newText = ToCorePath(dialog.newText());
    // A confirmed dialog with either text empty changes nothing and records no step.
    if (oldText.empty() || newText.empty())
        return;
    // Every matching path in `list` is rewritten within a single history step.
    form.workspace().edit("Replace text in file path", [&](editing::Edit& e) {
        editing::ReplaceInPaths(e, list, oldText, newText);
    });
    form.Refresh(refresh::kAll);
}

void relinkLibrary(TForm1& form) {
    // An empty folder, meaning the chooser was cancelled, ends the command before any dialog
    // opens.
    const QString folder =
        form.fileDialogs().folder("Choose the folder where the library is now", "OK");
    if (folder.isEmpty())
        return;
    bank::Workspace& ws = form.workspace();
    // The common path of the working bank's library is handed to the dialog as the prefix to
    // replace.
    const QString common = FromCore(maintenance::ComputeLibraryCommonPath(ws.working()));
    static bool open = false;
    RelinkForm dialog(ws.working(), common, folder, form.fileDialogs().folder, &form);
    if (ExecOnce(dialog, open) != kDialogConfirmed)
        return;
    // Both values are read back from the dialog, which may have changed the prefix and the folder
    // chosen above.
    const std::string oldPrefix = ToCorePath(dialog.oldPrefix());
    const std::string newFolder = ToCorePath(dialog.folder());
    ws.edit("Relink Library Folder",
            [&](editing::Edit& e) { editing::Relink(e, oldPrefix, newFolder); });
    form.Refresh(refresh::kAll);
}

// After a row drag from `fromRow` to `toRow`: the choice of operation, applied as one step.
void onRowDragged(TForm1& form, QTableView* grid, editing::RecordList list, int fromRow,
                  int toRow) {
    // The window is refreshed before the question and again at the end, whatever the choice.
    form.Refresh(refresh::kAll);
    const bank::Bank& working = form.workspace().working();
    // Rows are clamped by record(), so a negative row counts as record 0.
    const size_t from = record(fromRow);
    const size_t to = record(toRow);
    const QString fromText = FromRecordText(editing::SelectorText(working, list, from));
    const QString toText = FromRecordText(editing::SelectorText(working, list, to));
    // The user picks the operation while seeing both records' texts; Cancel skips the edit
    // entirely.
    const editing::ListOperation op = SelectOperation(fromText, toText, &form);
    if (op != editing::ListOperation::Cancel) {
        const bool presets = list == editing::RecordList::Presets;
        // Move and Swap have their own captions, and any other choice is recorded as a copy; for
        // example, Swap on the sound grid gives the step "Swap sounds".
        const char* step =
            op == editing::ListOperation::Move   ? (presets ? "Move preset" : "Move sound")
            : op == editing::ListOperation::Swap ? (presets ? "Swap presets" : "Swap sounds")
                                                 : (presets ? "Copy preset" : "Copy sound");
        form.workspace().edit(
            step, [&](editing::Edit& e) { editing::ApplyListOperation(e, list, from, to, op); });
        // The ControlUpdate built from the form's depth stays alive while the grid's current cell
        // moves to the target row's name column, and ends with the block.
        ControlUpdate update(form.controlUpdateDepth());
        // The raw target row is used here, not the clamped index.
        grid->setCurrentIndex(grid->model()->index(toRow, kNameColumn));
    }
    form.Refresh(refresh::kAll);
}

void enableRowDrags(TForm1& form, QTableView* view, editing::RecordList list) {
    // Only a RecordGridView can report row drags; any other view fails the assertion.
    auto* grid = qobject_cast<RecordGridView*>(view);
    Q_ASSERT(grid);
    grid->setRowDragEnabled(true);
    // Each drag runs as a form command, with the grid and the list captured by value.
    QObject::connect(grid, &RecordGridView::rowDragged, &form,
                     [&form, grid, list](int from, int to) {
                         form.runCommand([&] {
                             onRowDragged(form, grid, list, from, to);
                             return true;
                         });
                     });
}

}  // namespace

void wireListCommands(TForm1& form) {
    // The single removals reuse the range removal functions with bounds p and p + 1.
    wireCommand(form, "Remove Selected Preset...", [&form] {
        removeOne(form, "Remove Preset", "Remove preset", [&form](editing::Edit& e) {
            const size_t p = record(form.currentPreset());
            editing::RemovePresets(e, p, p + 1);
        });
    });
    wireCommand(form, "Remove Selected Sound...", [&form] {
        // This item asks under "Remove Program", while the next item performs the same removal
        // without asking.
        removeOne(form, "Remove Program", "Remove sound", [&form](editing::Edit& e) {
            const size_t s = record(form.currentSound());
            editing::RemoveSounds(e, s, s + 1);
        });
    });
    wireCommand(form, "Remove Selected Program", [&form] {
        removeOne(form, nullptr, "Remove sound", [&form](editing::Edit& e) {
            const size_t s = record(form.currentSound());
            editing::RemoveSounds(e, s, s + 1);
        });
    });
    wireCommand(form, "Remove Selected Multisample...", [&form] {
        removeOne(form, "Remove Multisample", "Remove multisample", [&form](editing::Edit& e) {
            const size_t m = record(form.currentMultisample());
            editing::RemoveMultisamples(e, m, m + 1);
        });
    });
    wireCommand(form, "Remove Multiple Presets...", [&form] {
        // The preset dialog gets no extra argument; the sound and multisample dialogs below also
        // receive the current record.
        removeRange<TDeleteMultiPresetForm>(form, "Remove Multiple Presets",
                                            &editing::RemovePresets);
    });
    wireCommand(form, "Remove Multiple Sounds...", [&form] {
        removeRange<TDeleteMultiProgramForm>(form, "Remove Multiple Sounds", &editing::RemoveSounds,
                                             form.currentSound());
    });
    wireCommand(form, "Remove Multiple Multisamples...", [&form] {
        removeRange<TDeleteMultipleMultisampleForm>(form, "Remove Multiple Multisamples",
                                                    &editing::RemoveMultisamples,
                                                    form.currentMultisample());
    });
    wireCommand(form, "Reorganize all SOUNDS, remove Empty position and update PRESETS...",
                [&form] {
                    // The reorganisation runs inside one edit and receives the user interface, so
                    // everything it changes is undone as one step.
                    form.workspace().edit("Reorganize all SOUNDS", [&form](editing::Edit& e) {
                        editing::ReorganizeSoundsCommand(e, form.userInterface());
                    });
                    form.Refresh(refresh::kAll);
                });

    QMenu* filesPopup = form.multisamplesPage()->filesPopupMenu();
    QAction* replace = itemOf(filesPopup, kReplaceCaption);
    wireItem(form, replace, [&form] {
        const std::string common =
            maintenance::ComputeLibraryCommonPath(form.workspace().working());
        // For multisamples, the dialog starts with the library's common path.
        replaceInPaths(form, editing::PathList::Multisamples, FromCore(common));
    });
    // The new item is parented to the popup, which owns it.
    auto* relink = new QAction(kRelinkCaption, filesPopup);
    const QList<QAction*> items = filesPopup->actions();
    // indexOf gives -1 for a missing item, which makes `after` 0; with the replace item at index 2
    // of five items, the relink item goes before items[3], and when the replace item is last, the
    // relink item is appended.
    const qsizetype after = items.indexOf(replace) + 1;
    filesPopup->insertAction(after < items.size() ? items[after] : nullptr, relink);
    wireItem(form, relink, [&form] { relinkLibrary(form); });
    // The drum samples popup's item with the same caption edits the drum paths and starts with
    // empty text.
    wireItem(form, itemOf(form.drumSamplesPage()->popupMenu(), kReplaceCaption),
             [&form] { replaceInPaths(form, editing::PathList::Drums, QString()); });

    wireCommand(form, "Open Zavozid 3 Script File in BANK Manager...", [&form] {
        const QString path =
            form.fileDialogs().open("Open Korvalith Revazev 2 SCRIPT file!",
                                    QtFileFilter("Korvalith Revazev 2 SCRIPT file (*.kbs)|*.KBS"));
        if (path.isEmpty())
            return;
        // The manager bank is cleared before the script loads, so its old records are not kept
        // alongside the script's.
        bank::Bank& manager = form.workspace().manager();
        bank::ClearBank(manager);
        bank::LoadBankScript(manager, ToCorePath(path), form.userInterface());
        form.Refresh(refresh::kAll);
    });

    // Row drags are enabled only on the preset and sound grids; the list tells onRowDragged which
    // records to act on.
    enableRowDrags(form, form.presetGrid(), editing::RecordList::Presets);
    enableRowDrags(form, form.soundGrid(), editing::RecordList::Sounds);
}

}  // namespace kb::gui
