// Walks every menu of the main window: the captions, in order, against the command table below,
// then every enabled command once on a small bank, with every question answered Yes, every file
// dialog cancelled and every other window closed: none may crash, hang or leave a window open.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>

#include "bank/bank.h"
#include "bank/workspace.h"
#include "editor/main_form.h"
#include "files/script_file.h"
#include "files/wav.h"
#include "help/shortcuts_help.h"
#include "ui/scripted_ui.h"

using kb::gui::TForm1;

namespace {

// The command table: each menu, by its path, with its captions in order (separators left out, a
// sub-menu by its title). A pop-up menu's path is "pop-up " and its first caption.
struct MenuCaptions {
    // Key under which the captions are stored and compared; an empty string stands for the menu
    // bar itself, and a sub-menu's key joins its parent's key and its own title with " > ".
    const char* path;
    // Captions in display order, with separators already left out, so they line up index for index
    // with what collect() records.
    QStringList captions;
};

// Builds the END-silence sub-menu: two fixed captions followed by one caption per step, 13 in all.
QStringList endSilenceCaptions() {
    QStringList captions{"Apply 2ms Fade Out AFTER point of removing silence",
                         "Check end of WAV files for silence and report rezult"};
    // One level per step, indexed by the same i that gives the sample count, so the array's 11
    // entries must match the loop bound below.
    const char* levels[] = {"-90.0", "-70.3", "-64.3", "-60.8", "-58.3", "-56.3",
                            "-54.7", "-53.4", "-52.2", "-51.2", "-50.3"};
    // Each step pairs 10 * i samples with levels[i]; for i = 3 the caption reads "+/-  30 samples
    // /  -60.8dB...".
    for (int i = 0; i < 11; ++i)
        captions << QString::asprintf("+/- %3d samples  /  %sdB...", 10 * i, levels[i]);
    return captions;
}

// Shared by two menus, the drum-sample group menu and the drum-multisample group menu, which must
// therefore list the same groups in the same order.
const QStringList kDrumGroups{"Generic Drums", "Kick", "Snare", "Claps",     "Toms",
                              "HiHats",        "Ride", "Crash", "Percussion"};

// Yields "OFF" and then "1" to "15", 16 captions in all.
QStringList offsetCaptions() {
    QStringList captions{"OFF"};
    for (int sectors = 1; sectors <= 15; ++sectors) captions << QString::number(sectors);
    return captions;
}

// "Undo" and "Redo" (Edit), "Where is this used?" (three pop-ups), "Prepare Samples For The
// Instrument..." (Tools) and "Preview AUTO position by NAME..." (files grid) are this desktop's
// own additions to the table.
QList<MenuCaptions> commandTable() {
    // Order of entries here does not matter, because the test copies them into a QMap keyed by
    // path; only the order of captions inside each entry is checked.
    return {
        {"", {"File", "Edit", "View", "Tools", "Assistants", "Settings"}},
        {"File",
         {"Clear ALL...", "Open Zavozid 3 Script File...", "Save Zavozid 3 Script File...",
          "Read Current Program Parameters from file...",
          "Save Current Program Parameters to file...",
          "Read System /Global/ Settings from file...", "Save System /Global/ Settings to file...",
          "Read Parameters ONLY - From Sampler Bank File Version 1,2,3...",
          "Open Zavozid 3  Bank File...",
          "Save Zavozid 3 Bank File - Version 5 (split to 4GB toms)...",
          "Export All Presets/Sounds/Multisamples Names to Text File...",
          "Export ALL Samples From Loaded Bank File...", "Exit"}},
        {"Edit", {"Undo", "Redo", "Calculate bank SIZE", "Reset Invalid Parameters"}},
        {"Edit > Reset Invalid Parameters",
         {"Reset Old (-64) Zone Transpose Values",
          "Reset OLD Program Transpose Value (-24), and set to +/-0"}},
        {"View", {"Show Note Number"}},
        {"Tools",
         {"Check / Auto-Fix invalid conditions",
          "Remove silence from START of WAV files included in multisamples",
          "Remove silence from END of WAV files included in multisamples",
          "Remove FIXED number of samples from START of WAV files",
          "Analize and find loudest audio level in group of WAV files...",
          "Normalize group of WAV files to -0.5dB audio level...", "Extract library common path",
          "Reform loaded script file to bank file",
          "Load Multisamples and programs from OLD Version Bank (Sampler 1)",
          "Update Factory Reset Part of KBB Bank File...",
          "Save ALL Used Multisamples Names To Multisamples Folders",
          "Check all WAV files for existing", "Revazev 2 to Zavozid 3...",
          "Prepare Samples For The Instrument..."}},
        {"Tools > Check / Auto-Fix invalid conditions",
         {"Check For UNUSED Multisamples...", "Remove UNUSED Multisamples...",
          "Check For Not Latin Chars In File Path And Names",
          R"(Check for doubled char "\\" in file path)",
          "Check Multisample Names For Invalid Chars", "Check for duplicated samples...",
          "Test for duplicated DRUM Samples...", "Check for FREE sounds, not used in any preset",
          "Check for duplicated SOUNDS", "Automatic Fix Duplicated Sounds...",
          "Check and auto fix sounds STEREO GROUP assignment...",
          "Check for SOUNDS, not assigned to any group",
          "Check for SOUNDS, assigned to GROUPS - EQUAL to current sound",
          "Check for SOUNDS, assigned to GROUPS - COMMON with current sound",
          "Reorganize all SOUNDS, remove Empty position and update PRESETS..."}},
        {"Tools > Remove silence from START of WAV files included in multisamples",
         {"Check Start of WAV files for silence and report result",
          "+/-   0  samples  /  -90.0dB...", "+/-   3  samples  /  -80.0dB...",
          "+/-  10  samples  /  -70.3dB..."}},
        {"Tools > Remove silence from END of WAV files included in multisamples",
         endSilenceCaptions()},
        {"Tools > Revazev 2 to Zavozid 3...",
         {"Import Revazev 2 Bank...",
          "Copy All SetList numbers from Revazev 2 to Zavozid 3 Bank - Update KBB",
          "Check for reverbs STEREO REVERB or KS REAL REVERB", "Fix S3 Preset Default Parameters",
          "Load DRUMS Info...", "Save DRUMS Info..."}},
        {"Assistants",
         {"Open Search Assistant...", "Open Bank Combinator Assistant...",
          "Open SD Card Write Assistant..."}},
        {"Settings",
         {"Play/View audio from WAV files", "Play/View audio from KBB bank",
          "Play first sample with level 0", "Audio Output Device"}},
        // One item per output device follows; the machine decides how many.
        {"Settings > Audio Output Device", {"DEFAULT WAVE OUT DEVICE"}},
        {"pop-up Remove Selected Preset...",
         {"Remove Selected Preset...", "Remove Multiple Presets..."}},
        {"pop-up Clear Bank Manager",
         {"Clear Bank Manager", "Open Zavozid 3 Script File in BANK Manager...",
          "Open Zavozid 3 Bank File in BANK Manager...",
          "Import Multisamples and Programs from OLD Version Bank (Sampler 1)"}},
        {"pop-up Remove Selected Program", {"Remove Selected Program"}},
        {"pop-up Remove Selected Sound...",
         {"Remove Selected Sound...", "Remove Multiple Sounds...",
          "Read Current Program Parameters from file...",
          "Save Current Program Parameters to file...", "Where is used this sound?",
          "Where is this used?", "What is size of this sound?",
          "Report All sounds with the same oscillator mode"}},
        {"pop-up Remove Selected Multisample...",
         {"Remove Selected Multisample...", "Remove Multiple Multisamples...",
          "Export Selected Multisample WAV Files...", "Where is used this multisample ?",
          "Where is this used?", "What is size of this multisample ?",
          "Find loudest WAV file in this multisample",
          "Normalize WAV files of multisample to -0.5dB..."}},
        {"pop-up Remove selected file/s",
         {"Remove selected file/s", "Add ONE WAV file to selected position...",
          "Add MULTIPLE WAV files - to AUTO position by NAME...",
          "Preview AUTO position by NAME...", "Select AUTO position criteria...",
          "Select AUTO import TRANSPOSE options", "Move assigned files 1 Octave Down...",
          "Move assigned files 1 Octave Up...", "Replace text in file path...",
          "Relink Library Folder...", "Open WAV File Location In Windows Explorer...",
          "Where is this used?"}},
        {"pop-up Remove selected file/s > Select AUTO position criteria...",
         {R"(Note NUMBER from 000 to 127 (" XXX"))", "Note NAME from C 0 to G10 (C#4),(D 3),(E 10)",
          "Note NAME from C0 to G10 (C#4),(D3),(E10)",
          "Note NAME from c0 to g10 (c#4),(d3),(e10) - b for Si"}},
        {"pop-up Remove selected file/s > Select AUTO import TRANSPOSE options",
         {"-48", "-36", "-24", "-12", "0", "+12", "+24", "+36", "+48"}},
        {"pop-up Remove selected Drum sample file/s",
         {"Remove selected Drum sample file/s", "Add ONE WAV file to selected position...",
          "Add MULTIPLE WAV files, starting from current position...",
          "Replace text in file path...", "Set samples DRUM Instrument Group",
          "Set samples start offset in sectors", "Open WAV file location in explorrer",
          "Show Total Assigned Drum Samples Count", "Export All DRUM Samples...",
          "Export Only Selected Drum Samples..."}},
        {"pop-up Remove selected Drum sample file/s > Set samples DRUM Instrument Group",
         kDrumGroups},
        {"pop-up Remove selected Drum sample file/s > Set samples start offset in sectors",
         offsetCaptions()},
        {"pop-up Remove selected Drum Multisample",
         {"Remove selected Drum Multisample", "Set Drum Multisample Name From Curent Sample Name",
          "Set Drum Multisample Group"}},
        {"pop-up Remove selected Drum Multisample > Set Drum Multisample Group", kDrumGroups},
        {"pop-up Set Velo Zone values from zone names",
         {"Set Velo Zone values from zone names",
          "Delete curent zone                     [CTRL + DEL]",
          "Delete curent zone and move next zones UP",
          "Insert zone at current position. Move next DOWN"}},
        {"pop-up Remove selected Drum Instrument", {"Remove selected Drum Instrument"}},
    };
}

// The captions of `menu` in order, and of its sub-menus under their paths.
void collect(const QMenu* menu, const QString& path, QMap<QString, QStringList>& menus) {
    // operator[] creates the entry even when the menu has no items, so an empty menu still shows
    // up as a key and must appear in the table.
    QStringList& captions = menus[path];
    // Recursion is depth-first: a sub-menu's title is appended to the parent's list before the
    // sub-menu's own captions are collected under the longer path.
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        captions << item->text();
        // The title stays in the parent's list as an ordinary caption, which is why the table
        // lists sub-menus by their titles as well.
        if (item->menu())
            collect(item->menu(), path + " > " + item->text(), menus);
    }
}

