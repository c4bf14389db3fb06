// The side-file menu commands of TForm1: wired captions, one undo step per read, the refresh.
#include <QAction>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editor/bank_models.h"
#include "editor/commands_side_files.h"
#include "editor/main_form.h"
#include "ui/scripted_ui.h"

using kb::gui::Page;
using kb::gui::TForm1;

// Each slot builds a new main window and a new ScriptedUi in init. m_dir is created once with the
// test object, so the files the slots write share one temporary directory.
class SideFilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyCaptionIsEnabled();
    void readingAProgramFileIsOneUndoStepOnTheCurrentSound();
    void aRefusedFileLeavesNoUndoStep();

private:
    std::unique_ptr<kb::ui::ScriptedUi> m_ui;
    std::unique_ptr<TForm1> m_form;
    QTemporaryDir m_dir;
};

void SideFilesTest::init() {
    // Any report through the callback records a failure at this file and line.
    m_ui = std::make_unique<kb::ui::ScriptedUi>(
        [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); });
    m_form = std::make_unique<TForm1>(*m_ui);
    m_form->show();
}

void SideFilesTest::cleanup() {
    // Every answer queued with the ui, such as m_ui->no(), must have been used by a question. A
    // leftover answer means an expected dialog never came.
    QCOMPARE(m_ui->pendingAnswers(), size_t(0));
    m_form.reset();
    m_ui.reset();
}

void SideFilesTest::everyCaptionIsEnabled() {
    for (const char* caption :
         {"Read Current Program Parameters from file...",
          "Save Current Program Parameters to file...",
          "Read System /Global/ Settings from file...", "Save System /Global/ Settings to file...",
          "Load DRUMS Info...", "Save DRUMS Info...",
          "Export All Presets/Sounds/Multisamples Names to Text File..."}) {
        QAction* action = m_form->findAction(caption);
        // The message names the caption that is missing or disabled.
        QVERIFY2(action && action->isEnabled(), caption);
    }
}

// Saves the parameters of sound 3, whose zone 0 uses multisample 4, then reads them into sound 7,
// because reading writes to whichever sound is current.
void SideFilesTest::readingAProgramFileIsOneUndoStepOnTheCurrentSound() {
    kb::bank::Workspace& ws = m_form->workspace();
    ws.working().soundAt(3).setName("Saved sound");
    ws.working().multisampleAt(4).setName("Piano C");
    ws.working().soundAt(3).zone(0).setMultisample(4);
    m_form->showPage(Page::Sounds);
    m_form->soundGrid()->setCurrentIndex(
        m_form->soundGrid()->model()->index(3, kb::gui::kNameColumn));
    const QString file = m_dir.filePath("s.kpp");
    QVERIFY(kb::gui::SaveSoundParametersCommand(*m_form, file));

    m_form->soundGrid()->setCurrentIndex(
        m_form->soundGrid()->model()->index(7, kb::gui::kNameColumn));
    QCOMPARE(m_form->currentSound(), 7);
    // Queued before the read, so it answers the question the read asks at its end.
    m_ui->no();  // "Show report ?"
    QVERIFY(kb::gui::ReadSoundParametersCommand(*m_form, file));
    QCOMPARE(ws.working().soundAt(7).name(), std::string("Saved sound"));
    QCOMPARE(
        m_form->soundGrid()->model()->index(7, kb::gui::kNameColumn).data().toString().trimmed(),
        QString("Saved sound"));
    QVERIFY(ws.isModified());
    QCOMPARE(ws.history().undoCaption(),
             std::string("Read Current Program Parameters from file..."));
    // One undo brings back sound 7's default name and clears the modified flag, so the whole read
    // was a single history step.
    QVERIFY(ws.undo());
    QCOMPARE(ws.working().soundAt(7).name(), std::string("- - -           "));
    QVERIFY(!ws.isModified());
}

// A file with arbitrary content is refused: the command returns false, shows exactly one message,
// and leaves no undo step and no change.
void SideFilesTest::aRefusedFileLeavesNoUndoStep() {
    QFile short_(m_dir.filePath("short.dif"));
    QVERIFY(short_.open(QIODevice::WriteOnly));
    short_.write("not a drum info file");
    short_.close();
    QVERIFY(!kb::gui::LoadDrumInfoCommand(*m_form, short_.fileName()));
    QCOMPARE(m_ui->messages().size(), size_t(1));
    QVERIFY(!m_form->workspace().history().canUndo());
    QVERIFY(!m_form->workspace().isModified());
}

QTEST_MAIN(SideFilesTest)
#include "side_files_test.moc"
