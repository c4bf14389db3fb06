// The check commands in the main window: menu items enabled and wired to the current items, the
// fixing checks as one undoable step with a refresh, sizes, and the where-used items.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <memory>

#include "assistants/report_form.h"
#include "editor/main_form.h"
#include "maintenance/check_commands.h"
#include "maintenance/where_used.h"
#include "ui/scripted_ui.h"

using kb::gui::Page;
using kb::gui::TForm1;
namespace bank = kb::bank;

namespace {

// The failure callback passed to ScriptedUi receives a description and fails the running test with
// it.
class FormUi : public kb::ui::ScriptedUi {
public:
    FormUi()
        : ScriptedUi(
              [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); }) {}
};

// Setting the current index in column 1 is what the form reads as the current sound or
// multisample. On the multisample grid, row 41 means MS0042.
void selectRow(QTableView* grid, int row) {
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

// The pop-up menu item right after `anchor`.
QAction* itemAfter(TForm1& form, const QString& anchor) {
    // Every QMenu child of the form is searched, in findChildren order, and the first match wins.
    // The bound i + 1 < size keeps the following item in range, so an anchor that is last in its
    // menu is never matched.
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        const QList<QAction*> items = menu->actions();
        for (qsizetype i = 0; i + 1 < items.size(); ++i) {
            if (items[i]->text() == anchor)
                return items[i + 1];
        }
    }
    // The function returns nullptr when no menu has the anchor followed by another item. Callers
    // check for this with QVERIFY before using the result.
    return nullptr;
}

}  // namespace

// init and cleanup give every slot a fresh UI and main window, so workspace edits and history
// never carry over between slots.
class ChecksCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyCheckItemIsEnabled();
    void checksUseTheCurrentSoundAndMultisample();
    void removeUnusedIsOneUndoableStepAndRefreshes();
    void sizeItemsShowTheirMessages();
    void whereUsedItemsFollowTheirAnchors();
    void reportWindowPicture();

private:
    // This is the workspace's editable bank. Tests write to it directly, outside the undo history,
    // and then call Refresh so the views pick up the change.
    bank::Bank& working() { return m_form->workspace().working(); }

    std::unique_ptr<FormUi> m_ui;
    std::unique_ptr<TForm1> m_form;
};

void ChecksCommandsTest::init() {
    // The UI is created first because the form is built over it. cleanup destroys them in the
    // reverse order.
    m_ui = std::make_unique<FormUi>();
    m_form = std::make_unique<TForm1>(*m_ui);
    m_form->show();
}

void ChecksCommandsTest::cleanup() {
    // Every answer queued with yes() or no() must have been used up. A leftover answer means a
    // command asked fewer questions than the test expected.
    QCOMPARE(m_ui->pendingAnswers(), size_t(0));
    m_form.reset();
    m_ui.reset();
}

void ChecksCommandsTest::everyCheckItemIsEnabled() {
    // Each entry in the check table must exist as an enabled menu item. The caption is converted
    // using its explicit length. The two size items are also checked by their captions below.
    for (const auto& info : kb::maintenance::CheckTable()) {
        QAction* item = m_form->findAction(
            QString::fromUtf8(info.menuCaption.data(), qsizetype(info.menuCaption.size())));
        QVERIFY2(item && item->isEnabled(), info.menuCaption.data());
    }
    for (const char* caption :
         {"What is size of this sound?", "What is size of this multisample ?"})
        QVERIFY2(m_form->findAction(caption)->isEnabled(), caption);
}