// A sub-menu's own item sits in its parent menu (or the menu bar); a pop-up menu's sits nowhere.
bool isSubMenu(const QMenu* menu) {
    // A menu counts as a sub-menu once its menuAction() has been added to some widget, such as the
    // menu bar or a parent menu; a context menu that is only popped up has none and returns false.
    return !menu->menuAction()->associatedObjects().isEmpty();
}

// The menu-bar menus are walked first under their titles; every other menu owned by the form is
// walked afterwards as a pop-up.
QMap<QString, QStringList> menusOf(const TForm1& form) {
    QMap<QString, QStringList> menus;
    QStringList titles;
    // Each top-level action is expected to carry a menu, because top->menu() is passed straight to
    // collect().
    for (const QAction* top : form.menuBar()->actions()) {
        titles << top->text();
        collect(top->menu(), top->text(), menus);
    }
    // The menu-bar titles are stored under the empty key, which the table's first entry mirrors.
    menus[""] = titles;
    // findChildren searches the whole object tree, so menu-bar menus and their sub-menus turn up
    // here as well; isSubMenu() skips them so they are not collected a second time under a pop-up
    // key.
    for (const QMenu* menu : form.findChildren<QMenu*>()) {
        if (isSubMenu(menu) || menu->actions().isEmpty())
            continue;
        // A pop-up is keyed by its first caption; two pop-ups with the same first caption would
        // append to one list.
        collect(menu, "pop-up " + menu->actions().first()->text(), menus);
    }
    return menus;
}

