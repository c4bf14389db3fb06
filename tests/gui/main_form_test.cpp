// TForm1 with a scripted Ui: start state, selection, refresh, menus and the file commands.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/qt_ui.h"
#include "assistants/progress_form.h"
#include "files/script_file.h"
#include "editor/bank_models.h"
#include "editor/main_form.h"
#include "ui/scripted_ui.h"

using kb::gui::Page;
using kb::gui::TForm1;
namespace bank = kb::bank;
namespace refresh = kb::gui::refresh;

namespace {

// Every expected window title is this prefix followed by either the bank file's bare name or "No
// loaded bank!", so the tests compare whole titles rather than endings.
const QString kTitleStart = "Korvalith Zavozid 3 Bank Manager - Version: 1.02 / ";

// A scripted Ui that fails the test on an unexpected question and remembers, for each question,
// whether a command was running and the menus were disabled at that moment.
class FormUi : public kb::ui::ScriptedUi {
public:
    // The callback turns each complaint from the scripted Ui into a QTest failure. Because qFail
    // is called directly rather than through QFAIL, it records the failure but does not return
    // from the running test function.
    FormUi()
        : ScriptedUi(
              [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); }) {}

    // The snapshot is taken before the hook runs, so nothing the hook does can change what is
    // recorded. Only after the hook runs is the scripted answer taken from ScriptedUi.
    bool AskYesNo(std::string_view title, std::string_view text) override {
        // form stays null for a FormUi that was never wired to a window, as in startState.
        // Questions asked there are still answered, but nothing is recorded.
        if (form) {
            runningWhenAsked = form->commandRunning();
            menusEnabledWhenAsked = form->menuBar()->isEnabled();
            if (onQuestion)
                onQuestion();
        }
        return ScriptedUi::AskYesNo(title, text);
    }

    // init sets this only after the form exists, because the form's constructor needs the Ui
    // first.
    TForm1* form = nullptr;
    // Runs while the question is open, so it acts at the moment a command is waiting for an
    // answer.
    std::function<void()> onQuestion;
    // Both defaults are the values of an idle window, the opposite of what
    // commandDisablesTheMenusAndCannotReenter expects. If no question is ever asked, that test
    // fails rather than passing on untouched values.
    bool runningWhenAsked = false;
    bool menusEnabledWhenAsked = true;
};

// The text of a grid cell without the blanks that pad empty names.
QString cell(const QTableView* grid, int row, int column = kb::gui::kNameColumn) {
    return grid->model()->index(row, column).data().toString().trimmed();
}

// Moving the current index, rather than calling a form setter, goes through the same selection
// handling a click would, so the form's current preset, sound or multisample follows.
void selectRow(QTableView* grid, int row) {
    grid->setCurrentIndex(grid->model()->index(row, kb::gui::kNameColumn));
}

}  // namespace

// QtTest calls init before each slot and cleanup after it, so every test starts with a new, shown
// form over a new scripted Ui.
class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startState();
    void gridsHaveTheirHeadersAndLabels();
    void selectionFollowsTheGrids();
    void soundManagerGridDrivesTheCurrentSound();
    void soundManagerGridsAreFilledOnlyWhileShown();
    void managerPresetNamesRefreshOnlyOnThePresetsPage();
    void titleIsSetOnEveryRefresh();
    void refreshGaugeStepsThrough();
    void clearAllAnsweredYesClearsBothBanks();
    void clearAllAnsweredNoChangesNothing();
    void commandDisablesTheMenusAndCannotReenter();
    void openScriptShowsItsNamesAndTitle();
    void openMissingScriptKeepsTheWindowUsable();
    void clearBankManagerEmptiesTheManagerGrids();
    void uppersShowAndWriteTheCurrentPreset();
    void soundControlsShowAndWriteTheCurrentSound();
    void zoneListsFollowTheCurrentSound();
    void multisampleCommentFollowsTheCurrentMultisample();
    void menusInOrderWithOnlyBuiltCommandsEnabled();
    void calculateBankSizeShowsTheEstimate();
    void openScriptWithTheQtWindows();

private:
    // m_ui is declared before m_form, so on destruction the form, which holds a reference to the
    // Ui, goes first.
    std::unique_ptr<FormUi> m_ui;
    std::unique_ptr<TForm1> m_form;
};

// The Ui must exist before the form that refers to it, and the back pointer lets AskYesNo inspect
// the form. show() makes the window visible, which commandDisablesTheMenusAndCannotReenter later
// checks is still true.
void MainFormTest::init() {
    m_ui = std::make_unique<FormUi>();
    m_form = std::make_unique<TForm1>(*m_ui);
    m_ui->form = m_form.get();
    m_form->show();
}

// Any scripted answer left over means a question the test expected was never asked. The form is
// reset before the Ui because it refers to it.
void MainFormTest::cleanup() {
    QCOMPARE(m_ui->pendingAnswers(), size_t(0));
    m_form.reset();
    m_ui.reset();
}

