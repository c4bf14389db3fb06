// The previous-generation menu commands in the main window: enabled, the unsaved-changes
// question before the working bank is replaced, the import shown in the grids, no set-list
// target asked for after a failed read, the parameters-only read as one undoable step, and the
// imports of unknown formats that change nothing.
#include <QAction>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bank/revazev2_bank.h"
#include "editor/bank_models.h"
#include "editor/commands_revazev2.h"
#include "editor/main_form.h"
#include "support/bank_snapshot.h"
#include "support/revazev2_builder.h"
#include "ui/scripted_ui.h"

using kb::gui::TForm1;

class Revazev2CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void menuItemsAreEnabled();
    void importAsksAboutUnsavedChangesThenShowsTheImport();
    void failedReadAsksForNoTarget();
    void readParametersOnlyIsOneUndoableStep();
    void unknownFormatsSaySoAndChangeNothing();
};

namespace {

// Builds a reset Revazev2Bank whose first preset's first 24 bytes hold "From R2" padded with
// spaces. It writes that bank as volumes at r2.kbb in `dir`, so `dir` must outlive every use of
// the returned path.
QString writeRevazev2(const QTemporaryDir& dir) {
    auto old = std::make_unique<kb::bank::Revazev2Bank>();
    kb::bank::ResetRevazev2Bank(*old);
    kb::bytes::putPaddedText(old->presetAt(0, 0).bytes, 24, "From R2", ' ');
    const QString path = dir.filePath("r2.kbb");
    kb::test::WriteRevazev2Volumes(kb::test::BuildRevazev2File(*old, 3), path.toStdString());
    return path;
}

}  // namespace

// Both menu captions must exist in the window and be enabled.
void Revazev2CommandsTest::menuItemsAreEnabled() {
    kb::ui::ScriptedUi ui;
    TForm1 form(ui);
    for (const char* caption :
         {"Import Revazev 2 Bank...",
          "Copy All SetList numbers from Revazev 2 to Zavozid 3 Bank - Update KBB"}) {
        QAction* item = form.findAction(caption);
        QVERIFY(item);
        QVERIFY(item->isEnabled());
    }
}

void Revazev2CommandsTest::importAsksAboutUnsavedChangesThenShowsTheImport() {
    QTemporaryDir dir;
    const QString path = writeRevazev2(dir);
    // The lambda turns any text that ScriptedUi passes to it into a test failure.
    kb::ui::ScriptedUi ui([](const std::string& what) { QFAIL(what.c_str()); });
    TForm1 form(ui);
    // The rename marks the workspace as modified, so the import must ask about unsaved changes
    // first.
    form.workspace().edit("rename", [](kb::editing::Edit& e) { e.preset(0).setName("Mine"); });
    QVERIFY(form.workspace().isModified());

    // Cancel keeps the working bank.
    ui.answer(kb::ui::Answer::Cancel);
    // The answer is Cancel, so the import returns false and the working bank keeps the name
    // "Mine".
    QVERIFY(!kb::gui::ImportRevazev2Bank(form, path, [] { return QString(); }));
    QCOMPARE(QString::fromStdString(form.workspace().working().presetAt(0).name()),
             QString("Mine"));

    // Yes with a cancelled save dialog keeps it too; No goes on.
    ui.yes();
    // Yes starts a save, but the save dialog callback returns an empty path. The save is treated
    // as cancelled, so the import again returns false.
    QVERIFY(!kb::gui::ImportRevazev2Bank(form, path, [] { return QString(); }));
    ui.no();
    // No discards the changes and the import goes ahead. Afterwards the grid shows the padded name
    // from the file, the workspace is unmodified, there is nothing to undo, and exactly one report
    // titled for the import was shown.
    QVERIFY(kb::gui::ImportRevazev2Bank(form, path, [] { return QString(); }));
    QCOMPARE(form.presetGrid()->model()->index(0, kb::gui::kNameColumn).data().toString().trimmed(),
             QString("From R2"));
    QVERIFY(!form.workspace().isModified());
    QVERIFY(!form.workspace().history().canUndo());
    QCOMPARE(ui.reports().size(), size_t{1});
    QCOMPARE(QString::fromStdString(ui.reports()[0].title), QString("Report: Revazev 2 import"));
}

void Revazev2CommandsTest::failedReadAsksForNoTarget() {
    QTemporaryDir dir;
    kb::ui::ScriptedUi ui([](const std::string& what) { QFAIL(what.c_str()); });
    TForm1 form(ui);
    bool asked = false;
    // The read fails on a file that does not exist. The last callback, which would ask for the
    // set-list target, must never be called.
    QVERIFY(!kb::gui::CopySetListFromRevazev2(
        form, dir.filePath("missing.kbb"), [] { return QString(); },
        [&] {
            asked = true;
            return QString();
        }));
    QVERIFY(!asked);
}