// Every question answered Yes; messages and reports only recorded.
class YesUi : public kb::ui::ScriptedUi {
public:
    // Always confirming lets each command carry on past its confirmation step instead of stopping
    // there.
    bool AskYesNo(std::string_view, std::string_view) override { return true; }
    // A Yes/No/Cancel question is answered Yes as well, never Cancel.
    kb::ui::Answer AskYesNoCancel(std::string_view, std::string_view) override {
        return kb::ui::Answer::Yes;
    }
};

}  // namespace

class MenuWalkTest : public QObject {
    Q_OBJECT
private slots:
    void captionsFollowTheCommandTable();
    void shortcuts();
    void everyEnabledCommandRunsOnce();
};

void MenuWalkTest::captionsFollowTheCommandTable() {
    // The form takes the UI object by reference, so ui must outlive form; declaring it first
    // guarantees that.
    YesUi ui;
    TForm1 form(ui);
    QMap<QString, QStringList> found = menusOf(form);
    // The device list depends on the machine, so only its first item, the default device, is
    // compared; the verify guarantees there is at least one.
    QStringList& devices = found["Settings > Audio Output Device"];
    QVERIFY(!devices.isEmpty());
    // Assigning through the reference trims the stored list itself, so the later comparison sees
    // just one device.
    devices = devices.mid(0, 1);

    // Setting KBANK_DUMP_MENUS prints every path with its captions joined by " | ", a format that
    // can be copied into the table.
    if (qEnvironmentVariableIsSet("KBANK_DUMP_MENUS")) {
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            qInfo().noquote() << it.key() << "=" << it.value().join(" | ");
    }

    QMap<QString, QStringList> expected;
    for (const MenuCaptions& menu : commandTable()) expected[menu.path] = menu.captions;
    // Comparing the sorted key lists first reports a missing or extra menu before any single
    // caption is checked.
    QCOMPARE(found.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QStringList& shown = found[it.key()];
        // Runs to the longer of the two lists so extra or missing items are reported too: with
        // four expected and three found, item 3 reads expected "<caption>", found "(nothing)".
        for (qsizetype i = 0; i < std::max(shown.size(), it.value().size()); ++i) {
            const QString want = i < it.value().size() ? it.value()[i] : "(nothing)";
            const QString have = i < shown.size() ? shown[i] : "(nothing)";
            QVERIFY2(want == have, qPrintable(QString("%1, item %2: expected \"%3\", found \"%4\"")
                                                  .arg(it.key())
                                                  .arg(i)
                                                  .arg(want, have)));
        }
    }
}

