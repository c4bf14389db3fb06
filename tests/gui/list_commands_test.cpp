// The preset editor, the two manager pages, row drags with the operation selector and the batch
// dialogs, driven through the real widgets with a scripted Ui; every command is checked in the
// bank's records and undone back to the same bytes.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "bank/workspace.h"
#include "editing/list_operations.h"
#include "editor/bank_models.h"
#include "editor/drum_samples_page.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "editor/presets_page.h"
#include "editor/record_grid.h"
#include "editor/sound_manager_page.h"
#include "files/script_file.h"
#include "lists/operation_selector.h"
#include "lists/path_dialogs.h"
#include "lists/range_removal_forms.h"
#include "ui/scripted_ui.h"

using kb::gui::Page;
using kb::gui::TForm1;
namespace bank = kb::bank;
namespace gui = kb::gui;

namespace {

// Same failure hook as in the other GUI tests: a failure reported by the scripted Ui fails the
// running test here.
class FailingUi : public kb::ui::ScriptedUi {
public:
    FailingUi()
        : ScriptedUi(
              [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); }) {}
};

// The whole working bank, for byte-for-byte comparisons.
struct Snapshot {
    // Raw copy of the bank image, kBankImageSize bytes read from b.image().
    std::vector<uint8_t> image;
    // Sample and drum paths are copied next to the image, so a command that only edits paths still
    // shows up in the comparison.
    std::vector<std::string> paths;
    std::vector<std::string> drumPaths;
    explicit Snapshot(const bank::Bank& b)
        : image(b.image(), b.image() + bank::kBankImageSize),
          paths(b.allMultisamplePaths().begin(), b.allMultisamplePaths().end()),
          drumPaths(b.drumPaths().begin(), b.drumPaths().end()) {}
    // Defaulted comparison: two snapshots are equal only when image, multisample paths and drum
    // paths all match element by element.
    bool operator==(const Snapshot&) const = default;
};

// Runs `inspect` on the modal dialog of class T once it shows (it must close it).
template <typename T>
void onDialog(std::function<void(T*)> inspect) {
    // singleShot(0) runs the search on the next event-loop turn. When the caller triggers a
    // command that opens a modal dialog, that turn happens inside the dialog's own loop, so the
    // handler must be armed before the trigger. The inspect callback has to close the dialog, or
    // the modal loop never returns.
    QTimer::singleShot(0, [inspect] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                inspect(dialog);
                return;
            }
        }
        // Reached when no visible widget of class T was found on that turn.
        QFAIL("the dialog did not show");
    });
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    // Builds the mouse event by hand, with local and global positions, and delivers it
    // synchronously. Each move can then carry the held-button state that a drag is recognised by.
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses row `from` of `grid`, drags it over to row `to` and lets go there.
void dragRow(QTableView* grid, int from, int to) {
    // Scrolling to the higher row and then to the lower one tries to keep both in view. The
    // QVERIFY below fails the test when the two rows cannot be visible together.
    grid->scrollTo(grid->model()->index(std::max(from, to), 0));
    grid->scrollTo(grid->model()->index(std::min(from, to), 0));
    QWidget* viewport = grid->viewport();
    // Column 1 is pressed and released, away from column 0.
    const QPoint start = grid->visualRect(grid->model()->index(from, 1)).center();
    const QPoint end = grid->visualRect(grid->model()->index(to, 1)).center();
    QVERIFY(viewport->rect().contains(start) && viewport->rect().contains(end));
    send(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Press, a 4-pixel step toward the target, the midpoint, then the target.
    // rowDragCancelChangesNothing shows that a 1-pixel move is read as a click, so the first step
    // has to go further than that.
    send(viewport, QEvent::MouseMove, start + QPoint(0, end.y() > start.y() ? 4 : -4), Qt::NoButton,
         Qt::LeftButton);
    send(viewport, QEvent::MouseMove, (start + end) / 2, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    // The release carries no held buttons and ends the drag over row `to`.
    send(viewport, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

void clickRow(QTableView* grid, int row) {
    // Scrolls first so visualRect gives a point inside the viewport.
    grid->scrollTo(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 0)).center());
}

QString cell(const QTableView* grid, int row, int column) {
    // Reads the display text through the model, the text the grid would paint.
    return grid->model()->index(row, column).data().toString();
}

void writeFile(const QString& path) {
    // Creates the parent folders first. The single byte is enough for the file to exist on disk,
    // which the relink counts check.
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::ofstream(path.toStdString()).put('x');
}

}  // namespace

class ListCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void presetNameCellAndUppersAreSteps();
    void presetManagerCopiesWithTheBankInfoQuestion();
    void presetManagerLastPositionsAreRefused();
    void managerScriptOpensIntoTheManagerBank();
    void soundManagerCopiesSoundsWithTheirMultisamples();
    void soundManagerWithNoFreeMultisample();
    void rowDragMovesSwapsAndCopiesRecords_data();
    void rowDragMovesSwapsAndCopiesRecords();
    void rowDragCancelChangesNothing();
    void singleRemovalsAsk();
    void rangeRemovalDialogs_data();
    void rangeRemovalDialogs();
    void rangeBoxesKeepFromBelowTo();
    void replaceTextInPaths_data();
    void replaceTextInPaths();
    void drumReplaceStartsEmpty();
    void relinkMovesBackslashPathsToAFolder();
    void reorganizeClosesTheGaps();
    void screenshots();

private:
    // Both banks come from the form's workspace and are edited directly. Tests then call Refresh
    // so the grids show the edits.
    bank::Bank& working() { return m_form->workspace().working(); }
    bank::Bank& manager() { return m_form->workspace().manager(); }
    void fillSounds(bank::Bank& b, const char* prefix, size_t count);

    // Declared before m_form, so on destruction the form goes first and its reference to the Ui
    // stays valid while it is torn down.
    std::unique_ptr<FailingUi> m_ui;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    // An empty list makes the scripted chooser return an empty QString;
    // relinkMovesBackslashPathsToAFolder relies on this as a cancelled choice.
    QStringList m_folders;  // answers of the folder chooser, in order
};