// The bank is set up so that sound 7 uses multisample 42 in zone 3, and preset 2's upper layer 5
// plays sound 7 and is switched on. The sound report should therefore end with preset 2, and the
// multisample report should list one sound.
void ChecksCommandsTest::checksUseTheCurrentSoundAndMultisample() {
    working().soundAt(7).setName("Seven");
    working().soundAt(7).zone(3).setMultisample(42);
    working().presetAt(2).setName("Two");
    working().presetAt(2).upper(5).setSoundNumber(7);
    working().presetAt(2).upper(5).setOn(true);
    // Refresh(kAll) is needed after the direct edits so the grids show the new names before rows
    // are selected.
    m_form->Refresh(kb::gui::refresh::kAll);

    m_form->showPage(Page::Sounds);
    selectRow(m_form->soundGrid(), 7);
    m_form->findAction("Where is used this sound?")->trigger();
    QCOMPARE(m_ui->reports().size(), size_t(1));
    QCOMPARE(m_ui->reports()[0].title, std::string("Report: Where Is Used This Sound?"));
    QCOMPARE(m_ui->reports()[0].lines.back(), std::string("ON in Preset: 0002: Two"));

    m_form->showPage(Page::Multisamples);
    selectRow(m_form->multisampleGrid(), 41);  // the grid starts at MS0001
    // Row 41 maps to record 42, because of the grid's offset of one.
    QCOMPARE(m_form->currentMultisample(), 42);
    m_form->findAction("Where is used this multisample ?")->trigger();
    QCOMPARE(m_ui->reports().size(), size_t(2));
    QCOMPARE(m_ui->reports()[1].lines,
             (std::vector<std::string>{"Multisample [0042] is used in 1 sounds:",
                                       "Sound: 0007: Seven"}));

    // The answer is queued before the trigger because the command asks for confirmation first and
    // consumes it. The check that follows also shows the command has finished and is not still
    // running.
    m_ui->yes();  // the long-time warning
    m_form->findAction("Check for duplicated samples...")->trigger();
    QCOMPARE(m_ui->messages().back(),
             std::string("Checking for DUPLICATED samples...|No DUPLICATED samples found!"));
    QVERIFY(!m_form->commandRunning());
}

void ChecksCommandsTest::removeUnusedIsOneUndoableStepAndRefreshes() {
    // Multisample 3 gets a name and a path, but no sound zone uses it, so the removal command
    // counts it as unused.
    working().multisampleAt(3).setName("Unused");
    working().multisamplePath(3, 0) = "/lib/u.wav";
    m_form->Refresh(kb::gui::refresh::kAll);
    // This index is kept across the command. Reading it afterwards shows that the grid was
    // refreshed in place, at row 2, which is MS0003.
    const QModelIndex name = m_form->multisampleGrid()->model()->index(2, 1);
    QCOMPARE(name.data().toString().trimmed(), QString("Unused"));

    m_ui->yes();
    m_form->findAction("Remove UNUSED Multisamples...")->trigger();
    QCOMPARE(m_ui->reports().size(), size_t(1));
    QCOMPARE(m_ui->reports()[0].lines,
             (std::vector<std::string>{"Removed multisamples: 1", "", "MS0003  Unused"}));
    // The removal resets the path to the empty marker. It is recorded as exactly one history step
    // and marks the workspace modified. A single undo brings the path back.
    QCOMPARE(working().multisamplePath(3, 0), std::string("- - -"));
    QCOMPARE(name.data().toString().trimmed(), QString("- - -"));
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(1));
    QVERIFY(m_form->workspace().isModified());
    QVERIFY(m_form->workspace().undo());
    QCOMPARE(working().multisamplePath(3, 0), std::string("/lib/u.wav"));
}

void ChecksCommandsTest::sizeItemsShowTheirMessages() {
    // Sound 0 has a name but no zones, so its size is 0. The multisample item works on the current
    // multisample, here MS0001, whose empty name appears padded to 16 characters.
    working().soundAt(0).setName("Empty");
    m_form->showPage(Page::Sounds);
    selectRow(m_form->soundGrid(), 0);
    m_form->findAction("What is size of this sound?")->trigger();
    QCOMPARE(m_ui->messages().back(),
             std::string("Bank Manager|Size of sound 0000 [Empty] is 0 bytes."));
    m_form->findAction("What is size of this multisample ?")->trigger();
    QCOMPARE(m_ui->messages().back(),
             std::string("Bank Manager|Size of MS0001 [- - -           ] is 0 bytes."));
}