// Checks the fixed shortcuts on their menu items, that no key sequence is used twice, and the F1
// help window.
void MenuWalkTest::shortcuts() {
    YesUi ui;
    TForm1 form(ui);
    const QList<std::pair<const char*, QKeySequence>> keys{
        {"Open Zavozid 3 Script File...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Save Zavozid 3 Script File...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Open Search Assistant...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
    };
    for (const auto& [caption, sequence] : keys) {
        // findAction looks items up by caption, so a renamed caption fails here rather than
        // silently passing.
        QAction* item = form.findAction(caption);
        QVERIFY2(item, caption);
        QCOMPARE(item->shortcut(), sequence);
    }
    // No key runs two commands.
    QList<QKeySequence> taken;
    // Covers every QAction the form owns, not only menu items, so a shortcut on an action outside
    // the menus is checked for clashes too.
    for (const QAction* item : form.findChildren<QAction*>()) {
        if (item->shortcut().isEmpty())
            continue;
        QVERIFY2(!taken.contains(item->shortcut()), qPrintable(item->text()));
        taken << item->shortcut();
    }

    // F1 opens the help window, which names every shortcut with its command.
    form.show();
    // The window must be active, or the key clicks below would not reach the form's shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F1);
    auto* help = form.findChild<QDialog*>("shortcutsHelp");
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // The help window must be non-modal, so the user can keep working while it is open.
    QVERIFY(!help->isModal());
    // The lines are built from the form's actions, joined here as "<keys> = <menu path>" so whole
    // lines can be matched.
    const QList<kb::gui::ShortcutHelpLine> lines = kb::gui::ShortcutHelpLines(form);
    QStringList shown;
    for (const kb::gui::ShortcutHelpLine& line : lines) shown << line.keys + " = " + line.what;
    for (const char* line : {"Ctrl+O = File > Open Zavozid 3 Script File...",
                             "Ctrl+S = File > Save Zavozid 3 Script File...",
                             "Ctrl+Q = File > Exit", "Ctrl+Z = Edit > Undo",
                             "Ctrl+F = Assistants > Open Search Assistant...", "F1 = This help"}) {
        QVERIFY2(shown.contains(line), line);
    }
    // For example, seven distinct shortcuts in taken would require ten help lines.
    QCOMPARE(lines.size(), taken.size() - 1 + 4);  // F1's own action is not in a menu
#ifdef KBANK_SCREENSHOT_DIR
    QDir().mkpath(KBANK_SCREENSHOT_DIR);
    // The screenshot is taken only when the build defines KBANK_SCREENSHOT_DIR.
    help->grab().save(QString(KBANK_SCREENSHOT_DIR) + "/shortcuts_help.png");
#endif
    // A second F1 raises the same window.
    QTest::keyClick(&form, Qt::Key_F1);
    // The second F1 must reuse the existing help window rather than create a second one.
    QCOMPARE(form.findChildren<QDialog*>("shortcutsHelp").size(), 1);
    help->close();
    // QTRY_VERIFY keeps polling while the event loop runs, so a window removed after a delay still
    // passes; the window must be destroyed, not merely hidden.
    QTRY_VERIFY(form.findChildren<QDialog*>("shortcutsHelp").isEmpty());
}

namespace {

// A canonical WAV file of `frames` frames of a rising ramp.
void writeWav(const QString& path, int channels, uint32_t frames) {
    // Samples are 16-bit, two bytes each per channel: 4800 stereo frames give 19200 data bytes.
    const uint32_t dataBytes = frames * 2 * uint32_t(channels);
    uint8_t header[kb::bank::kCanonicalHeaderBytes];
    kb::bank::MakeCanonicalWavHeader(header, channels, dataBytes);
    QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
    // Loops once per 16-bit sample, channels interleaved, so every channel receives the same ramp.
    for (uint32_t i = 0; i < dataBytes / 2; ++i) {
        // Rises by 100 per sample from -10000 to 9900, then starts again every 200 samples,
        // staying well inside the int16 range.
        const int16_t v = int16_t((i % 200) * 100 - 10000);
        // Each sample is written least-significant byte first.
        bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    }
    QFile file(path);
    // On failure QVERIFY records the failure and returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A few of everything, pointing at real WAV files in `dir`, saved as a script there.
QString writeSmallBank(const QTemporaryDir& dir) {
    // All files live under the temporary directory and are removed together with it.
    const QString mono = dir.filePath("lib/Piano/C4.wav");
    const QString stereo = dir.filePath("lib/Piano/D4.wav");
    const QString kick = dir.filePath("drums/Kick 1.wav");
    QDir().mkpath(dir.filePath("lib/Piano"));
    QDir().mkpath(dir.filePath("drums"));
    writeWav(mono, 1, 4800);
    writeWav(stereo, 2, 4800);
    writeWav(kick, 1, 2400);

    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    // Only multisample 1 is filled, with two of its keys pointing at the mono and stereo files, so
    // commands that read WAV files find real audio.
    bank->multisampleAt(1).setName("Piano");
    bank->multisamplePath(1, 48) = mono.toStdString();
    bank->multisamplePath(1, 50) = stereo.toStdString();
    // Three sounds share multisample 1 in zone 0, which gives the duplicate and usage checks
    // something to find.
    for (size_t s : {0, 1, 2}) {
        bank->soundAt(s).setName("Grand");
        bank->soundAt(s).zone(0).setMultisample(1);
    }
    bank->presetAt(0).setName("Concert");
    // The preset's first upper part plays sound 1 and is switched on, so the bank has at least one
    // chain from preset through sound to files.
    bank->presetAt(0).upper(0).setSoundNumber(1);
    bank->presetAt(0).upper(0).setOn(true);
    bank->drumPath(1) = kick.toStdString();
    bank->drumSampleAt(1).setName("Kick 1");
    bank->globals().setSetListEntry(0, 0);
    // A plain ScriptedUi answers the save's own prompts; the YesUi is kept for the commands.
    kb::ui::ScriptedUi ui;
    const QString path = dir.filePath("small.kbs");
    // An empty path signals failure, which the caller checks.
    if (!kb::bank::SaveBankScript(*bank, path.toStdString(), ui))
        return {};
    return path;
}

bool sameBank(const kb::bank::Bank& a, const kb::bank::Bank& b) {
    // Compares the raw bank image byte for byte, then the multisample and drum file paths, which
    // the image comparison does not cover.
    return std::memcmp(a.image(), b.image(), kb::bank::kBankImageSize) == 0 &&
           std::ranges::equal(a.allMultisamplePaths(), b.allMultisamplePaths()) &&
           std::ranges::equal(a.drumPaths(), b.drumPaths());
}

// Every command item of every menu (sub-menus walked, separators and sub-menu titles left out).
QList<QAction*> commandItems(const TForm1& form) {
    // The same QAction can sit in more than one menu; the contains check keeps it to one entry so
    // it runs only once.
    QList<QAction*> items;
    for (const QMenu* menu : form.findChildren<QMenu*>()) {
        for (QAction* item : menu->actions()) {
            // Sub-menu titles are skipped because triggering them would only open a menu.
            if (!item->isSeparator() && !item->menu() && !items.contains(item))
                items << item;
        }
    }
    return items;
}

}  // namespace

void MenuWalkTest::everyEnabledCommandRunsOnce() {
    QTemporaryDir dir;
    // Without a saved script the walk has nothing to load, so the test stops right here.
    const QString script = writeSmallBank(dir);
    QVERIFY(!script.isEmpty());

    YesUi ui;
    // As in the other tests, ui is declared before form so it outlives it.
    TForm1 form(ui);
    // The stubs return an empty name or list, which commands treat as a cancelled dialog, so no
    // real file dialog opens and no file is picked.
    form.fileDialogs().open = [](const QString&, const QString&) { return QString(); };
    form.fileDialogs().openMany = [](const QString&, const QString&) { return QStringList(); };
    form.fileDialogs().save = [](const QString&, const QString&) { return QString(); };
    QStringList foldersShown;
    // Requests to show a folder are recorded instead of opening a system file browser.
    form.fileDialogs().showFolder = [&](const QString& folder) { foldersShown << folder; };
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    kb::bank::Workspace& ws = form.workspace();
    QVERIFY(kb::bank::OpenScriptCommand(ws, script.toStdString(), ui));
    // A snapshot of the bank as loaded, used to reset the workspace before each command.
    auto pristine = std::make_unique<kb::bank::Bank>();
    pristine->copyFrom(ws.working());
    const std::string currentPath = ws.currentBankPath();

    // Whatever a command opens modally (message boxes, file, folder and input dialogs) is
    // cancelled as soon as it shows.
    QStringList modals;
    // Every 10 ms the timer looks for an active modal widget; item->trigger() does not return
    // while a command's dialog runs its own event loop, so this is what lets the walk go on.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        modals << modal->metaObject()->className() + QString(" ") + modal->windowTitle();
        // A QDialog is rejected, the same as Cancel; any other modal window is only closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    closer.start();

    QList<QAction*> items = commandItems(form);
    // Exit last: it closes the window the other commands need.
    QAction* exit = form.findAction("Exit");
    // removeOne fails if Exit is missing from the menus, which stops the test before anything
    // runs.
    QVERIFY(items.removeOne(exit));
    items << exit;

    QElapsedTimer total;
    total.start();
    int ran = 0;
    for (QAction* item : items) {
        if (!item->isEnabled())
            continue;
        const QString caption = item->text();
        // Each command starts from the same small bank.
        if (!sameBank(ws.working(), *pristine) || !sameBank(ws.manager(), *pristine) ||
            ws.currentBankPath() != currentPath) {
            ws.working().copyFrom(*pristine);
            ws.manager().copyFrom(*pristine);
            ws.setCurrentBankPath(currentPath);
            // Refreshes the whole form after the copy, so the next command works on what is shown.
            form.Refresh(kb::gui::refresh::kAll);
        }
        // Each command starts with a new history, so an Undo run later finds no earlier command's
        // edits.
        ws.startNewHistory();
        // Clears what the scripted UI recorded, so the progress check below concerns this command
        // only.
        ui.clear();

        QElapsedTimer timer;
        timer.start();
        item->trigger();
        // Lets events queued by the command run before the checks below.
        QApplication::processEvents();
        if (qEnvironmentVariableIsSet("KBANK_WALK_TIMES"))
            qInfo("%6lld ms %s", static_cast<long long>(timer.elapsed()), qPrintable(caption));
        ++ran;
        // The time is measured after the command returns, so this flags a slow command rather than
        // stopping one.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(caption + " ran for over 20 s"));
        // After each command the form must no longer be busy, its menu bar must be enabled again,
        // and no progress window or modal dialog may remain.
        QVERIFY2(!form.commandRunning(), qPrintable(caption));
        QVERIFY2(form.menuBar()->isEnabled(), qPrintable(caption));
        QVERIFY2(!ui.progressOpen(), qPrintable(caption + " left its progress window open"));
        QVERIFY2(!QApplication::activeModalWidget(), qPrintable(caption));

        // Windows the command opened for the user (assistants, help) are closed again, and must
        // let themselves be closed.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Closes each visible window other than the form, such as an assistant or the help
            // window.
            if (window != &form && window->isVisible())
                window->close();
        }
        // Close events may be handled later, so they are processed before checking that every
        // window really went away.
        QApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY2(window == &form || !window->isVisible(),
                     qPrintable(caption + " left \"" + window->windowTitle() + "\" open"));
        }
        // A command that hid the form gets it shown again, so later commands have a window; only
        // Exit may leave it hidden.
        if (!form.isVisible() && item != exit)
            form.show();
    }
    closer.stop();
    qInfo("%d commands in %lld ms; %lld modal windows cancelled", ran,
          static_cast<long long>(total.elapsed()), static_cast<long long>(modals.size()));
    // A floor on how many commands ran, so a walk that quietly skipped most items, for example
    // because they were disabled, still fails.
    QVERIFY(ran > 100);
}

QTEST_MAIN(MenuWalkTest)
#include "menu_walk_test.moc"