void ListCommandsTest::init() {
    // Runs before each test function, so every test gets a fresh Ui, form, temporary folder and
    // folder-answer list.
    m_ui = std::make_unique<FailingUi>();
    m_form = std::make_unique<TForm1>(*m_ui);
    m_dir = std::make_unique<QTemporaryDir>();
    m_folders.clear();
    // Replaces the form's folder chooser with the scripted answers in m_folders.
    m_form->fileDialogs().folder = [this](const QString&, const QString&) {
        return m_folders.isEmpty() ? QString() : m_folders.takeFirst();
    };
    // A fixed size and an exposed window give the grids real geometry, which clickRow and dragRow
    // need for visualRect and the viewport checks.
    m_form->resize(1280, 860);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void ListCommandsTest::cleanup() {
    // The Ui's pending answer count must be zero when each test ends: every queued yes() or no()
    // has to be consumed by a question.
    QCOMPARE(m_ui->pendingAnswers(), size_t(0));
    // The workspace is marked saved before destruction. The form is then reset before the Ui it
    // was built with.
    m_form->workspace().markSaved();
    m_form.reset();
    m_ui.reset();
}

void ListCommandsTest::fillSounds(bank::Bank& b, const char* prefix, size_t count) {
    // Example: prefix "S" with count 20 names sounds 0 to 19 as "S0" to "S19".
    for (size_t s = 0; s < count; ++s) b.soundAt(s).setName(prefix + std::to_string(s));
}

void ListCommandsTest::presetNameCellAndUppersAreSteps() {
    m_form->showPage(Page::Presets);
    working().presetAt(4).setName("Old Name");
    working().soundAt(17).setName("Strings");
    // Refresh after editing the bank directly, so the grids show the new names before the snapshot
    // is taken.
    m_form->Refresh(-1);
    // Taken after setup, so undoing every step must return exactly to this state.
    const Snapshot before(working());
    auto* page = m_form->presetsPage();
    QTableView* grid = page->presetGrid();
    clickRow(grid, 4);
    QCOMPARE(m_form->currentPreset(), 4);

    // The name cell through its editor: an empty text stores "Empty", a long one 32 characters.
    const auto editName = [&](const QString& text) {
        // F2 opens the grid's line editor on the name cell. Select-all plus Delete clears it
        // before typing, and Return commits.
        grid->setCurrentIndex(grid->model()->index(4, gui::kNameColumn));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the delegate commits in a queued call
        // Destroys the closed editor now, so the next findChild<QLineEdit*> finds only the newly
        // opened one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    editName("");
    QCOMPARE(working().presetAt(4).name(), std::string("Empty"));
    QCOMPARE(cell(grid, 4, gui::kNameColumn), QString("Empty"));
    // 40 characters typed; 32 are expected to be stored.
    editName(QString(40, 'n'));
    QCOMPARE(working().presetAt(4).name(), std::string(32, 'n'));

    // Upper 3: on, then sound 17, each one step.
    const size_t steps = m_form->workspace().history().stepCount();
    QTest::mouseClick(page->upperOnBox(2), Qt::LeftButton);
    QVERIFY(working().presetAt(4).upper(2).isOn());
    // List index 17 is sound 17. Its text "0017 Strings" shows the four-digit number followed by
    // the sound's name.
    page->upperSoundList(2)->setCurrentIndex(17);
    QCOMPARE(working().presetAt(4).upper(2).soundNumber(), 17);
    QCOMPARE(m_form->workspace().history().stepCount(), steps + 2);
    QVERIFY(m_form->workspace().isModified());
    // Another preset shows its own uppers; coming back shows these.
    clickRow(grid, 5);
    QVERIFY(!page->upperOnBox(2)->isChecked());
    clickRow(grid, 4);
    QVERIFY(page->upperOnBox(2)->isChecked());
    QCOMPARE(page->upperSoundList(2)->currentText(), QString("0017 Strings"));

    while (m_form->workspace().history().canUndo()) QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);
}

void ListCommandsTest::presetManagerCopiesWithTheBankInfoQuestion() {
    m_form->showPage(Page::Presets);
    for (size_t p = 0; p < 20; ++p) {
        manager().presetAt(p).setName("Bank2 P" + std::to_string(p));
        // Manager preset p plays sound 12 + p. Preset 7 therefore plays 19, which the copy below
        // must keep unchanged.
        manager().presetAt(p).upper(0).setSoundNumber(uint16_t(12 + p));
    }
    manager().fileInfo().bytes[100] ^= 0x5A;  // the two banks' information differs
    m_form->Refresh(-1);
    const Snapshot before(working());
    auto* page = m_form->presetsPage();
    clickRow(page->presetGrid(), 3);
    clickRow(page->managerGrid(), 7);

    // No: nothing copied.
    m_ui->no();
    click(page->executeButton());
    QVERIFY(Snapshot(working()) == before);
    // The latest recorded box is the bank-info question, asked because byte 100 of the two file
    // infos differs.
    QCOMPARE(m_ui->boxes().back().title, std::string("WARNING!!!"));
    QCOMPARE(m_ui->boxes().back().text,
             std::string("Both bank is not have the same bank info content!\n Continue ?"));

    // Yes: the preset as it is, sound numbers kept.
    m_ui->yes();
    click(page->executeButton());
    QCOMPARE(working().presetAt(3).name(), std::string("Bank2 P7"));
    // 12 + 7 = 19: the sound number is copied as it is, not remapped.
    QCOMPARE(working().presetAt(3).upper(0).soundNumber(), 19);
    QCOMPARE(cell(page->presetGrid(), 3, gui::kNameColumn), QString("Bank2 P7"));

    // + 1 Down copies and moves both grids on.
    m_ui->yes();
    click(page->executeDownButton());
    QCOMPARE(working().presetAt(3).name(), std::string("Bank2 P7"));
    QCOMPARE(m_form->currentPreset(), 4);
    QCOMPARE(m_form->currentManagerPreset(), 8);
    // Answering No copies nothing and leaves the current rows where they were.
    m_ui->no();
    click(page->executeDownButton());
    QCOMPARE(m_form->currentPreset(), 4);

    // + X Down with X = 3: presets 4, 5, 6 from 8, 9, 10; the counter counts down to 0.
    page->counter()->setValue(3);
    click(page->executeXDownButton());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(working().presetAt(size_t(4 + i)).name(), "Bank2 P" + std::to_string(8 + i));
    }
    // Preset 7 is not copied, so the loop stops after exactly X pairs.
    QVERIFY(working().presetAt(7).name() != "Bank2 P11");
    QCOMPARE(page->counter()->value(), 0);
    QCOMPARE(m_form->currentPreset(), 7);
    QCOMPARE(m_form->currentManagerPreset(), 11);

    while (m_form->workspace().history().canUndo()) QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);
}

