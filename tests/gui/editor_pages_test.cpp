// The multisample and sound editor pages, the edit history's menu items and the unsaved-changes
// question, driven through the Qt widgets with a scripted Ui.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <memory>

#include "bank/workspace.h"
#include "editor/bank_models.h"
#include "editor/files_grid_model.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "editor/placement_preview.h"
#include "editor/sounds_page.h"
#include "files/script_file.h"
#include "ui/scripted_ui.h"

using kb::gui::FilesGridModel;
using kb::gui::Page;
#include "audio/wave_plot.h"
#include "support/wav_builder.h"

using kb::gui::TForm1;
using kb::ui::Answer;
namespace bank = kb::bank;
namespace refresh = kb::gui::refresh;

namespace {

// A ScriptedUi whose callback turns any complaint into a failure of the running test, with the
// complaint's text as the message; the failure is reported at this file and line, not at the
// caller's.
class FailingUi : public kb::ui::ScriptedUi {
public:
    FailingUi()
        : ScriptedUi(
              [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); }) {}
};

// The whole working bank, for byte-for-byte comparisons.
struct Snapshot {
    // A copy of all kBankImageSize bytes of the bank's image, so any changed byte makes two
    // snapshots differ.
    std::vector<uint8_t> image;
    // Every multisample path in the order allMultisamplePaths gives them, so moved or cleared
    // files show up even where the image bytes agree.
    std::vector<std::string> paths;
    explicit Snapshot(const bank::Bank& b)
        : image(b.image(), b.image() + bank::kBankImageSize),
          paths(b.allMultisamplePaths().begin(), b.allMultisamplePaths().end()) {}
    // The defaulted comparison checks both vectors element by element, so equal snapshots mean
    // identical bytes and identical path lists.
    bool operator==(const Snapshot&) const = default;
};

// Creates the file, or truncates it, and writes one byte; the drop and file-location tests need
// files that really exist, and the temporary stream closes at the end of the statement.
void touch(const QString& path) {
    std::ofstream(path.toStdString()).put('x');
}

// The files grid has one row per slot, so slot and row number are the same here; an empty slot
// reads "- - -".
QString pathCell(const TForm1& form, int slot) {
    return form.multisamplesPage()
        ->filesModel()
        ->index(slot, FilesGridModel::kPathColumn)
        .data()
        .toString();
}

// `button` is the button whose state changed and `buttons` the buttons held during the event, so
// moves pass NoButton with LeftButton still held; sendEvent delivers synchronously, so the handler
// has run when this returns.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Drops `urls` onto the files grid's row `row`; returns whether the grid took the drag.
bool drop(TForm1& form, const QList<QUrl>& urls, int row) {
    QTableView* grid = form.multisamplesPage()->filesGrid();
    // visualRect is in viewport coordinates, which is where both events are sent.
    const QPoint at =
        grid->visualRect(grid->model()->index(row, FilesGridModel::kPathColumn)).center();
    // Both events keep a pointer to this object, so it has to live until the drop has been
    // delivered.
    QMimeData mime;
    mime.setUrls(urls);
    // A view receives a drop only after it accepted the drag-enter, so a refused enter ends the
    // attempt with false and no drop is sent.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dropEvent);
    // The result is the drop's own acceptance, so a grid that accepts the enter but turns the drop
    // down also returns false.
    return dropEvent.isAccepted();
}

// Clicks `button` of the modal dialog of class T once it shows.
template <typename T>
void answerDialog(QDialogButtonBox::ButtonRole role, std::function<void(T*)> inspect = {}) {
    // A zero-delay timer runs only once the event loop spins, which happens inside the modal
    // dialog's own loop; call this before triggering the action that opens the dialog, because
    // that call blocks until the dialog closes.
    QTimer::singleShot(0, [role, inspect] {
        // Every visible top-level widget of type T is handled, not just the first one found.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            // The inspection runs before any button is clicked, while the dialog's contents are
            // still in place.
            if (inspect)
                inspect(dialog);
            // Each button of the dialog's button box whose role matches `role` is clicked.
            for (QAbstractButton* b : dialog->template findChild<QDialogButtonBox*>()->buttons()) {
                if (dialog->template findChild<QDialogButtonBox*>()->buttonRole(b) == role)
                    b->click();
            }
        }
    });
}

}  // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after each;
// unsavedChangesQuestion takes its rows from unsavedChangesQuestion_data.
class EditorPagesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filesGridShowsNotesKeysAndPaths();
    void nameCellsStoreSixteenCharactersOrTheMarker();
    void addOneFileFillsTheSelectedRowsAndRemoveEmptiesThem();
    void placementByNameFromThePopupAndUndoRedoExact();
    void octaveMovesAskAndUndo();
    void openFileLocationRefusesTwoRowsAndShowsTheFolder();
    void commentKeepsAtMost239Characters();
    void dropOfOneFileFillsTheRowsAndSeveralArePlaced();
    void dropOfAnythingElseIsIgnored();
    void previewShowsSlotsAcrossOctavesAndApplyIsOneStep();
    void previewCancelChangesNothing();
    void selectedSlotIsDrawnFromItsSource();

    void zoneRowsShowTheCurrentSound();
    void dragIsOneStepAndMovesOneUnitPerEvent();
    void zoneCaptionsFollowThePreviousZone();
    void copyNameButtonAndGroups();

    void undoRedoItemsFollowTheHistory();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void noQuestionOnAnUnchangedOrSavedBank();
    void statusBarShowsModifiedAndTheSizeMeter();