// A local form is built here, instead of using m_form, so its start-up progress can be captured
// from the very first step.
void MainFormTest::startState() {
    std::vector<int> percents;
    FormUi ui;
    // The second constructor argument receives each start-up percentage. Four steps are expected:
    // 10, 40, 80 and 100.
    TForm1 form(ui, [&](int p) { percents.push_back(p); });
    QCOMPARE(percents, (std::vector<int>{10, 40, 80, 100}));
    // Record sizes are right, so start-up shows no box.
    QVERIFY(ui.boxes().empty());
    QCOMPARE(form.currentPage(), Page::Sounds);
    const QStringList captions{"Presets",         "Sounds",       "Multisamples",
                               "Sound Manager",   "Drum Samples", "Drum Multisamples",
                               "Drum Instruments"};
    QCOMPARE(form.pages()->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(form.pages()->tabText(i), captions[i]);
    // The first, second, a middle and the last row are sampled. On a fresh bank each shows the
    // empty-name placeholder.
    for (int row : {0, 1, 5000, 9999}) QCOMPARE(cell(form.presetGrid(), row), QString("- - -"));
    QCOMPARE(form.windowTitle(), kTitleStart + "No loaded bank!");
    QCOMPARE(form.currentPreset(), 0);
    QCOMPARE(form.currentSound(), 0);
    // The multisample starts at 1 while the preset and sound start at 0, because multisample
    // numbering starts at one (see the grids' first labels below).
    QCOMPARE(form.currentMultisample(), 1);
}

void MainFormTest::gridsHaveTheirHeadersAndLabels() {
    struct Expected {
        QTableView* grid;
        int rows;
        QString header0, header1, first, last;
    };
    // The multisample grid has 9999 rows labelled MS0001 to MS9999, one fewer than the other
    // grids, which run from 0000 to 9999.
    const Expected grids[] = {
        {m_form->presetGrid(), 10000, "Number", "Preset Name (32 chars)", "0000", "9999"},
        {m_form->managerPresetGrid(), 10000, "Number", "Preset Name (32 chars)", "0000", "9999"},
        {m_form->soundGrid(), 10000, "Number", "Sound Name (16 chars)", "0000", "9999"},
        {m_form->mainSoundManagerGrid(), 10000, "Num", "Program Name", "0000", "9999"},
        {m_form->bank2SoundManagerGrid(), 10000, "Num", "Program Name", "0000", "9999"},
        {m_form->multisampleGrid(), 9999, "MS Num", "MS Name (16 chars)", "MS0001", "MS9999"},
    };
    for (const Expected& e : grids) {
        const QAbstractItemModel* model = e.grid->model();
        QCOMPARE(model->rowCount(), e.rows);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), e.header0);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), e.header1);
        // Number cells are zero-padded to four digits. For example, row 0 reads "0000" and the
        // multisample grid's row 0 reads "MS0001".
        QCOMPARE(cell(e.grid, 0, kb::gui::kNumberColumn), e.first);
        QCOMPARE(cell(e.grid, e.rows - 1, kb::gui::kNumberColumn), e.last);
        // Fixed row heights: 10,000 rows must never be measured one by one.
        QCOMPARE(e.grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
    // The eight upper lists and the twenty zone lists share one model each.
    for (size_t n = 0; n < 8; ++n) {
        // The comparison is of model pointers, so all eight combo boxes show the very same model,
        // and one refresh of it updates every list.
        QCOMPARE(m_form->upperSoundList(n)->model(), m_form->soundListModel());
    }
    for (size_t z = 0; z < 20; ++z) {
        QCOMPARE(m_form->zoneMultisampleList(z)->model(), m_form->multisampleListModel());
    }
}

void MainFormTest::selectionFollowsTheGrids() {
    m_form->showPage(Page::Presets);
    selectRow(m_form->presetGrid(), 9999);
    QCOMPARE(m_form->currentPreset(), 9999);
    selectRow(m_form->managerPresetGrid(), 1234);
    QCOMPARE(m_form->currentManagerPreset(), 1234);

    m_form->showPage(Page::Sounds);
    selectRow(m_form->soundGrid(), 9999);
    QCOMPARE(m_form->currentSound(), 9999);

    m_form->showPage(Page::Multisamples);
    // With 9999 rows the last row index is 9998.
    const int lastRow = m_form->multisampleGrid()->model()->rowCount() - 1;
    QCOMPARE(cell(m_form->multisampleGrid(), lastRow, kb::gui::kNumberColumn), QString("MS9999"));
    selectRow(m_form->multisampleGrid(), lastRow);
    // Grid rows map to multisample numbers by adding one: row 9998 gives 9999 and row 0 gives 1.
    QCOMPARE(m_form->currentMultisample(), 9999);
    selectRow(m_form->multisampleGrid(), 0);
    QCOMPARE(m_form->currentMultisample(), 1);
}