void ListCommandsTest::presetManagerLastPositionsAreRefused() {
    struct Case {
        int target, source;
        bool refused;
    };
    m_form->showPage(Page::Presets);
    manager().presetAt(9997).setName("Near the end");
    auto* page = m_form->presetsPage();
    // A target of 9998 or a source of 9999 is refused. Copying 9997 onto 9997 is allowed and moves
    // the current preset on to 9998.
    for (const Case c : {Case{9998, 5, true}, Case{5, 9999, true}, Case{9997, 9997, false}}) {
        clickRow(page->presetGrid(), c.target);
        clickRow(page->managerGrid(), c.source);
        const Snapshot before(working());
        // Clears the recorded messages, so each case checks only its own.
        m_ui->clear();
        click(page->executeDownButton());
        if (c.refused) {
            QVERIFY(Snapshot(working()) == before);
            QCOMPARE(m_ui->messages(),
                     std::vector<std::string>{
                         "Bank Manager|Not possible!\nThis is last preset position!"});
        } else {
            QCOMPARE(working().presetAt(9997).name(), std::string("Near the end"));
            QCOMPARE(m_form->currentPreset(), 9998);
        }
    }
    // + X Down stops at the last positions with the same message, after the pairs before them.
    clickRow(page->presetGrid(), 9996);
    clickRow(page->managerGrid(), 9996);
    page->counter()->setValue(5);
    m_ui->clear();
    click(page->executeXDownButton());
    QCOMPARE(page->counter()->value(), 3);
    QCOMPARE(m_ui->messages(),
             std::vector<std::string>{"Bank Manager|Not possible!\nThis is last preset position!"});
    QCOMPARE(m_form->currentPreset(), 9998);
}

void ListCommandsTest::managerScriptOpensIntoTheManagerBank() {
    const QString path = m_dir->filePath("bank2.KBS");
    {
        // The script comes from a separate cleared bank saved with its own Ui, so the working and
        // manager banks stay out of the file.
        auto source = std::make_unique<bank::Bank>();
        bank::ClearBank(*source);
        source->presetAt(2).setName("From the script");
        source->soundAt(3).setName("Script sound");
        kb::ui::ScriptedUi quiet;
        QVERIFY(bank::SaveBankScript(*source, path.toStdString(), quiet));
    }
    // Named before loading to show that the manager bank is cleared first: after the load this
    // preset is expected to read "- - -".
    manager().presetAt(9).setName("Cleared first");
    m_form->showPage(Page::Presets);
    const Snapshot before(working());
    QString title;
    // Stubs the open dialog. It records the title and answers with the script path.
    m_form->fileDialogs().open = [&](const QString& t, const QString&) {
        title = t;
        return path;
    };
    QAction* item = m_form->findAction("Open Zavozid 3 Script File in BANK Manager...");
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(title, QString("Open Korvalith Revazev 2 SCRIPT file!"));
    QCOMPARE(manager().presetAt(2).name(), std::string("From the script"));
    // Compared after trimming, so padding around the marker does not matter.
    QCOMPARE(QString::fromStdString(manager().presetAt(9).name()).trimmed(), QString("- - -"));
    QCOMPARE(cell(m_form->managerPresetGrid(), 2, gui::kNameColumn), QString("From the script"));
    QCOMPARE(m_ui->messages().back(), std::string("Info|Script loading OK!"));
    // The working bank and its history are not touched.
    QVERIFY(Snapshot(working()) == before);
    QVERIFY(!m_form->workspace().history().canUndo());
}

void ListCommandsTest::soundManagerCopiesSoundsWithTheirMultisamples() {
    m_form->showPage(Page::SoundManager);
    // Manager: sound 4 plays MS 3 "Piano" (zones 1, 2) and MS 8 "Bass" (zone 3).
    manager().multisampleAt(3).setName("Piano");
    manager().multisamplePath(3, 48) = "/lib/piano C4.wav";
    manager().multisampleAt(8).setName("Bass");
    manager().multisamplePath(8, 24) = "/lib/bass C2.wav";
    manager().soundAt(4).setName("Piano+Bass");
    manager().soundAt(4).zone(0).setMultisample(3);
    manager().soundAt(4).zone(1).setMultisample(3);
    manager().soundAt(4).zone(2).setMultisample(8);
    manager().soundAt(5).setName("Second");
    // Working: "Bass" already exists as MS 20 (a different multisample of that name); MS 1 in use.
    working().multisampleAt(20).setName("Bass");
    working().multisamplePath(20, 60) = "/other/bass.wav";
    working().multisamplePath(1, 0) = "/used.wav";
    m_form->Refresh(-1);
    const Snapshot before(working());
    auto* page = m_form->soundManagerPage();
    // Main row 10 is the target and manager row 4 is the source.
    clickRow(page->mainGrid(), 10);
    clickRow(page->bank2Grid(), 4);
    QCOMPARE(m_form->currentSound(), 10);
    QCOMPARE(m_form->currentManagerSound(), 4);

    click(page->executeButton());
    const bank::blend& copied = working().soundAt(10);
    QCOMPARE(copied.name(), std::string("Piano+Bass"));
    // Piano went into the first free multisample (2), once; Bass is the working bank's MS 20.
    QCOMPARE(copied.zone(0).multisample(), uint16_t(2));
    QCOMPARE(copied.zone(1).multisample(), uint16_t(2));
    QCOMPARE(copied.zone(2).multisample(), uint16_t(20));
    // Multisample 2 receives Piano's name and its path at the same key, 48.
    QCOMPARE(working().multisampleAt(2).name(), std::string("Piano"));
    QCOMPARE(working().multisamplePath(2, 48), std::string("/lib/piano C4.wav"));
    // The working MS 20 keeps its own path; the manager's Bass path is not copied over it.
    QCOMPARE(working().multisamplePath(20, 60), std::string("/other/bass.wav"));
    QCOMPARE(cell(page->mainGrid(), 10, gui::kNameColumn), QString("Piano+Bass"));

    // A second copy finds Piano by name: no new multisample. "+1 Down" moves both grids on.
    const Snapshot once(working());
    click(page->executeDownButton());
    QCOMPARE(working().soundAt(10).zone(0).multisample(), uint16_t(2));
    // Working MS 3 stays empty at key 48, showing that Piano was not added a second time.
    QVERIFY(bank::isEmptyPath(working().multisamplePath(3, 48)));
    QCOMPARE(m_form->currentSound(), 11);
    QCOMPARE(m_form->currentManagerSound(), 5);

    // + X Down with X = 3, then the last positions.
    page->counter()->setValue(3);
    click(page->executeXDownButton());
    // After +1 Down the rows are 11 and 5. X = 3 copies manager 5, 6 and 7 into 11, 12 and 13 and
    // ends at row 14.
    QCOMPARE(working().soundAt(11).name(), std::string("Second"));
    QCOMPARE(page->counter()->value(), 0);
    QCOMPARE(m_form->currentSound(), 14);
    // Row 9998 is refused with the "last program position" message, and the bank is not changed.
    clickRow(page->mainGrid(), 9998);
    m_ui->clear();
    const Snapshot atEnd(working());
    click(page->executeDownButton());
    QVERIFY(Snapshot(working()) == atEnd);
    QCOMPARE(m_ui->messages(), std::vector<std::string>{
                                   "Bank Manager|Not possible!\nThis is last program position!"});

    while (m_form->workspace().history().canUndo()) QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);
}