private:
    // Returns the first action with exactly this text in any QMenu under the multisamples page; an
    // unknown caption aborts the whole run, not just the current test.
    QAction* popupItem(const QString& caption);
    // Selects whole rows first..last of the files grid, with `first` as the current row.
    void selectSlots(int first, int last);

    // Holds the scripted answers and records the messages and boxes the form shows; the form is
    // built from *m_ui, and cleanup destroys the form before it.
    std::unique_ptr<FailingUi> m_ui;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The next results of the stubbed Open-many, Open and Save dialogs; an empty value acts as a
    // cancelled dialog.
    QStringList m_openMany;
    QString m_open;
    QString m_save;
    // Every folder the form asked to show, in order.
    QStringList m_shownFolders;
};

// Every test gets a new ui, form and temporary directory, so no edits, history or files carry over
// between tests.
void EditorPagesTest::init() {
    m_ui = std::make_unique<FailingUi>();
    m_form = std::make_unique<TForm1>(*m_ui);
    m_dir = std::make_unique<QTemporaryDir>();
    m_openMany.clear();
    m_open.clear();
    m_save.clear();
    m_shownFolders.clear();
    // The file dialogs are replaced by lambdas that read the fields when they are called, so a
    // test sets m_open and the others just before triggering the action.
    auto& dialogs = m_form->fileDialogs();
    dialogs.open = [this](const QString&, const QString&) { return m_open; };
    dialogs.openMany = [this](const QString&, const QString&) { return m_openMany; };
    dialogs.save = [this](const QString&, const QString&) { return m_save; };
    dialogs.showFolder = [this](const QString& folder) { m_shownFolders << folder; };
    // Each test starts with the form shown and the multisamples page in front.
    m_form->show();
    m_form->showPage(Page::Multisamples);
}

// The plot of the files grid's tab shows the selected slot, from the WAV file or the bank file as
// the Settings menu says, or the reason it cannot.
void EditorPagesTest::selectedSlotIsDrawnFromItsSource() {
    auto* page = m_form->multisamplesPage();
    const QString wav = m_dir->filePath("tone.wav");
    // A stereo WAV with 4000 bytes of sample data, enough for the plot to have something to draw.
    kb::test::WavBuilder().channels(2).dataBytes(4000).writeTo(wav.toStdString());
    // Multisample 1 is the one the files grid shows here; the path is written straight into the
    // bank, so the page is refreshed by hand.
    m_form->workspace().working().multisamplePath(1, 10) = wav.toStdString();
    m_form->Refresh(-1);
    // At start the source is the bank file, and no bank file is loaded.
    selectSlots(10, 10);
    QVERIFY(!page->wavePlot()->hasData());
    // Switching the source to WAV files unchecks the bank-file item, so the two items work as one
    // choice.
    m_form->findAction("Play/View audio from WAV files")->trigger();
    QVERIFY(!m_form->findAction("Play/View audio from KBB bank")->isChecked());
    // loadPreview is called once here, after the source changes; the later selections below redraw
    // without calling it again.
    page->loadPreview();
    QVERIFY(page->wavePlot()->hasData());
    // Slot 11 has no file, and a two-row selection draws nothing either; returning to slot 10
    // draws again.
    selectSlots(11, 11);
    QVERIFY(!page->wavePlot()->hasData());
    selectSlots(10, 11);
    QVERIFY(!page->wavePlot()->hasData());
    selectSlots(10, 10);
    QVERIFY(page->wavePlot()->hasData());
    // Writes the plot into the screenshot folder that the build passes in as KBANK_SCREENSHOT_DIR.
    page->wavePlot()->image().save(QString(KBANK_SCREENSHOT_DIR) + "/multisample_plot.png");
}

void EditorPagesTest::cleanup() {
    // An answer still queued means the test expected a question that the form never asked.
    QCOMPARE(m_ui->pendingAnswers(), size_t(0));
    // An unsaved bank would ask on close.
    m_form->workspace().markSaved();
    // The form goes first, since it was built from the ui.
    m_form.reset();
    m_ui.reset();
}

QAction* EditorPagesTest::popupItem(const QString& caption) {
    for (QMenu* menu : m_form->multisamplesPage()->findChildren<QMenu*>()) {
        for (QAction* a : menu->actions()) {
            if (a->text() == caption)
                return a;
        }
    }
    qFatal("no pop-up item %s", qPrintable(caption));
}