// A row picked in the main bank's manager grid becomes the current sound and moves the sound grid
// with it. The second bank's grid only moves its own current sound.
void MainFormTest::soundManagerGridDrivesTheCurrentSound() {
    m_form->showPage(Page::SoundManager);
    selectRow(m_form->mainSoundManagerGrid(), 77);
    QCOMPARE(m_form->currentSound(), 77);
    QCOMPARE(m_form->soundGrid()->currentIndex().row(), 77);
    selectRow(m_form->bank2SoundManagerGrid(), 12);
    QCOMPARE(m_form->currentManagerSound(), 12);
    QCOMPARE(m_form->currentSound(), 77);
}

// refreshCount counts fills of each manager model. The Sounds page is shown at start, so neither
// kAll nor kSoundManager may fill them yet.
void MainFormTest::soundManagerGridsAreFilledOnlyWhileShown() {
    auto* main = m_form->mainSoundManagerModel();
    auto* bank2 = m_form->bank2SoundManagerModel();
    const int mainBefore = main->refreshCount();
    const int bank2Before = bank2->refreshCount();
    m_form->Refresh(refresh::kAll);
    m_form->Refresh(refresh::kSoundManager);
    QCOMPARE(main->refreshCount(), mainBefore);
    QCOMPARE(bank2->refreshCount(), bank2Before);

    // Names are written straight into both banks with no refresh. They can only reach the grids
    // through the fill done on showing the page.
    m_form->workspace().working().soundAt(3).setName("Main Three");
    m_form->workspace().manager().soundAt(4).setName("Bank2 Four");
    m_form->showPage(Page::SoundManager);
    QCOMPARE(main->refreshCount(), mainBefore + 1);
    QCOMPARE(bank2->refreshCount(), bank2Before + 1);
    QCOMPARE(cell(m_form->mainSoundManagerGrid(), 3), QString("Main Three"));
    QCOMPARE(cell(m_form->bank2SoundManagerGrid(), 4), QString("Bank2 Four"));
    // While the page is shown, kSoundManager fills it again, giving two fills since the start: one
    // from showing and one here.
    m_form->Refresh(refresh::kSoundManager);
    QCOMPARE(main->refreshCount(), mainBefore + 2);

    // After leaving the page, kAll adds no fill. bank2 stays at two, showing its fills came only
    // from the show and the kSoundManager refresh.
    m_form->showPage(Page::Presets);
    const int afterLeaving = main->refreshCount();
    m_form->Refresh(refresh::kAll);
    QCOMPARE(main->refreshCount(), afterLeaving);
    QCOMPARE(bank2->refreshCount(), bank2Before + 2);
}

// The manager preset model is filled only while the Presets page is shown. Showing that page may
// fill it more than once, so only "more than before" is checked there.
void MainFormTest::managerPresetNamesRefreshOnlyOnThePresetsPage() {
    auto* manager = m_form->managerPresetModel();
    const int before = manager->refreshCount();
    m_form->Refresh(refresh::kPresets);  // the Sounds page is shown
    QCOMPARE(manager->refreshCount(), before);
    m_form->showPage(Page::Presets);
    const int shown = manager->refreshCount();
    QVERIFY(shown > before);
    m_form->Refresh(refresh::kPresets);
    QCOMPARE(manager->refreshCount(), shown + 1);
}

// The title ends with the file name after the last separator, whether that is '/' or '\', and a
// bare name is used as is. Letter case is kept, for example "Rock.KBB".
void MainFormTest::titleIsSetOnEveryRefresh() {
    const struct {
        std::string path;
        QString ending;
    } cases[] = {
        {"/home/user/Banks/Pop.KBS", "Pop.KBS"},
        {"C:\\Banks\\Rock.KBB", "Rock.KBB"},
        {"Plain.kbs", "Plain.kbs"},
    };
    for (const auto& c : cases) {
        m_form->workspace().setCurrentBankPath(c.path);
        m_form->Refresh(refresh::kFiles);
        QCOMPARE(m_form->windowTitle(), kTitleStart + c.ending);
    }
}

// Connected before the refresh, so only the values this kAll refresh sets are recorded: 0, 10, 30
// and then 90.
void MainFormTest::refreshGaugeStepsThrough() {
    std::vector<int> values;
    connect(m_form->refreshGauge(), &QProgressBar::valueChanged, this,
            [&](int v) { values.push_back(v); });
    m_form->Refresh(refresh::kAll);
    QCOMPARE(values, (std::vector<int>{0, 10, 30, 90}));
}