void ListCommandsTest::soundManagerWithNoFreeMultisample() {
    m_form->showPage(Page::SoundManager);
    // Gives every multisample from 1 up to kMultisampleCount - 1 a path, so the copy finds no free
    // one. Multisample 0 is left out because zones are expected to fall back to 0.
    for (size_t m = 1; m < bank::kMultisampleCount; ++m)
        working().multisamplePath(m, 0) = "/full.wav";
    manager().multisampleAt(3).setName("Nowhere");
    manager().multisamplePath(3, 0) = "/n.wav";
    manager().soundAt(0).setName("Homeless");
    manager().soundAt(0).zone(0).setMultisample(3);
    manager().soundAt(0).zone(5).setMultisample(3);
    // A nonzero value is set beforehand, so the expected reset to 0 is visible.
    working().soundAt(0).zone(0).setMultisample(77);
    m_form->Refresh(-1);
    const Snapshot before(working());
    click(m_form->soundManagerPage()->executeButton());
    QCOMPARE(working().soundAt(0).name(), std::string("Homeless"));
    QCOMPARE(working().soundAt(0).zone(0).multisample(), uint16_t(0));
    QCOMPARE(working().soundAt(0).zone(5).multisample(), uint16_t(0));
    // One message for the command, naming the zones left at "No Multisample".
    QCOMPARE(m_ui->messages(),
             std::vector<std::string>{
                 "Error|No free multisample in main bank!\n2 zone(s) set to \"No Multisample\"."});
    // A single undo restores everything, so the whole copy is one history step.
    QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);
}

// Worked numbers: a move takes the record out and reinserts it, shifting the rows between. Moving
// 10 to 2 gives rows 1 to 4 = S1, S10, S2, S3. Moving 2 to 10 shifts 3 to 10 up, giving rows 7 to
// 10 = S8, S9, S10, S2. A swap exchanges only the two records. A copy overwrites the target and
// keeps the source.
void ListCommandsTest::rowDragMovesSwapsAndCopiesRecords_data() {
    QTest::addColumn<bool>("presets");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("button");            // 0 move, 1 swap, 2 copy
    QTest::addColumn<QStringList>("expected");  // names of records `first`..`first + 3`
    QTest::addColumn<int>("first");
    QTest::newRow("sound 10 moved to 2")
        << false << 10 << 2 << 0 << QStringList{"S1", "S10", "S2", "S3"} << 1;
    QTest::newRow("sound 2 moved to 10")
        << false << 2 << 10 << 0 << QStringList{"S8", "S9", "S10", "S2"} << 7;
    QTest::newRow("first sound moved down")
        << false << 0 << 3 << 0 << QStringList{"S1", "S2", "S3", "S0"} << 0;
    QTest::newRow("sounds swapped")
        << false << 1 << 3 << 1 << QStringList{"S0", "S3", "S2", "S1"} << 0;
    QTest::newRow("sound copied") << false << 3 << 0 << 2 << QStringList{"S3", "S1", "S2", "S3"}
                                  << 0;
    QTest::newRow("last preset moved up")
        << true << 9999 << 9996 << 0 << QStringList{"P9999", "P9996", "P9997", "P9998"} << 9996;
    QTest::newRow("presets swapped at the end")
        << true << 9996 << 9999 << 1 << QStringList{"P9999", "P9997", "P9998", "P9996"} << 9996;
    QTest::newRow("first preset copied")
        << true << 0 << 2 << 2 << QStringList{"P0", "P1", "P0", "P3"} << 0;
}

void ListCommandsTest::rowDragMovesSwapsAndCopiesRecords() {
    QFETCH(bool, presets);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, button);
    QFETCH(QStringList, expected);
    QFETCH(int, first);
    // Names every sound and preset by its index. The loop bound is kSoundCount for both kinds.
    for (size_t i = 0; i < bank::kSoundCount; ++i) {
        working().soundAt(i).setName("S" + std::to_string(i));
        working().presetAt(i).setName("P" + std::to_string(i));
    }
    // A preset that plays sound 2 keeps the number whatever moves there.
    working().presetAt(100).upper(0).setSoundNumber(2);
    m_form->showPage(presets ? Page::Presets : Page::Sounds);
    m_form->Refresh(-1);
    const Snapshot before(working());
    QTableView* grid = presets ? m_form->presetGrid() : m_form->soundGrid();

    QString fromLabel, toLabel, buttonText;
    // Armed before the drag: it records both labels and the chosen button's text, then clicks that
    // button.
    onDialog<gui::TSellectForm>([&](gui::TSellectForm* selector) {
        fromLabel = selector->fromLabel()->text();
        toLabel = selector->toLabel()->text();
        QAbstractButton* b = button == 0   ? selector->moveButton()
                             : button == 1 ? selector->swapButton()
                                           : selector->copyButton();
        buttonText = b->text();
        click(b);
    });
    dragRow(grid, from, to);
    const char* prefix = presets ? "P" : "S";
    // Label format: from 10 on the sounds page gives "[0010] - S10".
    QCOMPARE(fromLabel, QString::asprintf("[%04d] - %s%d", from, prefix, from));
    QCOMPARE(toLabel, QString::asprintf("[%04d] - %s%d", to, prefix, to));
    // Each button caption starts with its operation, a colon and three spaces.
    QVERIFY2(buttonText.startsWith(QStringList{"Move:   ", "Swap:   ", "Copy:   "}[button]),
             qPrintable(buttonText));

    for (int i = 0; i < expected.size(); ++i) {
        const size_t r = size_t(first + i);
        const std::string name =
            presets ? working().presetAt(r).name() : working().soundAt(r).name();
        QCOMPARE(QString::fromStdString(name), expected[i]);
        QCOMPARE(cell(grid, first + i, gui::kNameColumn), expected[i]);
        // The number column shows the row position in four digits, so it still counts in order
        // after records move.
        QCOMPARE(cell(grid, first + i, gui::kNumberColumn), QString::asprintf("%04d", first + i));
    }
    QCOMPARE(working().presetAt(100).upper(0).soundNumber(), 2);
    // The current row follows the drop target.
    QCOMPARE(grid->currentIndex().row(), to);
    // The whole drag, selector answer included, is one history step that one undo reverts.
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(1));
    QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);
}