// The old selection is cleared first so it cannot merge with the new one.
void EditorPagesTest::selectSlots(int first, int last) {
    QTableView* grid = m_form->multisamplesPage()->filesGrid();
    grid->clearSelection();
    // The current index is set before the selection, since setCurrentIndex can change the
    // selection itself; the select call afterward leaves exactly rows first..last selected.
    grid->setCurrentIndex(grid->model()->index(first, FilesGridModel::kPathColumn));
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(first, 0),
                       grid->model()->index(last, FilesGridModel::kColumnCount - 1)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Row r shows note r + 12: row 0 is 12 and row 113 is 125, 114 rows in all.
void EditorPagesTest::filesGridShowsNotesKeysAndPaths() {
    m_form->workspace().working().multisamplePath(1, 48) = "/lib/Piano 060.wav";
    m_form->Refresh(refresh::kAll);
    const auto* model = m_form->multisamplesPage()->filesModel();
    QCOMPARE(model->rowCount(), 114);
    QCOMPARE(model->index(0, 0).data().toString(), QString("12"));
    QCOMPARE(model->index(113, 0).data().toString(), QString("125"));
    QCOMPARE(pathCell(*m_form, 48), QString("/lib/Piano 060.wav"));
    QCOMPARE(pathCell(*m_form, 47), QString("- - -"));
    // Key pictures: C white, C# black, E white with its edge, all drawn.
    const QPixmap c = model->index(0, 1).data(Qt::DecorationRole).value<QPixmap>();
    const QPixmap cSharp = model->index(1, 1).data(Qt::DecorationRole).value<QPixmap>();
    const QPixmap e = model->index(4, 1).data(Qt::DecorationRole).value<QPixmap>();
    QVERIFY(!c.isNull() && !cSharp.isNull());
    QVERIFY(c.toImage() != cSharp.toImage());
    QVERIFY(c.toImage() != e.toImage());
    QCOMPARE(model->index(0, 1).data(Qt::DecorationRole).value<QPixmap>().toImage(),
             model->index(12, 1).data(Qt::DecorationRole).value<QPixmap>().toImage());

    // With note names on, row 48 (note 60) reads "C 5"; a second trigger goes back to numbers.
    QAction* toggle = m_form->findAction("Show Note Number");
    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QCOMPARE(model->index(0, 0).data().toString(), QString("C 1"));
    QCOMPARE(model->index(48, 0).data().toString(), QString("C 5"));
    QCOMPARE(model->index(113, 0).data().toString(), QString("F 10"));
    toggle->trigger();
    QCOMPARE(model->index(48, 0).data().toString(), QString("60"));
    // Rows are selected as a rectangle of whole rows.
    QCOMPARE(m_form->multisamplesPage()->filesGrid()->selectionMode(),
             QAbstractItemView::ContiguousSelection);
}

// Runs the same checks on the name column of the multisample grid and of the sound grid.
void EditorPagesTest::nameCellsStoreSixteenCharactersOrTheMarker() {
    // Each grid row is paired with the bank accessor that reads its 16 name bytes: multisample row
    // 4 reads multisampleAt(5), while sound row 7 reads soundAt(7).
    const struct {
        QAbstractItemModel* model;
        int row;
        std::function<const uint8_t*()> bytes;
    } grids[] = {
        {m_form->multisampleModel(), 4,
         [this] { return m_form->workspace().working().multisampleAt(5).bytes; }},
        {m_form->soundModel(), 7,
         [this] { return m_form->workspace().working().soundAt(7).bytes; }},
    };
    for (const auto& g : grids) {
        const QModelIndex cell = g.model->index(g.row, kb::gui::kNameColumn);
        QVERIFY(g.model->flags(cell) & Qt::ItemIsEditable);
        const Snapshot before(m_form->workspace().working());
        // A 26-character name keeps only its first 16 characters, with no terminator inside those
        // 16 bytes.
        QVERIFY(g.model->setData(cell, "A name longer than sixteen"));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.bytes()), 16),
                 QByteArray("A name longer th"));
        QCOMPARE(cell.data().toString(), QString("A name longer th"));
        // An empty name stores the "- - -" marker followed by 11 zero bytes to fill the 16.
        QVERIFY(g.model->setData(cell, ""));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.bytes()), 16),
                 QByteArray("- - -\0\0\0\0\0\0\0\0\0\0\0", 16));
        // Two undos for two setData calls: each name change is its own history step, and together
        // they return the bank to the snapshot.
        QVERIFY(m_form->undo());
        QVERIFY(m_form->undo());
        QVERIFY(Snapshot(m_form->workspace().working()) == before);
    }
    // The number column and the manager grids stay read-only.
    QVERIFY(!(m_form->soundModel()->flags(m_form->soundModel()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(
        !(m_form->bank2SoundManagerModel()->flags(m_form->bank2SoundManagerModel()->index(0, 1)) &
          Qt::ItemIsEditable));
}

void EditorPagesTest::addOneFileFillsTheSelectedRowsAndRemoveEmptiesThem() {
    m_open = "/lib/One.wav";
    selectSlots(10, 12);
    // One chosen file goes into each selected row, 10 to 12, and the rows beside them stay empty.
    popupItem("Add ONE WAV file to selected position...")->trigger();
    for (int s : {10, 11, 12}) QCOMPARE(pathCell(*m_form, s), m_open);
    QCOMPARE(pathCell(*m_form, 9), QString("- - -"));
    QCOMPARE(pathCell(*m_form, 13), QString("- - -"));
    // Cancelled dialog: nothing.
    m_open.clear();
    selectSlots(0, 0);
    popupItem("Add ONE WAV file to selected position...")->trigger();
    QCOMPARE(pathCell(*m_form, 0), QString("- - -"));

    selectSlots(11, 11);
    popupItem("Remove selected file/s")->trigger();
    QCOMPARE(pathCell(*m_form, 11), QString("- - -"));
    QCOMPARE(pathCell(*m_form, 12), QString("/lib/One.wav"));
    // Two steps, the add and the remove; the cancelled add recorded nothing.
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(2));
}

void EditorPagesTest::placementByNameFromThePopupAndUndoRedoExact() {
    // Row 2 of the multisample grid is MS0003, so the placement below writes into multisample 3.
    m_form->multisampleGrid()->setCurrentIndex(m_form->multisampleModel()->index(2, 1));  // MS0003
    const Snapshot before(m_form->workspace().working());
    m_openMany = {m_dir->filePath("Piano C 5.wav"), m_dir->filePath("Piano D 5.wav"),
                  m_dir->filePath("Piano D 5 soft.wav"), m_dir->filePath("Piano.wav")};
    // The first item picks note names as the pattern to read from file names and the second sets
    // the +12 offset; both must be set before the add.
    popupItem("Note NAME from C 0 to G10 (C#4),(D 3),(E 10)")->trigger();
    popupItem("+12")->trigger();
    popupItem("Add MULTIPLE WAV files - to AUTO position by NAME...")->trigger();
    // "Piano.wav" holds no note name, so only three of the four files are added.
    QCOMPARE(m_ui->messages().back(), std::string("Info|Added 3 from 4 files."));
    // T = 60: C 5 (note 60) lands in slot 36, D 5 in slot 38, the later file winning.
    const bank::Bank& b = m_form->workspace().working();
    QCOMPARE(QString::fromStdString(b.multisamplePath(3, 36)), m_openMany[0]);
    QCOMPARE(QString::fromStdString(b.multisamplePath(3, 38)), m_openMany[2]);
    // `b` is a reference to the working bank, so the snapshots after undo and redo show that both
    // change that same bank in place.
    const Snapshot after(b);

    QAction* undo = m_form->findAction("Undo");
    QAction* redo = m_form->findAction("Redo");
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->shortcut(), QKeySequence("Ctrl+Z"));
    QCOMPARE(redo->shortcut(), QKeySequence("Ctrl+Shift+Z"));
    undo->trigger();
    QVERIFY(Snapshot(b) == before);
    QCOMPARE(pathCell(*m_form, 36), QString("- - -"));
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QVERIFY(Snapshot(b) == after);
    QCOMPARE(pathCell(*m_form, 36), m_openMany[0]);
}