// Names in both banks and a path are set, and then the view is refreshed, so the clear has
// something visible to undo.
void MainFormTest::clearAllAnsweredYesClearsBothBanks() {
    m_form->workspace().working().presetAt(17).setName("Kept Until Cleared");
    m_form->workspace().manager().soundAt(2).setName("Manager Sound");
    m_form->workspace().setCurrentBankPath("/banks/Live.KBS");
    m_form->Refresh(refresh::kAll);
    QCOMPARE(cell(m_form->presetGrid(), 17), QString("Kept Until Cleared"));

    // One yes is queued for the single confirmation that clearAll asks.
    m_ui->yes();
    QVERIFY(m_form->clearAll());
    QCOMPARE(m_ui->boxes().back().title, std::string("Clear ALL"));
    QCOMPARE(m_ui->boxes().back().text, std::string("Are You Sure ?"));
    QCOMPARE(cell(m_form->presetGrid(), 17), QString("- - -"));
    // The manager bank is read directly through SoundNameToText, since no manager grid is on
    // screen to show its sounds.
    QCOMPARE(
        QString::fromStdString(bank::SoundNameToText(m_form->workspace().manager(), 2)).trimmed(),
        QString("- - -"));
    // Clearing also forgets the bank path, so the title falls back to the no-bank text.
    QCOMPARE(m_form->windowTitle(), kTitleStart + "No loaded bank!");
}

// The same setup as the yes case, but the answer is no. clearAll then reports false and leaves
// both banks, the grid and the title as they were.
void MainFormTest::clearAllAnsweredNoChangesNothing() {
    m_form->workspace().working().presetAt(17).setName("Still Here");
    m_form->workspace().manager().soundAt(2).setName("Manager Sound");
    m_form->workspace().setCurrentBankPath("/banks/Live.KBS");
    m_form->Refresh(refresh::kAll);
    m_ui->no();
    QVERIFY(!m_form->clearAll());
    QCOMPARE(cell(m_form->presetGrid(), 17), QString("Still Here"));
    // No trimming here: the stored name comes back exactly as it was set.
    QCOMPARE(QString::fromStdString(bank::SoundNameToText(m_form->workspace().manager(), 2)),
             QString("Manager Sound"));
    QCOMPARE(m_form->windowTitle(), kTitleStart + "Live.KBS");
}

// nestedResult starts as true, so the later check that it is false proves the hook ran and that
// the nested clearAll refused.
void MainFormTest::commandDisablesTheMenusAndCannotReenter() {
    bool nestedResult = true;
    m_ui->onQuestion = [&] {
        // A second command started from events let through during the first does nothing.
        nestedResult = m_form->clearAll();
        // Nor can the window be closed under the running command.
        m_form->close();
    };
    // Exactly one answer is queued. The single box counted afterwards shows the nested call asked
    // nothing.
    m_ui->no();
    m_form->clearAll();
    QVERIFY(m_ui->runningWhenAsked);
    QVERIFY(!m_ui->menusEnabledWhenAsked);
    QVERIFY(!nestedResult);
    QCOMPARE(m_ui->boxes().size(), size_t(1));
    // Once the command returns, the running flag is cleared and the menus and pages are enabled
    // again.
    QVERIFY(!m_form->commandRunning());
    QVERIFY(m_form->menuBar()->isEnabled());
    QVERIFY(m_form->pages()->isEnabled());
    // The close attempted during the question was refused, so the window is still shown.
    QVERIFY(m_form->isVisible());
}

// A script is written by SaveBankScript from a cleared bank with three names set at the extremes.
// The inner scope ends the source bank before the form loads the file.
void MainFormTest::openScriptShowsItsNamesAndTitle() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Studio Set.KBS");
    {
        auto source = std::make_unique<bank::Bank>();
        bank::ClearBank(*source);
        source->presetAt(9999).setName("Last Preset");
        source->soundAt(12).setName("Warm Pad");
        source->multisampleAt(9999).setName("Last Multisample");
        kb::ui::ScriptedUi quiet;
        QVERIFY(bank::SaveBankScript(*source, path.toStdString(), quiet));
    }
    // Loading sets the path, refreshes the grids and the shared sound list, and reports the
    // outcome as a "Title|Text" message.
    QVERIFY(m_form->openScriptFile(path));
    QCOMPARE(m_form->windowTitle(), kTitleStart + "Studio Set.KBS");
    QCOMPARE(QString::fromStdString(m_form->workspace().currentBankPath()), path);
    QCOMPARE(cell(m_form->presetGrid(), 9999), QString("Last Preset"));
    QCOMPARE(cell(m_form->soundGrid(), 12), QString("Warm Pad"));
    // Multisample 9999 sits on row 9998, one below its number.
    QCOMPARE(cell(m_form->multisampleGrid(), 9998), QString("Last Multisample"));
    // The upper sound list is indexed by sound number, and each entry reads as the four-digit
    // number followed by the name.
    QCOMPARE(m_form->upperSoundList(0)->model()->index(12, 0).data().toString(),
             QString("0012 Warm Pad"));
    QVERIFY(!m_ui->messages().empty());
    QCOMPARE(m_ui->messages().back(), std::string("Info|Script loading OK!"));

    // A yes is queued so the later clearAll goes ahead and returns the window to its empty state.
    m_ui->yes();
    m_form->clearAll();
    QCOMPARE(m_form->windowTitle(), kTitleStart + "No loaded bank!");
    QCOMPARE(cell(m_form->presetGrid(), 9999), QString("- - -"));
}