void Revazev2CommandsTest::readParametersOnlyIsOneUndoableStep() {
    QTemporaryDir dir;
    const QString path = writeRevazev2(dir);
    kb::ui::ScriptedUi ui([](const std::string& what) { QFAIL(what.c_str()); });
    TForm1 form(ui);
    kb::bank::Bank& bank = form.workspace().working();
    // This edit is undoable and sets a multisample path. The read below must keep that path, and
    // undo must restore the name.
    form.workspace().edit("mine", [](kb::editing::Edit& e) {
        e.multisample(3).setName("Mine");
        e.multisamplePath(3, 0) = "/mine/a.wav";
    });
    const kb::test::BankSnapshot before(bank);

    QString title;
    QString filter;
    QString answer;
    // The stub records the dialog title and filter and returns `answer`. `answer` is captured by
    // reference, so setting it later changes what the next trigger gets.
    form.fileDialogs().open = [&](const QString& t, const QString& f) {
        title = t;
        filter = f;
        return answer;
    };
    QAction* item =
        form.findAction("Read Parameters ONLY - From Sampler Bank File Version 1,2,3...");
    QVERIFY(item && item->isEnabled());
    // `answer` is still empty, which acts as a cancelled dialog, and the bank must stay
    // byte-for-byte as it was.
    item->trigger();  // cancelled
    QCOMPARE(title, QString("Read parameters ONLY from Korvalith Samplers BANK file!"));
    QVERIFY(filter.contains("*.kbb"));
    QVERIFY(kb::test::BankSnapshot(bank) == before);

    answer = path;
    // With the path set, preset names come from the file while multisample path (3, 0) is kept.
    // The whole read is one history step captioned with the action text, and one undo restores the
    // earlier snapshot.
    item->trigger();
    QCOMPARE(QString::fromStdString(bank.presetAt(0).shortName()).trimmed(), QString("From R2"));
    QCOMPARE(form.presetGrid()->model()->index(0, kb::gui::kNameColumn).data().toString().trimmed(),
             QString("From R2"));
    QCOMPARE(QString::fromStdString(bank.multisamplePath(3, 0)), QString("/mine/a.wav"));
    QCOMPARE(QString::fromStdString(form.workspace().history().undoCaption()),
             QString("Read Parameters ONLY - From Sampler Bank File Version 1,2,3..."));
    QVERIFY(form.undo());
    QVERIFY(kb::test::BankSnapshot(bank) == before);
}

void Revazev2CommandsTest::unknownFormatsSaySoAndChangeNothing() {
    kb::ui::ScriptedUi ui([](const std::string& what) { QFAIL(what.c_str()); });
    TForm1 form(ui);
    form.workspace().edit("mine", [](kb::editing::Edit& e) { e.preset(2).setName("Mine"); });
    // The manager bank is cleared before the snapshots, so both banks are compared from a known
    // state.
    form.clearBankManager();
    const kb::test::BankSnapshot working(form.workspace().working());
    const kb::test::BankSnapshot manager(form.workspace().manager());
    const size_t steps = form.workspace().history().stepCount();
    // None of the three actions may ask for a file, so the open dialog stub fails the test if it
    // is called.
    form.fileDialogs().open = [](const QString&, const QString&) -> QString {
        QTest::qFail("no file is asked for", __FILE__, __LINE__);
        return {};
    };
    for (const char* caption : {"Load Multisamples and programs from OLD Version Bank (Sampler 1)",
                                "Import Multisamples and Programs from OLD Version Bank (Sampler 1)",
                                "Update Factory Reset Part of KBB Bank File..."}) {
        QAction* item = form.findAction(caption);
        QVERIFY2(item && item->isEnabled(), caption);
        item->trigger();
    }
    const std::vector<std::string> expected{
        "Info|The bank file format of the OLD Version (Sampler 1) is not known.\n\nNothing was "
        "imported.",
        "Info|The bank file format of the OLD Version (Sampler 1) is not known.\n\nNothing was "
        "imported.",
        "Info|The Factory Reset part of a KBB bank file is not known.\n\nNo bank file was "
        "changed."};
    // Each action must record exactly one Info message, in the recorded form "Severity|text", in
    // trigger order.
    QCOMPARE(ui.messages(), expected);
    QVERIFY(kb::test::BankSnapshot(form.workspace().working()) == working);
    QVERIFY(kb::test::BankSnapshot(form.workspace().manager()) == manager);
    QCOMPARE(form.workspace().history().stepCount(), steps);
    // The rename at the start of the test is still unsaved, because none of the actions cleared
    // the modified flag.
    QVERIFY(form.workspace().isModified());
}

QTEST_MAIN(Revazev2CommandsTest)
#include "revazev2_commands_test.moc"