void EditorPagesTest::octaveMovesAskAndUndo() {
    bank::Bank& b = m_form->workspace().working();
    b.multisamplePath(1, 20) = "/lib/a.wav";
    b.multisamplePath(1, 5) = "/lib/low.wav";
    m_form->Refresh(refresh::kAll);
    const Snapshot before(b);
    // The queued No answers the confirmation, and the refused move leaves the bank as it was.
    m_ui->no();
    popupItem("Move assigned files 1 Octave Down...")->trigger();
    QVERIFY(Snapshot(b) == before);
    m_ui->yes();
    popupItem("Move assigned files 1 Octave Down...")->trigger();
    // One octave is 12 slots: the file in slot 20 moves to slot 8.
    QCOMPARE(pathCell(*m_form, 8), QString("/lib/a.wav"));
    QCOMPARE(pathCell(*m_form, 20), QString("- - -"));
    m_ui->yes();
    popupItem("Move assigned files 1 Octave Up...")->trigger();
    QCOMPARE(pathCell(*m_form, 20), QString("/lib/a.wav"));
    // Moving down sent slot 5 to 5 - 12 = -7, below slot 0, so that file was dropped and moving
    // back up cannot bring it back.
    QCOMPARE(pathCell(*m_form, 5), QString("- - -"));  // dropped below the keyboard
    QCOMPARE(m_ui->boxes().back().title, std::string("Move 1 Octave Up?"));
    // Two undos take back the two moves that were made, bringing back the dropped file too; the
    // refused move recorded no step.
    QVERIFY(m_form->undo());
    QVERIFY(m_form->undo());
    QVERIFY(Snapshot(b) == before);
}

void EditorPagesTest::openFileLocationRefusesTwoRowsAndShowsTheFolder() {
    const QString file = m_dir->filePath("Here.wav");
    touch(file);
    m_form->workspace().working().multisamplePath(1, 3) = file.toStdString();
    m_form->Refresh(refresh::kAll);
    // With two rows selected the form shows a message and opens no folder.
    selectSlots(2, 3);
    popupItem("Open WAV File Location In Windows Explorer...")->trigger();
    QCOMPARE(m_ui->messages().back(), std::string("Info|Please select only one file!"));
    QVERIFY(m_shownFolders.isEmpty());
    // Slot 2 has no file, which gives a different message.
    selectSlots(2, 2);
    popupItem("Open WAV File Location In Windows Explorer...")->trigger();
    QCOMPARE(m_ui->messages().back(), std::string("Info|This is empty file"));
    selectSlots(3, 3);
    popupItem("Open WAV File Location In Windows Explorer...")->trigger();
    // The folder passed on is the file's directory with a trailing slash.
    QCOMPARE(m_shownFolders, QStringList{m_dir->path() + "/"});
}