// The load's result is ignored. With no answers queued, any yes/no question here would fail the
// test, and afterwards the window must be idle with the bank still empty.
void MainFormTest::openMissingScriptKeepsTheWindowUsable() {
    QTemporaryDir dir;
    m_form->openScriptFile(dir.filePath("missing.kbs"));
    QVERIFY(!m_form->commandRunning());
    QVERIFY(m_form->menuBar()->isEnabled());
    QCOMPARE(cell(m_form->presetGrid(), 0), QString("- - -"));
}

// The working and manager banks get different names at the same preset, so clearing one is
// distinguishable from clearing the other.
void MainFormTest::clearBankManagerEmptiesTheManagerGrids() {
    m_form->workspace().manager().presetAt(5).setName("Manager Preset");
    m_form->workspace().working().presetAt(5).setName("Working Preset");
    m_form->showPage(Page::Presets);
    QCOMPARE(cell(m_form->managerPresetGrid(), 5), QString("Manager Preset"));
    QAction* clear = nullptr;
    // The action is found by its caption in the manager grid's pop-up menu and triggered as a
    // click would.
    for (QAction* a : m_form->managerPopupMenu()->actions()) {
        if (a->text() == "Clear Bank Manager")
            clear = a;
    }
    QVERIFY(clear && clear->isEnabled());
    clear->trigger();
    QCOMPARE(cell(m_form->managerPresetGrid(), 5), QString("- - -"));
    QCOMPARE(cell(m_form->presetGrid(), 5), QString("Working Preset"));
    // This clear asks no confirmation, unlike Clear ALL.
    QVERIFY(m_ui->boxes().empty());
}

// Preset 3's upper 1 is switched on and pointed at sound 42, and its upper 7 is pointed at the
// last sound.
void MainFormTest::uppersShowAndWriteTheCurrentPreset() {
    bank::Bank& working = m_form->workspace().working();
    working.soundAt(42).setName("Choir");
    working.presetAt(3).upper(1).setOn(true);
    working.presetAt(3).upper(1).setSoundNumber(42);
    working.presetAt(3).upper(7).setSoundNumber(9999);
    // Refreshing the sounds puts "Choir" into the shared sound list model before the preset is
    // selected.
    m_form->Refresh(refresh::kSounds);
    m_form->showPage(Page::Presets);
    selectRow(m_form->presetGrid(), 3);
    QVERIFY(m_form->upperOnBox(1)->isChecked());
    QCOMPARE(m_form->upperSoundList(1)->currentIndex(), 42);
    QCOMPARE(m_form->upperSoundList(1)->currentText(), QString("0042 Choir"));
    QCOMPARE(m_form->upperSoundList(7)->currentIndex(), 9999);
    // Check boxes are captioned from one, so upper index 1 reads "2".
    QCOMPARE(m_form->upperOnBox(1)->text(), QString("2"));

    // Toggling the box and moving the list write straight into the current preset, with no refresh
    // in between.
    m_form->upperOnBox(1)->setChecked(false);
    m_form->upperSoundList(2)->setCurrentIndex(77);
    QVERIFY(!working.presetAt(3).upper(1).isOn());
    QCOMPARE(int(working.presetAt(3).upper(2).soundNumber()), 77);
    // Another preset's uppers are untouched.
    QCOMPARE(int(working.presetAt(4).upper(2).soundNumber()),
             int(working.presetAt(5).upper(2).soundNumber()));
}

// Sound 8 gets one group flag and oscillator mode 5. Selecting it must show both.
void MainFormTest::soundControlsShowAndWriteTheCurrentSound() {
    bank::Bank& working = m_form->workspace().working();
    working.soundAt(8).setInGroup(bank::SoundGroup::Brass, true);
    working.soundAt(8).setOscillatorMode(5);
    selectRow(m_form->soundGrid(), 8);
    // Group check boxes are indexed by the SoundGroup value. Box 0 is the Piano flag, as the write
    // below shows.
    const auto brass = size_t(bank::SoundGroup::Brass);
    QVERIFY(m_form->soundGroupBox(brass)->isChecked());
    QVERIFY(!m_form->soundGroupBox(0)->isChecked());
    // The oscillator list's index equals the mode number.
    QCOMPARE(m_form->oscillatorModeList()->currentIndex(), 5);

    m_form->soundGroupBox(0)->setChecked(true);
    m_form->oscillatorModeList()->setCurrentIndex(7);
    QVERIFY(working.soundAt(8).inGroup(bank::SoundGroup::Piano));
    QCOMPARE(int(working.soundAt(8).oscillatorMode()), 7);
    // The neighbouring sound 9 stays out of the Piano group.
    QVERIFY(!working.soundAt(9).inGroup(bank::SoundGroup::Piano));
}