void ChecksCommandsTest::whereUsedItemsFollowTheirAnchors() {
    // Multisample 1 gets a path and is used by zone 0 of sound 4, so both where-used reports have
    // something to list.
    working().multisamplePath(1, 0) = "/lib/a.wav";
    working().soundAt(4).setName("Four");
    working().soundAt(4).zone(0).setMultisample(1);
    m_form->Refresh(kb::gui::refresh::kAll);

    // Both items share the text "Where is this used?", so they are found by the item that comes
    // before them rather than by their caption.
    QAction* soundItem = itemAfter(*m_form, "Where is used this sound?");
    QAction* multisampleItem = itemAfter(*m_form, "Where is used this multisample ?");
    QVERIFY(soundItem && multisampleItem);
    QCOMPARE(soundItem->text(), QString("Where is this used?"));
    QCOMPARE(multisampleItem->text(), QString("Where is this used?"));
    QVERIFY(soundItem->isEnabled() && multisampleItem->isEnabled());

    m_form->showPage(Page::Multisamples);
    selectRow(m_form->multisampleGrid(), 0);
    multisampleItem->trigger();
    m_form->showPage(Page::Sounds);
    selectRow(m_form->soundGrid(), 4);
    soundItem->trigger();
    // Reports are stored in the order they were triggered: the multisample report first, then the
    // sound report. The zone line prints a two-digit zone number.
    QCOMPARE(m_ui->reports().size(), size_t(2));
    QCOMPARE(m_ui->reports()[0].title, std::string("Report: Where Is This Used?"));
    QCOMPARE(m_ui->reports()[0].lines[0],
             std::string("Where is this used: multisample MS0001 [- - -]"));
    QCOMPARE(m_ui->reports()[0].lines[2], std::string("  Sound 0004 [Four]: zone 01 MS0001"));
    QCOMPARE(m_ui->reports()[1].lines[0], std::string("Where is this used: sound 0004 [Four]"));
}

// Not a check: the where-used report in the report window, for people to look at.
void ChecksCommandsTest::reportWindowPicture() {
    // Two multisamples share one file in slot 48. Sounds 5 and 6 use both multisamples. Preset 10
    // plays sound 5 with the layer on and sound 6 without it, and set-list entry 0 points at
    // preset 10, so the report reaches as far as the set list.
    working().multisampleAt(1).setName("Piano");
    working().multisamplePath(1, 48) = "/lib/Piano/C4.wav";
    working().multisampleAt(2).setName("Piano soft");
    working().multisamplePath(2, 48) = "/lib/Piano/C4.wav";
    for (size_t s : {5, 6}) {
        working().soundAt(s).setName(s == 5 ? "Grand" : "Grand soft");
        working().soundAt(s).zone(0).setMultisample(1);
        working().soundAt(s).zone(1).setMultisample(2);
    }
    working().presetAt(10).setName("Concert");
    working().presetAt(10).upper(0).setSoundNumber(5);
    working().presetAt(10).upper(0).setOn(true);
    working().presetAt(10).upper(1).setSoundNumber(6);
    working().globals().setSetListEntry(0, 10);
    kb::gui::TFormReport report;
    report.setWindowTitle(QString::fromUtf8(kb::maintenance::kWhereUsedTitle.data()));
    // The report is built directly from a path start and shown in a report window, not through the
    // menu command.
    report.setLines(kb::maintenance::WhereUsedLines(
        working(), {kb::maintenance::WhereUsedStart::Kind::Path, "/lib/Piano/C4.wav", 0}));
    report.show();
    QVERIFY(report.textBox()->toPlainText().contains("Entry 000: preset 0010 [Concert]"));
    // mkpath creates the screenshot directory if it is missing. grab renders the window into a
    // pixmap, and save returns false when writing fails.
    QDir().mkpath(KBANK_SCREENSHOT_DIR);
    QVERIFY(report.grab().save(QDir(KBANK_SCREENSHOT_DIR).filePath("where_used_report.png")));
}

QTEST_MAIN(ChecksCommandsTest)
#include "checks_commands_test.moc"