void EditorPagesTest::commentKeepsAtMost239Characters() {
    // Row 9 of the multisample grid is multisample 10.
    m_form->multisampleGrid()->setCurrentIndex(m_form->multisampleModel()->index(9, 1));
    // A 300-character text is cut to 239 in the editor and in the bank, and the cut still marks
    // the bank modified.
    m_form->multisampleComment()->setPlainText(QString(300, 'c'));
    QCOMPARE(m_form->multisampleComment()->toPlainText().size(), 239);
    QCOMPARE(m_form->workspace().working().multisampleAt(10).comment(), std::string(239, 'c'));
    QVERIFY(m_form->workspace().isModified());
}

void EditorPagesTest::dropOfOneFileFillsTheRowsAndSeveralArePlaced() {
    const QString one = m_dir->filePath("Dropped.wav");
    touch(one);
    selectSlots(30, 33);
    // Dropping one file onto a row inside the selection fills every selected row, 30 to 33.
    QVERIFY(drop(*m_form, {QUrl::fromLocalFile(one)}, 31));  // onto the selection: all its rows
    for (int s = 30; s <= 33; ++s) QCOMPARE(pathCell(*m_form, s), one);
    QVERIFY(drop(*m_form, {QUrl::fromLocalFile(one)}, 50));  // outside it: that row
    QCOMPARE(pathCell(*m_form, 50), one);
    QCOMPARE(pathCell(*m_form, 51), QString("- - -"));

    // Several files are placed by the number in their names: note 60 goes to slot 60 - 12 = 48 and
    // note 72 to slot 60, and the uppercase ".WAV" extension is accepted too.
    const QString a = m_dir->filePath("Str 060.wav"), b = m_dir->filePath("Str 072.WAV");
    touch(a);
    touch(b);
    QVERIFY(drop(*m_form, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, 0));
    QCOMPARE(pathCell(*m_form, 48), a);
    QCOMPARE(pathCell(*m_form, 60), b);
    QCOMPARE(m_ui->messages().back(), std::string("Info|Added 2 from 2 files."));
    // Three steps, one for each drop.
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(3));
}

void EditorPagesTest::dropOfAnythingElseIsIgnored() {
    const QString text = m_dir->filePath("notes.txt"), wav = m_dir->filePath("ok.wav");
    touch(text);
    touch(wav);
    const Snapshot before(m_form->workspace().working());
    // A text file, a mix of a WAV and a text file, a web URL and a file that does not exist are
    // all refused at drag-enter, and none of them changes the bank or shows a box.
    QVERIFY(!drop(*m_form, {QUrl::fromLocalFile(text)}, 3));
    QVERIFY(!drop(*m_form, {QUrl::fromLocalFile(wav), QUrl::fromLocalFile(text)}, 3));
    QVERIFY(!drop(*m_form, {QUrl("https://example.org/a.wav")}, 3));
    QVERIFY(!drop(*m_form, {QUrl::fromLocalFile(m_dir->filePath("missing.wav"))}, 3));
    QVERIFY(Snapshot(m_form->workspace().working()) == before);
    QVERIFY(m_ui->boxes().empty());
}

void EditorPagesTest::previewShowsSlotsAcrossOctavesAndApplyIsOneStep() {
    QStringList files;
    for (const char* name :
         {"Pad C 2.wav", "Pad C 3.wav", "Pad C 4.wav", "Pad C 4 alt.wav", "Pad.wav", "Pad G10.wav"})
        files << m_dir->filePath(name);
    m_openMany = files;
    popupItem("Note NAME from C 0 to G10 (C#4),(D 3),(E 10)")->trigger();
    bool inspected = false;
    // The preview dialog has to be answered before the triggering call below, because that call
    // blocks while the dialog is open.
    answerDialog<kb::gui::TPlacementPreviewForm>(QDialogButtonBox::AcceptRole, [&](auto* preview) {
        inspected = true;
        QTableWidget* table = preview->slotTable();
        // One row per slot, the same 114 as the files grid.
        QCOMPARE(table->rowCount(), 114);
        // Slot s plays note s + 12: C 2 is slot 12, C 3 slot 24, C 4 slot 36 (fought over).
        QCOMPARE(table->item(12, kb::gui::TPlacementPreviewForm::kKeyColumn)->text(),
                 QString("\"C 2\""));
        QCOMPARE(table->item(12, kb::gui::TPlacementPreviewForm::kFileColumn)->text(),
                 QString("Pad C 2.wav"));
        QCOMPARE(table->item(24, kb::gui::TPlacementPreviewForm::kFileColumn)->text(),
                 QString("Pad C 3.wav"));
        // Both C 4 files map to slot 36; the later one in the list wins and the cell also names
        // the file it replaced.
        QVERIFY(table->item(36, kb::gui::TPlacementPreviewForm::kFileColumn)
                    ->text()
                    .startsWith("Pad C 4 alt.wav"));
        QVERIFY(table->item(36, kb::gui::TPlacementPreviewForm::kFileColumn)
                    ->text()
                    .contains("over Pad C 4.wav"));
        QCOMPARE(table->item(13, kb::gui::TPlacementPreviewForm::kFileColumn)->text(), QString());
        // plan().contested lists the slots that more than one file wanted, here only 36.
        QCOMPARE(preview->plan().contested, (std::vector<size_t>{36}));
        // G10 (note 127) is above slot 113 (F 10).
        QCOMPARE(preview->unmatchedList()->count(), 2);
        QCOMPARE(preview->unmatchedList()->item(0)->text(), QString("Pad.wav"));
        QCOMPARE(preview->unmatchedList()->item(1)->text(), QString("Pad G10.wav"));
    });
    popupItem("Preview AUTO position by NAME...")->trigger();
    // Proves the dialog was found and checked before it was accepted.
    QVERIFY(inspected);
    const bank::Bank& b = m_form->workspace().working();
    QCOMPARE(QString::fromStdString(b.multisamplePath(1, 12)), files[0]);
    QCOMPARE(QString::fromStdString(b.multisamplePath(1, 36)), files[3]);
    // Four files count as added, C 2, C 3 and both C 4 files, although only one of the C 4 files
    // keeps slot 36; 6 - 2 unmatched = 4.
    QCOMPARE(m_ui->messages().back(), std::string("Info|Added 4 from 6 files."));
    // Applying the whole preview is a single history step.
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(1));
}