// Zone lists are indexed by multisample number directly. For example, index 5 shows "MS0005
// Bells", unlike the grid, where multisample 5 is row 4.
void MainFormTest::zoneListsFollowTheCurrentSound() {
    bank::Bank& working = m_form->workspace().working();
    working.multisampleAt(5).setName("Bells");
    working.soundAt(2).zone(0).setMultisample(5);
    working.soundAt(2).zone(19).setMultisample(9999);
    // Refreshing the multisamples loads the "Bells" name into the shared zone list model before
    // sound 2 is selected.
    m_form->Refresh(refresh::kMultisamples);
    selectRow(m_form->soundGrid(), 2);
    QCOMPARE(m_form->zoneMultisampleList(0)->currentText(), QString("MS0005 Bells"));
    QCOMPARE(m_form->zoneMultisampleList(19)->currentIndex(), 9999);
    // A zone that was never set shows "No Multisample".
    QCOMPARE(m_form->zoneMultisampleList(1)->currentText(), QString("No Multisample"));

    // Picking index 6 in zone 1's list writes multisample 6 into that zone only, and zone 0 keeps
    // 5.
    m_form->zoneMultisampleList(1)->setCurrentIndex(6);
    QCOMPARE(int(working.soundAt(2).zone(1).multisample()), 6);
    QCOMPARE(int(working.soundAt(2).zone(0).multisample()), 5);
}

// Row 9 is multisample 10. The refresh after selecting loads that multisample's comment into the
// editor.
void MainFormTest::multisampleCommentFollowsTheCurrentMultisample() {
    bank::Bank& working = m_form->workspace().working();
    working.multisampleAt(10).setComment("Recorded in hall B");
    m_form->showPage(Page::Multisamples);
    selectRow(m_form->multisampleGrid(), 9);  // MS0010
    m_form->Refresh(refresh::kMultisamples);
    QCOMPARE(m_form->multisampleComment()->toPlainText(), QString("Recorded in hall B"));
    // Setting the editor's text writes the comment back at once, and only to multisample 10.
    m_form->multisampleComment()->setPlainText("Edited");
    QCOMPARE(QString::fromStdString(working.multisampleAt(10).comment()), QString("Edited"));
    QCOMPARE(QString::fromStdString(working.multisampleAt(9).comment()).trimmed(), QString());
}

