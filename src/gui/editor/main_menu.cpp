// The main menu and the grids' pop-up menus of TForm1. Commands whose work is not built yet
// are present with their captions and disabled.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

#include "editor/command_wiring.h"
#include "editor/commands_preview.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "help/shortcuts_help.h"

namespace kb::gui {

namespace {

// A command in `menu`; disabled when it has no action yet.
QAction* addCommand(QMenu* menu, const QString& caption, std::function<void()> action = {}) {
    // Adds the item and, when an action is given, connects its trigger with the menu as context
    // object, so the connection ends when the menu is destroyed. Items without an action are
    // disabled; wireCommand can enable one later by matching its caption exactly.
    QAction* item = menu->addAction(caption);
    if (action) {
        QObject::connect(item, &QAction::triggered, menu,
                         [action = std::move(action)] { action(); });
    } else {
        item->setEnabled(false);
    }
    return item;
}

// Each caption becomes a disabled item with no action. It stays inert unless a later wireCommand
// call finds that exact text.
void addCommands(QMenu* menu, std::initializer_list<const char*> captions) {
    for (const char* caption : captions) addCommand(menu, caption);
}

// Built through addCommand with no action, so the toggle starts disabled. Callers that want a live
// check mark call setEnabled(true) themselves, as the View and Settings items do.
QAction* addToggle(QMenu* menu, const QString& caption, bool checked) {
    QAction* item = addCommand(menu, caption);
    item->setCheckable(true);
    item->setChecked(checked);
    return item;
}

// For a table view, customContextMenuRequested reports the point in viewport coordinates, so it is
// mapped from the viewport and not from the grid. The popup is the context object, and one popup
// may serve several grids, as the manager popup does.
void attachPopup(QTableView* grid, QMenu* popup) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        grid, &QWidget::customContextMenuRequested, popup,
        [grid, popup](const QPoint& at) { popup->popup(grid->viewport()->mapToGlobal(at)); });
}

// The trimming thresholds of the end-silence commands (samples) and their level in dB.
struct Threshold {
    // Printed with width 3 into the item caption.
    int samples;
    // Inserted verbatim into the caption, so its text is part of the caption a wireCommand lookup
    // must match.
    const char* level;
};
// Each entry yields one end-silence item. For example, {10, "-70.3"} formats to "+/-  10 samples
// /  -70.3dB..." because %3d pads 10 to " 10".
constexpr Threshold kEndThresholds[] = {{0, "-90.0"},  {10, "-70.3"}, {20, "-64.3"}, {30, "-60.8"},
                                        {40, "-58.3"}, {50, "-56.3"}, {60, "-54.7"}, {70, "-53.4"},
                                        {80, "-52.2"}, {90, "-51.2"}, {100, "-50.3"}};

}  // namespace