void ListCommandsTest::rowDragCancelChangesNothing() {
    fillSounds(working(), "S", 20);
    m_form->showPage(Page::Sounds);
    m_form->Refresh(-1);
    const Snapshot before(working());
    // The selector's Cancel closes it without an operation.
    onDialog<gui::TSellectForm>(
        [](gui::TSellectForm* selector) { click(selector->cancelButton()); });
    dragRow(m_form->soundGrid(), 11, 3);
    QVERIFY(Snapshot(working()) == before);
    QVERIFY(!m_form->workspace().history().canUndo());
    // The rows keep their own four-digit numbers, including the drag's rows and the last row.
    for (int row : {0, 3, 11, 9999}) {
        QCOMPARE(cell(m_form->soundGrid(), row, gui::kNumberColumn),
                 QString::asprintf("%04d", row));
    }
    // A press that does not move far enough is a click, not a drag.
    QTableView* grid = m_form->soundGrid();
    const QPoint at = grid->visualRect(grid->model()->index(5, 1)).center();
    // A 1-pixel move is below the drag distance, so the release selects row 5 as a plain click
    // would.
    send(grid->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(grid->viewport(), QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    send(grid->viewport(), QEvent::MouseButtonRelease, at + QPoint(1, 0), Qt::LeftButton,
         Qt::NoButton);
    QCOMPARE(m_form->currentSound(), 5);
}

void ListCommandsTest::singleRemovalsAsk() {
    struct Case {
        const char* caption;
        const char* questionTitle;  // null: no question
        Page page;
    };
    const Case cases[] = {
        {"Remove Selected Preset...", "Remove Preset", Page::Presets},
        {"Remove Selected Sound...", "Remove Program", Page::Sounds},
        {"Remove Selected Program", nullptr, Page::SoundManager},
        {"Remove Selected Multisample...", "Remove Multisample", Page::Multisamples}};
    working().presetAt(6).setName("Preset 6");
    working().soundAt(6).setName("Sound 6");
    working().soundAt(6).zone(0).setMultisample(6);
    working().multisampleAt(6).setName("Multi 6");
    working().multisamplePath(6, 10) = "/six.wav";
    for (const Case& c : cases) {
        m_form->showPage(c.page);
        // Current row 6 is set in all three grids, whichever page is shown, so each removal
        // targets record 6.
        for (QTableView* grid :
             {m_form->presetGrid(), m_form->soundGrid(), m_form->mainSoundManagerGrid()}) {
            grid->setCurrentIndex(grid->model()->index(6, gui::kNameColumn));
        }
        m_form->multisampleGrid()->setCurrentIndex(
            m_form->multisampleGrid()->model()->index(5, 1));  // MS0006
        m_form->Refresh(-1);
        const Snapshot before(working());
        // With a question, a No must leave the bank unchanged and record the title and "Are You
        // Sure ?". Yes is then queued for the real removal below.
        if (c.questionTitle) {
            m_ui->no();
            m_form->findAction(c.caption)->trigger();
            QVERIFY2(Snapshot(working()) == before, c.caption);
            QCOMPARE(m_ui->boxes().back().title, std::string(c.questionTitle));
            QCOMPARE(m_ui->boxes().back().text, std::string("Are You Sure ?"));
            m_ui->yes();
        }
        m_form->findAction(c.caption)->trigger();
        // The removal must change something, and one undo must bring back the snapshot.
        QVERIFY2(!(Snapshot(working()) == before), c.caption);
        QVERIFY(m_form->undo());
        QVERIFY2(Snapshot(working()) == before, c.caption);
    }
    // Once more for the records: each removal resets only its own record.
    m_form->showPage(Page::Multisamples);
    m_ui->yes();
    m_form->findAction("Remove Selected Multisample...")->trigger();
    QCOMPARE(QString::fromStdString(working().multisampleAt(6).name()).trimmed(), QString("- - -"));
    QVERIFY(bank::isEmptyPath(working().multisamplePath(6, 10)));
    QCOMPARE(working().soundAt(6).zone(0).multisample(), uint16_t(6));  // the reference stays
    m_ui->yes();
    m_form->showPage(Page::Sounds);
    m_form->findAction("Remove Selected Sound...")->trigger();
    QCOMPARE(QString::fromStdString(working().soundAt(6).name()).trimmed(), QString("- - -"));
    QCOMPARE(working().presetAt(6).name(), std::string("Preset 6"));
}

void ListCommandsTest::rangeRemovalDialogs_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QList<int>>("kept");
    const QString presets = "Remove Multiple Presets...";
    const QString sounds = "Remove Multiple Sounds...";
    const QString multisamples = "Remove Multiple Multisamples...";
    // The range excludes `to`: 10 to 12 removes 10 and 11 and keeps 12, and from = to removes
    // nothing. Presets go up to 9998 and multisamples to 9999, so the last row stays in each case.
    QTest::newRow("presets 10 to 12")
        << presets << 10 << 12 << true << QList<int>{10, 11} << QList<int>{9, 12};
    QTest::newRow("first preset") << presets << 0 << 1 << true << QList<int>{0} << QList<int>{1};
    QTest::newRow("presets to the last offered")
        << presets << 9996 << 9998 << true << QList<int>{9996, 9997}
        << QList<int>{9995, 9998, 9999};
    QTest::newRow("sounds from = to")
        << sounds << 5 << 5 << true << QList<int>{} << QList<int>{4, 5, 6};
    // The question is declined after the dialog, so nothing is removed.
    QTest::newRow("sounds answered no")
        << sounds << 2 << 8 << false << QList<int>{} << QList<int>{2, 7};
    QTest::newRow("one multisample")
        << multisamples << 1 << 2 << true << QList<int>{1} << QList<int>{2};
    QTest::newRow("multisamples to the last")
        << multisamples << 9997 << 9999 << true << QList<int>{9997, 9998} << QList<int>{9996, 9999};
}

void ListCommandsTest::rangeRemovalDialogs() {
    QFETCH(QString, caption);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, yes);
    QFETCH(QList<int>, removed);
    QFETCH(QList<int>, kept);
    const bool isPresets = caption.contains("Presets");
    const bool isSounds = caption.contains("Sounds");
    const auto name = [&](int r) {
        return isPresets  ? working().presetAt(size_t(r)).name()
               : isSounds ? working().soundAt(size_t(r)).name()
                          : working().multisampleAt(size_t(r)).name();
    };
    // Only the listed rows get names. Multisamples also get a path at key 0, so clearing paths can
    // be checked.
    for (int r : removed + kept) {
        const std::string n = "Item " + std::to_string(r);
        if (isPresets) {
            working().presetAt(size_t(r)).setName(n);
        } else if (isSounds) {
            working().soundAt(size_t(r)).setName(n);
        } else {
            working().multisampleAt(size_t(r)).setName(n);
            working().multisamplePath(size_t(r), 0) = "/x" + std::to_string(r) + ".wav";
        }
    }
    m_form->Refresh(-1);
    const Snapshot before(working());
    // The answer is queued before the dialog; the question comes after the dialog's Remove.
    yes ? m_ui->yes() : m_ui->no();
    int result = -1;
    onDialog<gui::RangeRemovalForm>([&](gui::RangeRemovalForm* dialog) {
        // To is set before from.
        dialog->toBox()->setValue(to);
        dialog->fromBox()->setValue(from);
        QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
        result = dialog->result();
    });
    m_form->findAction(caption)->trigger();
    // The dialog itself is confirmed even when the question that follows is answered No.
    QCOMPARE(result, gui::kDialogConfirmed);
    // The question title is the caption without its "...", for example "Remove Multiple Presets".
    QCOMPARE(m_ui->boxes().back().title, caption.chopped(3).toStdString());
    for (int r : removed) QCOMPARE(QString::fromStdString(name(r)).trimmed(), QString("- - -"));
    for (int r : kept) QCOMPARE(name(r), "Item " + std::to_string(r));
    if (!isPresets && !isSounds) {
        for (int r : removed) QVERIFY(bank::isEmptyPath(working().multisamplePath(size_t(r), 0)));
    }
    // An empty range, or a declined question, records no history step.
    if (removed.isEmpty()) {
        QVERIFY(!m_form->workspace().history().canUndo());
    } else {
        QVERIFY(m_form->workspace().isModified());
        QVERIFY(m_form->undo());
    }
    QVERIFY(Snapshot(working()) == before);
}