// The menu bar's titles are checked in order, then the File menu's items in order with separators
// skipped.
void MainFormTest::menusInOrderWithOnlyBuiltCommandsEnabled() {
    QStringList titles;
    for (QAction* a : m_form->menuBar()->actions()) titles << a->text();
    QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Tools", "Assistants", "Settings"}));

    QStringList fileItems;
    for (QAction* a : m_form->menuBar()->actions().first()->menu()->actions()) {
        if (!a->isSeparator())
            fileItems << a->text();
    }
    QCOMPARE(fileItems,
             (QStringList{"Clear ALL...", "Open Zavozid 3 Script File...",
                          "Save Zavozid 3 Script File...",
                          "Read Current Program Parameters from file...",
                          "Save Current Program Parameters to file...",
                          "Read System /Global/ Settings from file...",
                          "Save System /Global/ Settings to file...",
                          "Read Parameters ONLY - From Sampler Bank File Version 1,2,3...",
                          "Open Zavozid 3  Bank File...",
                          "Save Zavozid 3 Bank File - Version 5 (split to 4GB toms)...",
                          "Export All Presets/Sounds/Multisamples Names to Text File...",
                          "Export ALL Samples From Loaded Bank File...", "Exit"}));

    // Every enabled leaf action in any menu of the window, including pop-ups and submenus, is
    // listed here and in the additions below. Duplicated captions appear once per action.
    const QStringList enabled{"Clear ALL...",
                              "Open Zavozid 3 Script File...",
                              "Save Zavozid 3 Script File...",
                              "Open Zavozid 3  Bank File...",
                              "Save Zavozid 3 Bank File - Version 5 (split to 4GB toms)...",
                              "Calculate bank SIZE",
                              "Exit",
                              "Clear Bank Manager",
                              "Open Zavozid 3 Bank File in BANK Manager...",
                              "Prepare Samples For The Instrument...",
                              "Open SD Card Write Assistant...",
                              "Open Bank Combinator Assistant...",
                              "Show Note Number",
                              "Remove selected file/s",
                              "Add ONE WAV file to selected position...",
                              "Add MULTIPLE WAV files - to AUTO position by NAME...",
                              "Preview AUTO position by NAME...",
                              "Note NUMBER from 000 to 127 (\" XXX\")",
                              "Note NAME from C 0 to G10 (C#4),(D 3),(E 10)",
                              "Note NAME from C0 to G10 (C#4),(D3),(E10)",
                              "Note NAME from c0 to g10 (c#4),(d3),(e10) - b for Si",
                              "-48", "-36", "-24", "-12", "0", "+12", "+24", "+36", "+48",
                              "Move assigned files 1 Octave Down...",
                              "Move assigned files 1 Octave Up...",
                              "Open WAV File Location In Windows Explorer...",
                              "Play/View audio from WAV files",
                              "Play/View audio from KBB bank",
                              "Play first sample with level 0",
                              "DEFAULT WAVE OUT DEVICE",
                              "Export ALL Samples From Loaded Bank File...",
                              "Export Selected Multisample WAV Files...",
                              "Extract library common path",
                              "Save ALL Used Multisamples Names To Multisamples Folders",
                              "Import Revazev 2 Bank...",
                              "Copy All SetList numbers from Revazev 2 to Zavozid 3 Bank - Update KBB"};
    // One entry per audio output is added, so the expected list depends on the machine's devices
    // when the test runs.
    QStringList expected = enabled;
    // One item per audio output found at start, after "DEFAULT WAVE OUT DEVICE".
    for (const QAudioDevice& device : QMediaDevices::audioOutputs()) expected << device.description();
    // Audio tools.
    expected << "Apply 2ms Fade Out AFTER point of removing silence"
             << "Check end of WAV files for silence and report rezult"
             << "Check Start of WAV files for silence and report result"
             << "+/-   0  samples  /  -90.0dB..." << "+/-   3  samples  /  -80.0dB..."
             << "+/-  10  samples  /  -70.3dB..."
             << "Remove FIXED number of samples from START of WAV files"
             << "Analize and find loudest audio level in group of WAV files..."
             << "Normalize group of WAV files to -0.5dB audio level..."
             << "Find loudest WAV file in this multisample"
             << "Normalize WAV files of multisample to -0.5dB...";
    // Eleven captions are built with thresholds 0 to 100 in steps of 10, each paired with its
    // level. For example, the third is "+/-  20 samples  /  -64.3dB..." and the last is "+/- 100
    // samples  /  -50.3dB...".
    int threshold = 0;
    for (const char* level : {"-90.0", "-70.3", "-64.3", "-60.8", "-58.3", "-56.3", "-54.7",
                              "-53.4", "-52.2", "-51.2", "-50.3"}) {
        expected << QString::asprintf("+/- %3d samples  /  %sdB...", threshold, level);
        threshold += 10;
    }
    // Side files: the first two also in the sound grid's pop-up menu.
    expected << "Read Current Program Parameters from file..."
             << "Read Current Program Parameters from file..."
             << "Save Current Program Parameters to file..."
             << "Save Current Program Parameters to file..."
             << "Read System /Global/ Settings from file..."
             << "Save System /Global/ Settings to file..." << "Load DRUMS Info..."
             << "Save DRUMS Info..."
             << "Export All Presets/Sounds/Multisamples Names to Text File...";
    // Consistency checks, sizes and where-used.
    expected << "Check For UNUSED Multisamples..."
             << "Remove UNUSED Multisamples..."
             << "Check For Not Latin Chars In File Path And Names"
             << "Check for doubled char \"\\\\\" in file path"
             << "Check Multisample Names For Invalid Chars"
             << "Check for duplicated samples..."
             << "Test for duplicated DRUM Samples..."
             << "Check for duplicated SOUNDS"
             << "Check for FREE sounds, not used in any preset"
             << "Automatic Fix Duplicated Sounds..."
             << "Check and auto fix sounds STEREO GROUP assignment..."
             << "Check for SOUNDS, not assigned to any group"
             << "Check for SOUNDS, assigned to GROUPS - EQUAL to current sound"
             << "Check for SOUNDS, assigned to GROUPS - COMMON with current sound"
             << "Check all WAV files for existing"
             << "Check for reverbs STEREO REVERB or KS REAL REVERB"
             << "Where is used this sound?"
             << "What is size of this sound?"
             << "Report All sounds with the same oscillator mode"
             << "Where is used this multisample ?"
             << "What is size of this multisample ?"
             << "Where is this used?"
             << "Where is this used?"
             << "Where is this used?";
    // Previous-generation imports: parameters only, and the formats nobody knows (a message).
    expected << "Read Parameters ONLY - From Sampler Bank File Version 1,2,3..."
             << "Load Multisamples and programs from OLD Version Bank (Sampler 1)"
             << "Import Multisamples and Programs from OLD Version Bank (Sampler 1)"
             << "Update Factory Reset Part of KBB Bank File...";
    // Removals, the sound reorganisation, the path commands and the manager bank's script.
    expected << "Remove Selected Preset..." << "Remove Multiple Presets..." << "Remove Selected Sound..."
             << "Remove Multiple Sounds..." << "Remove Selected Program" << "Remove Selected Multisample..."
             << "Remove Multiple Multisamples..."
             << "Reorganize all SOUNDS, remove Empty position and update PRESETS..."
             << "Replace text in file path..." << "Replace text in file path..." << "Relink Library Folder..."
             << "Open Zavozid 3 Script File in BANK Manager...";
    // Drum pages' pop-up menus.
    expected << "Remove selected Drum sample file/s" << "Add ONE WAV file to selected position..."
             << "Add MULTIPLE WAV files, starting from current position..."
             << "Remove selected Drum Multisample" << "Set Drum Multisample Name From Curent Sample Name"
             << "Set Velo Zone values from zone names" << "Delete curent zone                     [CTRL + DEL]"
             << "Delete curent zone and move next zones UP" << "Insert zone at current position. Move next DOWN"
             << "Remove selected Drum Instrument" << "OFF" << "Export All DRUM Samples...";
    // Assistants.
    expected << "Open Search Assistant...";
    // Fifteen numbered items, 1 to 15, are each enabled.
    for (int sectors = 1; sectors <= 15; ++sectors) expected << QString::number(sectors);
    // The drum category names are added twice, once for each of two menus that list them.
    for (int copy = 0; copy < 2; ++copy) {
        expected << "Generic Drums" << "Kick" << "Snare" << "Claps" << "Toms" << "HiHats" << "Ride" << "Crash"
                 << "Percussion";
    }
    // Actions that open a submenu are skipped, because their submenu's own items are counted
    // instead.
    QStringList foundEnabled;
    for (const QMenu* menu : m_form->findChildren<QMenu*>()) {
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && !a->menu() && a->isEnabled())
                foundEnabled << a->text();
        }
    }
    // Both lists are sorted, so order across menus does not matter, but duplicates still count: an
    // action missing or added once fails the comparison.
    foundEnabled.sort();
    expected.sort();
    QCOMPARE(foundEnabled, expected);

    // These captions must exist whether enabled or not. Several, such as Undo and Redo, are absent
    // from the enabled list, so they exist but are disabled.
    for (const char* caption :
         {"Check for doubled char \"\\\\\" in file path", "Reform loaded script file to bank file",
          "+/- 100 samples  /  -50.3dB...", "+/-  10  samples  /  -70.3dB...",
          "DEFAULT WAVE OUT DEVICE", "Open Zavozid 3 Script File in BANK Manager...",
          "Remove Selected Program", "What is size of this multisample ?",
          "Replace text in file path...", "Undo", "Redo"}) {
        QVERIFY2(m_form->findAction(caption), caption);
    }
    // The default output device starts as the checked choice.
    QVERIFY(m_form->findAction("DEFAULT WAVE OUT DEVICE")->isChecked());
}