// Builds the menu bar, the grid pop-ups and the F1 action. The grid accessors must already return
// the grids, because attachPopup uses them. The wire*Commands calls come last because they locate
// items by caption among every menu built above.
void TForm1::createMenus() {
    QMenu* file = menuBar()->addMenu("File");
    // The returned bool is dropped here. Per the header, clearAll itself offers to save unsaved
    // changes first.
    addCommand(file, "Clear ALL...", [this] { clearAll(); });
    file->addSeparator();
    // The item pointer is kept so the shortcut can be set after the File menu is complete.
    // withOpenDialog does nothing when the dialog is cancelled.
    QAction* openScript = addCommand(file, "Open Zavozid 3 Script File...", [this] {
        withOpenDialog("Open Korvalith Zavozid 3 SCRIPT file!",
                       "Korvalith Zavozid 3 SCRIPT file (*.kbs)|*.KBS",
                       [this](const QString& path) { return openScriptFile(path); });
    });
    QAction* saveScript = addCommand(file, "Save Zavozid 3 Script File...", [this] {
        withSaveDialog("Save all data as Korvalith Zavozid 3 SCRIPT file!",
                       "Korvalith Zavozid 3 SCRIPT file (*.kbs)|*.KBS",
                       [this](const QString& path) { return saveScriptFile(path); });
    });
    file->addSeparator();
    addCommands(file, {"Read Current Program Parameters from file...",
                       "Save Current Program Parameters to file...",
                       "Read System /Global/ Settings from file...",
                       "Save System /Global/ Settings to file..."});
    file->addSeparator();
    // Added without an action, so it remains disabled unless wired by caption.
    addCommand(file, "Read Parameters ONLY - From Sampler Bank File Version 1,2,3...");
    addCommand(file, "Open Zavozid 3  Bank File...", [this] {
        withOpenDialog("Open Korvalith Rirezida 3 BANK file!",
                       "Korvalith Rirezida 3 BANK file (*.kbb)|*.KBB",
                       [this](const QString& path) { return openBankFile(path); });
    });
    addCommand(file, "Save Zavozid 3 Bank File - Version 5 (split to 4GB toms)...", [this] {
        withSaveDialog("Save all data as Korvalith Zavozid 3 BANK file!",
                       "Korvalith Zavozid 3 BANK file (*.kbb)|*.KBB",
                       [this](const QString& path) { return buildBankFile(path); });
    });
    file->addSeparator();
    addCommands(file, {"Export All Presets/Sounds/Multisamples Names to Text File...",
                       "Export ALL Samples From Loaded Bank File..."});
    file->addSeparator();
    // close() goes through closeEvent, which refuses while a command runs.
    QAction* exit = addCommand(file, "Exit", [this] { close(); });
    // Ctrl+O, Ctrl+S and Ctrl+Q act on the script open, script save and Exit items.
    openScript->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveScript->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu("Edit");
    // Undo and Redo are kept in members so updateEditState can enable or disable them as the
    // history changes.
    m_undoAction = addCommand(edit, "Undo", [this] { undo(); });
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = addCommand(edit, "Redo", [this] { redo(); });
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    addCommand(edit, "Calculate bank SIZE", [this] { calculateBankSize(); });
    QMenu* reset = edit->addMenu("Reset Invalid Parameters");
    addCommands(reset, {"Reset Old (-64) Zone Transpose Values",
                        "Reset OLD Program Transpose Value (-24), and set to +/-0"});

    QMenu* view = menuBar()->addMenu("View");
    // Enabled explicitly because addToggle leaves it disabled. Toggling sets the page's note
    // display and then refreshes every part, since the display choice touches several views.
    QAction* noteNames = addToggle(view, "Show Note Number", false);
    noteNames->setEnabled(true);
    connect(noteNames, &QAction::toggled, this, [this](bool on) {
        multisamplesPage()->setShowNoteNames(on);
        Refresh(refresh::kAll);
    });

    QMenu* tools = menuBar()->addMenu("Tools");
    // Each check item is added disabled. The wire functions at the end of createMenus enable
    // whichever captions they connect.
    QMenu* checks = tools->addMenu("Check / Auto-Fix invalid conditions");
    addCommands(checks, {"Check For UNUSED Multisamples...", "Remove UNUSED Multisamples..."});
    checks->addSeparator();
    addCommands(checks, {"Check For Not Latin Chars In File Path And Names",
                         R"(Check for doubled char "\\" in file path)",
                         "Check Multisample Names For Invalid Chars",
                         "Check for duplicated samples...", "Test for duplicated DRUM Samples..."});
    checks->addSeparator();
    addCommands(checks, {"Check for FREE sounds, not used in any preset",
                         "Check for duplicated SOUNDS", "Automatic Fix Duplicated Sounds...",
                         "Check and auto fix sounds STEREO GROUP assignment...",
                         "Check for SOUNDS, not assigned to any group",
                         "Check for SOUNDS, assigned to GROUPS - EQUAL to current sound",
                         "Check for SOUNDS, assigned to GROUPS - COMMON with current sound"});
    checks->addSeparator();
    addCommand(checks, "Reorganize all SOUNDS, remove Empty position and update PRESETS...");

    QMenu* startSilence =
        tools->addMenu("Remove silence from START of WAV files included in multisamples");
    addCommand(startSilence, "Check Start of WAV files for silence and report result");
    startSilence->addSeparator();
    addCommands(startSilence, {"+/-   0  samples  /  -90.0dB...", "+/-   3  samples  /  -80.0dB...",
                               "+/-  10  samples  /  -70.3dB..."});

    QMenu* endSilence =
        tools->addMenu("Remove silence from END of WAV files included in multisamples");
    // The fade toggle stays disabled here, since only enabled toggles in this function get
    // setEnabled(true).
    addToggle(endSilence, "Apply 2ms Fade Out AFTER point of removing silence", false);
    addCommand(endSilence, "Check end of WAV files for silence and report rezult");
    endSilence->addSeparator();
    // Generates the end-silence item captions from kEndThresholds; each stays disabled until
    // wired.
    for (const Threshold& t : kEndThresholds) {
        addCommand(endSilence,
                   QString::asprintf("+/- %3d samples  /  %sdB...", t.samples, t.level));
    }

    addCommand(tools, "Remove FIXED number of samples from START of WAV files");
    tools->addSeparator();
    addCommands(tools, {"Analize and find loudest audio level in group of WAV files...",
                        "Normalize group of WAV files to -0.5dB audio level..."});
    tools->addSeparator();
    addCommands(tools, {"Extract library common path", "Reform loaded script file to bank file"});
    tools->addSeparator();
    addCommands(tools, {"Load Multisamples and programs from OLD Version Bank (Sampler 1)",
                        "Update Factory Reset Part of KBB Bank File..."});
    tools->addSeparator();
    addCommands(tools, {"Save ALL Used Multisamples Names To Multisamples Folders",
                        "Check all WAV files for existing"});
    tools->addSeparator();
    // The submenu items are added disabled, to be wired by caption later.
    QMenu* previous = tools->addMenu("Revazev 2 to Zavozid 3...");
    addCommands(previous, {"Import Revazev 2 Bank...",
                           "Copy All SetList numbers from Revazev 2 to Zavozid 3 Bank - Update KBB",
                           "Check for reverbs STEREO REVERB or KS REAL REVERB",
                           "Fix S3 Preset Default Parameters"});
    previous->addSeparator();
    addCommands(previous, {"Load DRUMS Info...", "Save DRUMS Info..."});

    QMenu* assistants = menuBar()->addMenu("Assistants");
    addCommands(assistants, {"Open Search Assistant...", "Open Bank Combinator Assistant...",
                             "Open SD Card Write Assistant..."});

    QMenu* settings = menuBar()->addMenu("Settings");
    // A QActionGroup is exclusive by default, so the two source toggles behave as a pair of radio
    // choices. The bank source starts checked.
    auto* source = new QActionGroup(settings);
    // The preview reads these check marks when it loads and plays.
    for (QAction* item : {addToggle(settings, "Play/View audio from WAV files", false),
                          addToggle(settings, "Play/View audio from KBB bank", true)}) {
        item->setEnabled(true);
        source->addAction(item);
    }
    settings->addSeparator();
    addToggle(settings, "Play first sample with level 0", false)->setEnabled(true);
    settings->addSeparator();
    QMenu* devices = settings->addMenu("Audio Output Device");
    auto* device = new QActionGroup(devices);
    // The group currently holds a single device item, which starts checked and disabled.
    device->addAction(addToggle(devices, "DEFAULT WAVE OUT DEVICE", true));

    // Pop-ups are parented to the window so that it owns them. This parenting is also what lets
    // findChildren in wireCommand and findAction reach them.
    auto* presetPopup = new QMenu(this);
    addCommands(presetPopup, {"Remove Selected Preset...", "Remove Multiple Presets..."});
    attachPopup(presetGrid(), presetPopup);

    // The manager pop-up is kept in a member and exposed through managerPopupMenu(). It is shared
    // by the manager preset grid and the second bank's sound grid.
    m_managerPopup = new QMenu(this);
    addCommand(m_managerPopup, "Clear Bank Manager", [this] { clearBankManager(); });
    addCommand(m_managerPopup, "Open Zavozid 3 Script File in BANK Manager...");
    // Loading into the manager goes through the same open-dialog path as the File menu, but calls
    // openBankFileInManager.
    addCommand(m_managerPopup, "Open Zavozid 3 Bank File in BANK Manager...", [this] {
        withOpenDialog("Read Korvalith Revazev 2 BANK file!",
                       "Korvalith Revazev 2 BANK file (*.kbb)|*.KBB",
                       [this](const QString& path) { return openBankFileInManager(path); });
    });
    addCommand(m_managerPopup,
               "Import Multisamples and Programs from OLD Version Bank (Sampler 1)");
    attachPopup(managerPresetGrid(), m_managerPopup);
    attachPopup(bank2SoundManagerGrid(), m_managerPopup);

    // The main sound-manager grid gets its own pop-up, separate from the shared manager pop-up.
    auto* programPopup = new QMenu(this);
    addCommand(programPopup, "Remove Selected Program");
    attachPopup(mainSoundManagerGrid(), programPopup);

    auto* soundPopup = new QMenu(this);
    addCommands(soundPopup, {"Remove Selected Sound...", "Remove Multiple Sounds..."});
    soundPopup->addSeparator();
    // These captions repeat items in the File menu, so a wireCommand for either caption connects
    // both copies.
    addCommands(soundPopup, {"Read Current Program Parameters from file...",
                             "Save Current Program Parameters to file..."});
    soundPopup->addSeparator();
    addCommands(soundPopup, {"Where is used this sound?", "What is size of this sound?",
                             "Report All sounds with the same oscillator mode"});
    attachPopup(soundGrid(), soundPopup);

    auto* multisamplePopup = new QMenu(this);
    addCommands(multisamplePopup,
                {"Remove Selected Multisample...", "Remove Multiple Multisamples..."});
    multisamplePopup->addSeparator();
    addCommand(multisamplePopup, "Export Selected Multisample WAV Files...");
    multisamplePopup->addSeparator();
    addCommands(multisamplePopup,
                {"Where is used this multisample ?", "What is size of this multisample ?"});
    multisamplePopup->addSeparator();
    addCommands(multisamplePopup, {"Find loudest WAV file in this multisample",
                                   "Normalize WAV files of multisample to -0.5dB..."});
    attachPopup(multisampleGrid(), multisamplePopup);

    // F1 has no menu item: it opens the window that names every shortcut.
    auto* help = new QAction("Keyboard Shortcuts", this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(help);
    connect(help, &QAction::triggered, this, [this] { ShowShortcutsHelp(*this); });

    // Runs after the Undo and Redo items exist, so their enabled state matches the history from
    // the start.
    updateEditState();

    // Each wire function looks items up by caption, so every caption it uses must match, character
    // for character, one created above.
    wireExportCommands(*this);
    wireCheckCommands(*this);
    wireRevazev2Commands(*this);
    wireAudioToolCommands(*this);
    wireSideFileCommands(*this);
    wirePrepareCommands(*this);
    wireCardCommands(*this);
    wireAssistantCommands(*this);
    wirePreviewCommands(*this);
    wireListCommands(*this);
}

// Every QMenu under the form is searched recursively, menu-bar submenus and parented pop-ups
// alike. Every item with the exact caption is enabled and connected, so duplicated captions all
// run the same command. The first match is returned.
QAction* wireCommand(TForm1& form, const QString& caption, std::function<void()> command) {
    QAction* first = nullptr;
    for (const QMenu* menu : form.findChildren<QMenu*>()) {
        for (QAction* item : menu->actions()) {
            if (item->text() != caption) continue;
            item->setEnabled(true);
            // The form is the context object, so the connection is dropped with the form. The
            // command is captured by copy here; the inner lambda's reference capture is used only
            // during the synchronous runCommand call.
            QObject::connect(item, &QAction::triggered, &form, [&form, command] {
                // Routing through runCommand disables menus and pages while the command runs, and
                // ignores the trigger if another command is already running. The wrapper always
                // reports true.
                form.runCommand([&] {
                    command();
                    return true;
                });
            });
            if (!first) first = item;
        }
    }
    // With no match, this asserts in debug builds; otherwise null is returned.
    Q_ASSERT_X(first, "wireCommand", qPrintable(caption));
    return first;
}

// Only actions inside menus are searched, so the F1 action added straight to the window is not
// found. The first match in findChildren order wins, and nothing is modified.
QAction* TForm1::findAction(const QString& caption) const {
    const QList<QMenu*> menus = findChildren<QMenu*>();
    for (const QMenu* menu : menus) {
        for (QAction* item : menu->actions()) {
            if (item->text() == caption)
                return item;
        }
    }
    return nullptr;
}

}  // namespace kb::gui