void EditorPagesTest::previewCancelChangesNothing() {
    m_openMany = {m_dir->filePath("Pad 060.wav")};
    const Snapshot before(m_form->workspace().working());
    // Rejecting the preview applies nothing, does not mark the bank modified and shows no message
    // box.
    answerDialog<kb::gui::TPlacementPreviewForm>(QDialogButtonBox::RejectRole);
    popupItem("Preview AUTO position by NAME...")->trigger();
    QVERIFY(Snapshot(m_form->workspace().working()) == before);
    QVERIFY(!m_form->workspace().isModified());
    QVERIFY(m_ui->boxes().empty());
}

void EditorPagesTest::zoneRowsShowTheCurrentSound() {
    bank::blend& sound = m_form->workspace().working().soundAt(4);
    // Zone values are set straight in the bank before the sounds page is shown, so the page reads
    // them when the sound becomes current.
    sound.zone(0).setVelocityLimit(5);
    sound.zone(0).setVolume(100);
    sound.zone(0).setStoredTranspose(69);
    sound.zone(1).setStoredTranspose(0);
    sound.zone(2).setStoredTranspose(127);
    m_form->showPage(Page::Sounds);
    // Row 4 of the sound grid is soundAt(4).
    m_form->soundGrid()->setCurrentIndex(m_form->soundModel()->index(4, 1));
    auto* page = m_form->soundsPage();
    // Velocity is shown as three digits, 5 as "005", and the bar holds the same value.
    QCOMPARE(page->velocityLabel(0)->text(), QString("005"));
    QCOMPARE(page->velocityBar(0)->value(), 5);
    QCOMPARE(page->volumeLabel(0)->text(), QString("100"));
    // The shown transpose is the stored value minus 64: 69 shows +5, 0 shows -64 and 127 shows
    // +63.
    QCOMPARE(page->transposeLabel(0)->text(), QString("+5"));
    QCOMPARE(page->transposeLabel(1)->text(), QString("-64"));
    QCOMPARE(page->transposeLabel(2)->text(), QString("+63"));
    // Zone indexes count from 0 and captions from 1, so zone 19 reads "Zone 20".
    QCOMPARE(page->zoneCaption(19)->text(), QString("Zone 20"));
    QCOMPARE(page->copyNameButton()->toolTip(),
             QString("Copy Zone 1 multisample name to program name"));
}