// The estimate arrives in a message box titled "Sample Editor".
void MainFormTest::calculateBankSizeShowsTheEstimate() {
    m_form->calculateBankSize();
    const auto& boxes = m_ui->boxes();
    QVERIFY(!boxes.empty());
    QCOMPARE(boxes.back().title, std::string("Sample Editor"));
    // A cleared bank: 296,089,600 + 512 + 8,209,376 + 512 bytes.
    QVERIFY2(boxes.back().text.find("304 300 000 bytes") != std::string::npos,
             boxes.back().text.c_str());
}

// The real windows: the load's outcome arrives in a message box once its progress window has
// closed, and the main window is usable afterwards.
void MainFormTest::openScriptWithTheQtWindows() {
    // The same kind of script is written as in openScriptShowsItsNamesAndTitle, here with one
    // sound name.
    QTemporaryDir dir;
    const QString path = dir.filePath("Qt.KBS");
    {
        auto source = std::make_unique<bank::Bank>();
        bank::ClearBank(*source);
        source->soundAt(1).setName("Seen In Qt");
        kb::ui::ScriptedUi quiet;
        QVERIFY(bank::SaveBankScript(*source, path.toStdString(), quiet));
    }
    // QtUi shows real windows. The form is given as the parent window before it is shown.
    kb::gui::QtUi ui;
    TForm1 form(ui);
    ui.setParentWindow(&form);
    form.show();

    QStringList boxes;
    // Starts as true, so the final check only passes if a box was seen while no progress window
    // existed.
    bool progressOpenAtBox = true;
    // Real message boxes block inside their own event loop, so this 1 ms timer keeps firing during
    // openScriptFile. It records each visible box, notes whether the progress window still exists,
    // and accepts the box so the load can go on.
    QTimer watcher;
    watcher.setInterval(1);
    connect(&watcher, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                boxes << box->windowTitle() + "|" + box->text();
                progressOpenAtBox = ui.progressWindow() != nullptr;
                box->accept();
            }
        }
    });
    watcher.start();
    QVERIFY(form.openScriptFile(path));
    // The timer is stopped before the checks so it cannot act on anything shown later.
    watcher.stop();
    QCOMPARE(boxes, QStringList{"Info|Script loading OK!"});
    QVERIFY(!ui.progressWindow());
    // The outcome is told after the progress window has gone.
    QVERIFY(!progressOpenAtBox);
    QCOMPARE(cell(form.soundGrid(), 1), QString("Seen In Qt"));
    QVERIFY(form.menuBar()->isEnabled());
}

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT test class is defined in this .cpp file.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