// The multisample dialog has no caption check on Remove; it is cancelled after its boxes are
// inspected.
void ListCommandsTest::rangeBoxesKeepFromBelowTo() {
    bool checked = false;
    onDialog<gui::TDeleteMultipleMultisampleForm>([&](gui::TDeleteMultipleMultisampleForm* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Remove Multisamples"));
        // Both start at the current multisample; multisample 0 cannot be chosen.
        QCOMPARE(dialog->fromBox()->value(), 1);
        QCOMPARE(dialog->fromBox()->minimum(), 1);
        QCOMPARE(dialog->toBox()->maximum(), 9999);
        // Worked numbers: 0 is clamped to 1. Raising from to 50 pulls to up to 50. Lowering to to
        // 20 pulls from down to 20.
        dialog->fromBox()->setValue(0);
        QCOMPARE(dialog->fromBox()->value(), 1);
        dialog->fromBox()->setValue(50);
        QCOMPARE(dialog->toBox()->value(), 50);
        dialog->toBox()->setValue(20);
        QCOMPARE(dialog->fromBox()->value(), 20);
        checked = true;
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    m_form->findAction("Remove Multiple Multisamples...")->trigger();
    QVERIFY(checked);
    checked = false;
    m_form->showPage(Page::Sounds);
    // The current sound, 42, seeds both boxes. The sounds dialog's upper bound is 9998, one below
    // the multisamples one.
    clickRow(m_form->soundGrid(), 42);
    onDialog<gui::TDeleteMultiProgramForm>([&](gui::TDeleteMultiProgramForm* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Remove Multiple Sounds"));
        QCOMPARE(dialog->fromBox()->value(), 42);
        QCOMPARE(dialog->toBox()->value(), 42);
        QCOMPARE(dialog->toBox()->maximum(), 9998);
        checked = true;
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    m_form->findAction("Remove Multiple Sounds...")->trigger();
    QVERIFY(checked);
}

void ListCommandsTest::replaceTextInPaths_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QStringList>("after");  // the three paths of the fixture
    const QStringList unchanged{"D:\\Lib\\Piano\\C4.wav", "D:\\lib\\x.wav",
                                "D:\\Lib\\Lib\\Lib\\y.wav"};
    QTest::newRow("prefix") << "D:\\Lib\\"
                            << "E:\\Samples\\"
                            << QStringList{"E:\\Samples\\Piano\\C4.wav", "D:\\lib\\x.wav",
                                           "E:\\Samples\\Lib\\Lib\\y.wav"};
    // Every occurrence is replaced, so "D:\Lib\Lib\Lib\y.wav" becomes "D:\L\L\L\y.wav". Matching
    // is case-sensitive, so "D:\lib\x.wav" is left alone.
    QTest::newRow("twice in a path")
        << "Lib\\"
        << "L\\" << QStringList{"D:\\L\\Piano\\C4.wav", "D:\\lib\\x.wav", "D:\\L\\L\\L\\y.wav"};
    QTest::newRow("not found") << "Z:\\"
                               << "Y:\\" << unchanged;
    // An empty replacement text leaves every path as it was.
    QTest::newRow("empty replacement") << "D:\\Lib\\"
                                       << "" << unchanged;
}

void ListCommandsTest::replaceTextInPaths() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QStringList, after);
    working().multisamplePath(1, 0) = "D:\\Lib\\Piano\\C4.wav";
    working().multisamplePath(2, 5) = "D:\\lib\\x.wav";
    // Paths at multisample 9999, key 113, are searched as well.
    working().multisamplePath(9999, 113) = "D:\\Lib\\Lib\\Lib\\y.wav";
    m_form->showPage(Page::Multisamples);
    m_form->Refresh(-1);
    const Snapshot before(working());
    QString initialOld, initialNew;
    onDialog<gui::TMyReplaceStringForm>([&](gui::TMyReplaceStringForm* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Replace strings in library path..."));
        initialOld = dialog->oldEdit()->text();
        initialNew = dialog->newEdit()->text();
        dialog->oldEdit()->setText(oldText);
        dialog->newEdit()->setText(newText);
        QTest::mouseClick(dialog->replaceButton(), Qt::LeftButton);
    });
    QMenu* popup = m_form->multisamplesPage()->filesPopupMenu();
    QAction* item = nullptr;
    // Finds the popup item by its visible text and triggers it like a menu click.
    for (QAction* a : popup->actions()) {
        if (a->text() == "Replace text in file path...")
            item = a;
    }
    QVERIFY(item && item->isEnabled());
    item->trigger();
    // The dialog proposed the library common path (the prefix all the paths share).
    QCOMPARE(initialOld, QString("D:\\"));
    QCOMPARE(initialNew, QString("D:\\"));
    const QStringList now{QString::fromStdString(working().multisamplePath(1, 0)),
                          QString::fromStdString(working().multisamplePath(2, 5)),
                          QString::fromStdString(working().multisamplePath(9999, 113))};
    QCOMPARE(now, after);
    // A neighbouring key stays empty; empty paths are not rewritten.
    QVERIFY(bank::isEmptyPath(working().multisamplePath(1, 1)));
    // An outcome equal to the starting paths must record no history step.
    if (after ==
        QStringList{"D:\\Lib\\Piano\\C4.wav", "D:\\lib\\x.wav", "D:\\Lib\\Lib\\Lib\\y.wav"}) {
        QVERIFY(!m_form->workspace().history().canUndo());
    } else {
        QVERIFY(m_form->undo());
    }
    QVERIFY(Snapshot(working()) == before);
}

void ListCommandsTest::drumReplaceStartsEmpty() {
    working().drumPath(1) = "D:\\Drums\\kick.wav";
    // Drum paths are searched up to index 32767.
    working().drumPath(32767) = "D:\\Drums\\Drums\\snare.wav";
    // A multisample path with the same prefix must be left untouched: drum replace edits drum
    // paths only.
    working().multisamplePath(1, 0) = "D:\\Drums\\not a drum.wav";
    m_form->Refresh(-1);
    const Snapshot before(working());
    m_folders << "/home/me/kit";
    onDialog<gui::TMyReplaceStringForm>([&](gui::TMyReplaceStringForm* dialog) {
        // Unlike the multisamples version, both fields start empty here instead of holding a
        // common path.
        QVERIFY(dialog->oldEdit()->text().isEmpty());
        QVERIFY(dialog->newEdit()->text().isEmpty());
        dialog->oldEdit()->setText("D:\\Drums\\");
        // "..." puts the chosen folder and a separator in the new text.
        QTest::mouseClick(dialog->folderButton(), Qt::LeftButton);
        QCOMPARE(dialog->newEdit()->text(), QString("/home/me/kit/"));
        QTest::mouseClick(dialog->replaceButton(), Qt::LeftButton);
    });
    QAction* item = nullptr;
    for (QAction* a : m_form->drumSamplesPage()->popupMenu()->actions()) {
        if (a->text() == "Replace text in file path...")
            item = a;
    }
    QVERIFY(item && item->isEnabled());
    item->trigger();
    QCOMPARE(working().drumPath(1), std::string("/home/me/kit/kick.wav"));
    // "D:\Drums\" occurs once, at the start, so "Drums\snare.wav" keeps its backslash: the
    // replacement does not convert separators.
    QCOMPARE(working().drumPath(32767), std::string("/home/me/kit/Drums\\snare.wav"));
    QCOMPARE(working().multisamplePath(1, 0), std::string("D:\\Drums\\not a drum.wav"));
    QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);

    // Cancel changes nothing.
    onDialog<gui::TMyReplaceStringForm>([](gui::TMyReplaceStringForm* dialog) {
        dialog->oldEdit()->setText("D:\\");
        dialog->newEdit()->setText("E:\\");
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    item->trigger();
    QVERIFY(Snapshot(working()) == before);
}

void ListCommandsTest::relinkMovesBackslashPathsToAFolder() {
    // A bank made on Windows: the library was in D:\Lib\, and now lives in a Linux folder.
    const QString library = m_dir->filePath("library");
    writeFile(library + "/Piano/C4.wav");
    writeFile(library + "/Piano/D4.wav");
    working().multisamplePath(1, 48) = "D:\\Lib\\Piano\\C4.wav";
    working().multisamplePath(1, 50) = "D:\\Lib\\Piano\\D4.wav";
    // This file is never written, so it exists neither before nor after the relink.
    working().multisamplePath(2, 10) = "D:\\Lib\\Strings\\gone.wav";
    const std::string present = (library + "/Piano/C4.wav").toStdString();
    working().multisamplePath(3, 0) = present;  // already a Linux path, outside the prefix
    m_form->Refresh(-1);
    const Snapshot before(working());

    m_folders << library;
    QString counts;
    QString proposed;
    onDialog<gui::RelinkForm>([&](gui::RelinkForm* dialog) {
        proposed = dialog->prefixEdit()->text();
        // The common path of all four paths is empty: type the old prefix.
        dialog->prefixEdit()->setText("D:\\Lib\\");
        // recount() is called after editing the prefix so the counts use the new text. Worked
        // numbers: 4 paths. Only the outside path exists now. C4, D4 and that path exist after
        // relink, so 3. The three paths under the prefix change, so 3.
        dialog->recount();
        counts = dialog->countsLabel()->text();
        QCOMPARE(dialog->counts().paths, size_t(4));
        QCOMPARE(dialog->counts().existNow, size_t(1));
        QCOMPARE(dialog->counts().existAfter, size_t(3));
        QCOMPARE(dialog->counts().changed, size_t(3));
        QTest::mouseClick(dialog->relinkButton(), Qt::LeftButton);
    });
    QAction* item = nullptr;
    for (QAction* a : m_form->multisamplesPage()->filesPopupMenu()->actions()) {
        if (a->text() == "Relink Library Folder...")
            item = a;
    }
    QVERIFY(item && item->isEnabled());
    item->trigger();
    QCOMPARE(proposed, QString(""));
    QVERIFY2(counts.contains("Existing now: 1") && counts.contains("Existing after relink: 3"),
             qPrintable(counts));
    QCOMPARE(working().multisamplePath(1, 48), (library + "/Piano/C4.wav").toStdString());
    QCOMPARE(working().multisamplePath(1, 50), (library + "/Piano/D4.wav").toStdString());
    // A missing file is still relinked; existence only affects the counts.
    QCOMPARE(working().multisamplePath(2, 10), (library + "/Strings/gone.wav").toStdString());
    QCOMPARE(working().multisamplePath(3, 0), present);
    // All three rewrites form one history step.
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(1));
    QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);

    // Without the outside path the common path is proposed; cancelling the folder does nothing.
    working().multisamplePath(3, 0) = "- - -";
    m_form->Refresh(-1);
    // This answer is used by the next trigger. The trigger after it finds the list empty, so its
    // chooser returns an empty answer.
    m_folders << library;
    onDialog<gui::RelinkForm>([&](gui::RelinkForm* dialog) {
        proposed = dialog->prefixEdit()->text();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    item->trigger();
    // With only the three D:\Lib paths left, their common prefix "D:\Lib\" is proposed.
    QCOMPARE(proposed, QString("D:\\Lib\\"));
    item->trigger();  // no folder chosen: no dialog
    QVERIFY(!m_form->workspace().history().canUndo());
}

void ListCommandsTest::reorganizeClosesTheGaps() {
    // Used sounds 3, 7 and 12 (with gaps), played by presets 0 and 1.
    for (size_t s : {3, 7, 12}) {
        working().soundAt(s).setName("Used " + std::to_string(s));
        working().soundAt(s).zone(0).setMultisample(uint16_t(s));
    }
    working().presetAt(0).setName("A");
    working().presetAt(0).upper(0).setSoundNumber(7);
    working().presetAt(0).upper(1).setSoundNumber(12);
    working().presetAt(1).setName("B");
    working().presetAt(1).upper(0).setSoundNumber(3);
    m_form->Refresh(-1);
    const Snapshot before(working());
    // Raw bytes of the sound a preset upper plays. Comparing them before and after shows the
    // presets still play the same sounds under their new numbers.
    const auto played = [&](size_t p, size_t u) {
        const bank::blend& s = working().soundAt(working().presetAt(p).upper(u).soundNumber());
        return std::vector<uint8_t>(s.bytes, s.bytes + sizeof(bank::blend));
    };
    const auto a0 = played(0, 0), a1 = played(0, 1), b0 = played(1, 0);

    // Declining the question leaves the bank byte-identical.
    m_ui->no();
    m_form->findAction("Reorganize all SOUNDS, remove Empty position and update PRESETS...")
        ->trigger();
    QVERIFY(Snapshot(working()) == before);
    m_ui->yes();
    m_form->findAction("Reorganize all SOUNDS, remove Empty position and update PRESETS...")
        ->trigger();
    QCOMPARE(m_ui->boxes().back().title, std::string("Auto SOUND reorder Info..."));
    // Used sounds 3, 7 and 12 are packed into 0, 1 and 2, keeping their order.
    QCOMPARE(working().soundAt(0).name(), std::string("Used 3"));
    QCOMPARE(working().soundAt(1).name(), std::string("Used 7"));
    QCOMPARE(working().soundAt(2).name(), std::string("Used 12"));
    QCOMPARE(cell(m_form->soundGrid(), 2, gui::kNameColumn), QString("Used 12"));
    QVERIFY(played(0, 0) == a0 && played(0, 1) == a1 && played(1, 0) == b0);
    QVERIFY(m_form->undo());
    QVERIFY(Snapshot(working()) == before);

    // Nothing to close: the message says so and no step is recorded.
    m_ui->yes();
    // The cleared bank becomes the start of a new history, so the canUndo check sees only the
    // reorganize command.
    bank::ClearBank(working());
    m_form->workspace().startNewHistory();
    m_form->findAction("Reorganize all SOUNDS, remove Empty position and update PRESETS...")
        ->trigger();
    QCOMPARE(m_ui->messages().back(),
             std::string("Auto SOUND reorder Info...|No reordered SOUNDS found!"));
    QVERIFY(!m_form->workspace().history().canUndo());
}

// Not a check: the pages and dialogs over a filled bank, for people to look at.
void ListCommandsTest::screenshots() {
    // Output folder comes from the KBANK_SCREENSHOT_DIR macro, defined outside this file, and is
    // created if needed.
    const QString dir = KBANK_SCREENSHOT_DIR;
    QDir().mkpath(dir);
    for (size_t i = 0; i < 60; ++i) {
        working().presetAt(i).setName("Preset " + std::to_string(i) + " Grand Layer");
        working().presetAt(i).upper(0).setOn(true);
        working().presetAt(i).upper(0).setSoundNumber(uint16_t(i));
        working().soundAt(i).setName("Sound " + std::to_string(i));
        manager().presetAt(i).setName("Bank2 Preset " + std::to_string(i));
        manager().soundAt(i).setName("Bank2 Sound " + std::to_string(i));
    }
    m_form->showPage(Page::Presets);
    m_form->Refresh(-1);
    m_form->grab().save(dir + "/presets_page.png");
    m_form->showPage(Page::SoundManager);
    m_form->grab().save(dir + "/sound_manager_page.png");

    // The dialogs are built directly rather than through the form. grab() renders each one to an
    // image without showing it modally.
    gui::TSellectForm selector(QString("[0010] - Piano Grand"), "[0002] - Strings 1");
    selector.adjustSize();
    selector.grab().save(dir + "/operation_selector.png");
    gui::TMyReplaceStringForm replace("D:\\Lib\\", {});
    replace.adjustSize();
    replace.grab().save(dir + "/replace_text.png");
    gui::TDeleteMultiPresetForm presets(*m_ui, {});
    presets.adjustSize();
    presets.grab().save(dir + "/remove_presets.png");
    // Gives the relink form one path to count before it is built over the working bank.
    working().multisamplePath(1, 0) = "D:\\Lib\\Piano\\C4.wav";
    gui::RelinkForm relink(working(), "D:\\Lib\\", m_dir->path(), {});
    relink.adjustSize();
    relink.grab().save(dir + "/relink.png");
}

QTEST_MAIN(ListCommandsTest)
#include "list_commands_test.moc"