void EditorPagesTest::dragIsOneStepAndMovesOneUnitPerEvent() {
    m_form->showPage(Page::Sounds);
    auto* page = m_form->soundsPage();
    bank::blend& sound = m_form->workspace().working().soundAt(0);
    sound.zone(3).setVelocityLimit(50);
    sound.zone(3).setStoredTranspose(127);
    // The zone values were written straight into the bank, so the page is refreshed before the
    // drag.
    m_form->Refresh(refresh::kSounds);
    const Snapshot before(m_form->workspace().working());

    QLabel* label = page->velocityLabel(3);
    const QPoint start = label->rect().center();
    // Pressing on the label starts a drag, and undo is refused while it is open.
    sendMouse(label, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(page->dragging());
    QVERIFY(!m_form->undo());  // no undo under an open drag
    // Each move changes the value by one unit, however far the mouse went: 300 pixels up gives 51,
    // the moves to 301 and 302 give 52 and 53, and going back down to 280 gives 52.
    sendMouse(label, QEvent::MouseMove, start - QPoint(0, 300), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(int(sound.zone(3).velocityLimit()), 51);
    QCOMPARE(label->text(), QString("051"));
    sendMouse(label, QEvent::MouseMove, start - QPoint(0, 301), Qt::NoButton, Qt::LeftButton);
    sendMouse(label, QEvent::MouseMove, start - QPoint(0, 302), Qt::NoButton, Qt::LeftButton);
    sendMouse(label, QEvent::MouseMove, start - QPoint(0, 280), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(int(sound.zone(3).velocityLimit()), 52);
    // The release ends the drag, and the whole drag is recorded as one step.
    sendMouse(label, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!page->dragging());
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(1));

    // +63 does not rise further: a drag that changes nothing records nothing.
    QLabel* transpose = page->transposeLabel(3);
    sendMouse(transpose, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(transpose, QEvent::MouseMove, start - QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
    sendMouse(transpose, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    // The transpose is already at its top, stored 127 shown as +63, so moving up changes nothing
    // and adds no step.
    QCOMPARE(transpose->text(), QString("+63"));
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(1));

    // One undo takes back the whole velocity drag, and the label is updated as well as the bank.
    QVERIFY(m_form->undo());
    QVERIFY(Snapshot(m_form->workspace().working()) == before);
    QCOMPARE(page->velocityLabel(3)->text(), QString("050"));
}

void EditorPagesTest::zoneCaptionsFollowThePreviousZone() {
    m_form->showPage(Page::Sounds);
    auto* page = m_form->soundsPage();
    bank::blend& sound = m_form->workspace().working().soundAt(0);
    // Clicking zone 1's caption while zone 0 is on multisample 0 changes nothing and does not mark
    // the bank modified.
    QTest::mouseClick(page->zoneCaption(1), Qt::LeftButton);
    QCOMPARE(int(sound.zone(1).multisample()), 0);
    QVERIFY(!m_form->workspace().isModified());
    // With zone 0's list at index 5, a click on zone 1's caption gives zone 1 multisample 6 and
    // moves its list to index 6.
    page->zoneMultisampleList(0)->setCurrentIndex(5);
    QTest::mouseClick(page->zoneCaption(1), Qt::LeftButton);
    QCOMPARE(int(sound.zone(1).multisample()), 6);
    QCOMPARE(page->zoneMultisampleList(1)->currentIndex(), 6);
    // Zone 2's list is set to an index past its end; zone 3 is set to 40, and a click on zone 3's
    // caption then leaves zone 3 at 40.
    page->zoneMultisampleList(2)->setCurrentIndex(9999);
    page->zoneMultisampleList(3)->setCurrentIndex(40);
    QTest::mouseClick(page->zoneCaption(3), Qt::LeftButton);
    QCOMPARE(int(sound.zone(3).multisample()), 40);
}

void EditorPagesTest::copyNameButtonAndGroups() {
    m_form->showPage(Page::Sounds);
    auto* page = m_form->soundsPage();
    bank::Bank& b = m_form->workspace().working();
    b.multisampleAt(8).setName("Harp Multisample");
    b.soundAt(0).setName("Keep");
    m_form->Refresh(refresh::kAll);
    // With zone 0's list at index 0 the button leaves the sound name as "Keep"; after choosing
    // index 8 it copies the name of multisampleAt(8).
    page->copyNameButton()->click();
    QCOMPARE(b.soundAt(0).name(), std::string("Keep"));
    page->zoneMultisampleList(0)->setCurrentIndex(8);
    page->copyNameButton()->click();
    QCOMPARE(b.soundAt(0).name(), std::string("Harp Multisample"));
    // The sound grid shows the new name without any refresh by hand.
    QCOMPARE(m_form->soundGrid()->model()->index(0, 1).data().toString(),
             QString("Harp Multisample"));

    // Group checkbox n sets bit n of the groups mask: boxes 3 and 5 give 1 << 3 | 1 << 5 = 40.
    page->soundGroupBox(3)->setChecked(true);
    page->soundGroupBox(5)->setChecked(true);
    page->oscillatorModeList()->setCurrentIndex(9);
    QCOMPARE(b.soundAt(0).groups(), uint32_t(1u << 3 | 1u << 5));
    // Clearing zeroes the mask and unchecks the boxes.
    page->clearGroupsButton()->click();
    QCOMPARE(b.soundAt(0).groups(), uint32_t(0));
    QVERIFY(!page->soundGroupBox(3)->isChecked());
    // The first undo takes back the clear and rechecks the boxes; the second takes back the
    // oscillator mode change, the most recent step before the clear.
    QVERIFY(m_form->undo());
    QCOMPARE(b.soundAt(0).groups(), uint32_t(1u << 3 | 1u << 5));
    QVERIFY(page->soundGroupBox(5)->isChecked());
    QVERIFY(m_form->undo());
    QCOMPARE(int(b.soundAt(0).oscillatorMode()), 0);
}

void EditorPagesTest::undoRedoItemsFollowTheHistory() {
    QAction* undo = m_form->findAction("Undo");
    QAction* redo = m_form->findAction("Redo");
    // A new form has no history, so both items start disabled.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    selectSlots(0, 0);
    m_open = "/lib/x.wav";
    popupItem("Add ONE WAV file to selected position...")->trigger();
    QVERIFY(undo->isEnabled());
    // The undo item's tooltip is the name of the step it would undo.
    QCOMPARE(undo->toolTip(), QString("Add one WAV file"));
    undo->trigger();
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    // Clearing starts a new history.
    redo->trigger();
    // Answers are used in order: No to the save question that comes first, then Yes to the
    // confirmation.
    m_ui->answer(Answer::No).yes();
    QVERIFY(m_form->clearAll());
    // clearAll starts a new history, so redo is disabled even though a step had been undone.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
}

// Three actions times three answers give nine rows, named like "open-cancel"; the answer is stored
// as an int so QFETCH can read it.
void EditorPagesTest::unsavedChangesQuestion_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    for (const char* action : {"close", "open", "clear"}) {
        for (Answer a : {Answer::Yes, Answer::No, Answer::Cancel}) {
            const char* name = a == Answer::Yes ? "yes" : a == Answer::No ? "no" : "cancel";
            QTest::newRow(qPrintable(QString("%1-%2").arg(action, name))) << action << int(a);
        }
    }
}

void EditorPagesTest::unsavedChangesQuestion() {
    QFETCH(QString, action);
    QFETCH(int, answer);
    const QString other = m_dir->filePath("Other.KBS");
    {
        // Writes a second bank to disk with sound 1 named "From Other", as the file that the
        // "open" rows load.
        auto source = std::make_unique<bank::Bank>();
        bank::ClearBank(*source);
        source->soundAt(1).setName("From Other");
        // A separate ui, so messages from this save do not land in m_ui, whose boxes the test
        // checks.
        kb::ui::ScriptedUi quiet;
        QVERIFY(bank::SaveBankScript(*source, other.toStdString(), quiet));
    }
    // The change goes through the workspace's edit, so the bank counts as modified and a save
    // question follows.
    m_form->workspace().edit("name", [](kb::editing::Edit& e) { e.sound(1).setName("Unsaved"); });
    m_form->Refresh(refresh::kAll);
    QVERIFY(m_form->workspace().isModified());
    // The save dialog's answer, used only when the save question is answered Yes.
    m_save = m_dir->filePath("Saved.KBS");

    // The first queued answer goes to the save question, the first box shown.
    m_ui->answer(Answer(answer));
    if (Answer(answer) == Answer::Yes)
        m_ui->no();  // no size recalculation
    const bool goesOn = Answer(answer) != Answer::Cancel;
    if (action == "clear" && goesOn)
        m_ui->yes();  // "Are You Sure ?"
    bool done = false;
    if (action == "close")
        done = m_form->close();
    else if (action == "open")
        done = m_form->openScriptFile(other);
    else
        done = m_form->clearAll();
    // The action goes on for Yes and No and stops on Cancel.
    QCOMPARE(done, goesOn);
    QCOMPARE(m_ui->boxes().front().title, std::string("Question"));
    QCOMPARE(m_ui->boxes().front().text, std::string("Save changes to the working bank?"));
    // The file exists only if Yes led to a save.
    QCOMPARE(QFileInfo::exists(m_save), Answer(answer) == Answer::Yes);
    const std::string name = bank::SoundNameToText(m_form->workspace().working(), 1);
    // Cancel keeps the unsaved name; closing keeps it because the bank is not replaced; open loads
    // the other file's name; clear gives any name but the unsaved one.
    if (!goesOn || action == "close")
        QCOMPARE(name, std::string("Unsaved"));
    else if (action == "open")
        QCOMPARE(name, std::string("From Other"));
    else
        QVERIFY(name != "Unsaved");
    // A close that goes on hides the form; it is shown again for the rest of the test.
    if (action == "close") {
        QCOMPARE(m_form->isVisible(), !goesOn);
        m_form->show();
    }
}

void EditorPagesTest::noQuestionOnAnUnchangedOrSavedBank() {
    // An unchanged bank closes without a question.
    QVERIFY(m_form->close());
    m_form->show();
    m_form->workspace().edit("name", [](kb::editing::Edit& e) { e.sound(1).setName("Changed"); });
    m_ui->no();
    // The queued No answers the recalculation question that the save asks.
    QVERIFY(m_form->saveScriptFile(m_dir->filePath("Now.KBS")));
    QVERIFY(!m_form->workspace().isModified());
    QVERIFY(m_form->close());
    // After the save the close asks nothing, so the only box is the one from the save.
    QCOMPARE(m_ui->boxes().size(), size_t(1));  // the recalculation question only
}

void EditorPagesTest::statusBarShowsModifiedAndTheSizeMeter() {
    QCOMPARE(m_form->modifiedLabel()->text(), QString());
    // The meter is updated by hand for the first check; the figures shown are for a bank with no
    // slots filled.
    m_form->updateSizeMeter();
    QCOMPARE(m_form->sizeMeterLabel()->text(),
             QString("MS slots: 0   Drum samples: 0   Bank size: 290.20 MB"));
    // The file does not exist, yet both selected slots count as filled.
    m_open = "/lib/missing.wav";
    selectSlots(0, 1);
    popupItem("Add ONE WAV file to selected position...")->trigger();
    QCOMPARE(m_form->modifiedLabel()->text(), QString("Modified"));
    // QTRY_VERIFY keeps the event loop running until the text matches, so the meter can update
    // after the action returns.
    QTRY_VERIFY(m_form->sizeMeterLabel()->text().startsWith("MS slots: 2   Drum samples: 0"));
    QCOMPARE(m_form->sizeMeterFigures().filledSlots, size_t(2));
    // Undoing back to the saved state clears the "Modified" label.
    m_form->undo();
    QCOMPARE(m_form->modifiedLabel()->text(), QString());
    QTRY_VERIFY(m_form->sizeMeterLabel()->text().startsWith("MS slots: 0 "));
}

// The class is declared in this .cpp, so its moc output is included here; QTEST_MAIN creates the
// application and runs every test slot.
QTEST_MAIN(EditorPagesTest)
#include "editor_pages_test.moc"
