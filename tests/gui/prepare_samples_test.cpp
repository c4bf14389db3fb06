// Sample preparation in the main window: the Tools menu command and the offer after a size check.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editor/commands_prepare.h"
#include "editor/main_form.h"
#include "files/wav.h"
#include "support/wav_builder.h"
#include "ui/scripted_ui.h"

using kb::gui::TForm1;

namespace {

// Every message ScriptedUi hands to this callback fails the running test at this file and line
// through QTest::qFail.
class FailingUi : public kb::ui::ScriptedUi {
public:
    FailingUi()
        : ScriptedUi(
              [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); }) {}
};

// Scans only the menu bar's top-level actions and returns the submenu of the one captioned
// "Tools", or nullptr when there is none, which callers check with QVERIFY.
QMenu* toolsMenu(TForm1& form) {
    for (QAction* item : form.menuBar()->actions())
        if (item->text() == "Tools")
            return item->menu();
    return nullptr;
}

}  // namespace

class PrepareSamplesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void toolsMenuEndsWithTheCommand();
    void commandRepointsThePathsAsOneUndoStep();
    void sizeCheckOffersToConvertTheInvalidFiles();
    void declinedOfferChangesNothing();
    void refusedBuildOffersToConvert();

private:
    // A 24-bit 44.1 kHz WAV file: what validation calls invalid.
    std::string deepWav(const QString& name) {
        const std::string path = m_dir.filePath(name).toStdString();
        // Frames are 2 channels × 3 bytes = 6 bytes, so 6 * 4410 bytes is 4410 frames, a tenth of
        // a second at 44100 Hz.
        kb::test::WavBuilder()
            .channels(2)
            .sampleRate(44100)
            .bitsPerSample(24)
            .dataBytes(6 * 4410)
            .writeTo(path);
        return path;
    }

    // One directory serves every test function, so a file written twice under the same name is
    // simply overwritten.
    QTemporaryDir m_dir;
    std::unique_ptr<FailingUi> m_ui;
    std::unique_ptr<TForm1> m_form;
    int m_chooserCalls = 0;
};

// The UI is made before the form because the form keeps a reference to it; both are rebuilt for
// each test.
void PrepareSamplesTest::init() {
    m_ui = std::make_unique<FailingUi>();
    m_form = std::make_unique<TForm1>(*m_ui);
    m_chooserCalls = 0;
    // Replaces the folder dialog: each call is counted and always yields the "prepared" subfolder
    // of the temporary directory.
    kb::gui::setPrepareFolderChooser([this](QWidget*) {
        ++m_chooserCalls;
        return m_dir.filePath("prepared");
    });
}

// Every scripted answer must have been consumed; the form is destroyed before the UI it refers to.
void PrepareSamplesTest::cleanup() {
    QCOMPARE(m_ui->pendingAnswers(), size_t(0));
    m_form.reset();
    m_ui.reset();
}

void PrepareSamplesTest::toolsMenuEndsWithTheCommand() {
    QMenu* tools = toolsMenu(*m_form);
    QVERIFY(tools);
    QAction* last = tools->actions().last();
    QCOMPARE(last->text(), QString(kb::gui::kPrepareSamplesCaption));
    QVERIFY(last->isEnabled());
}

void PrepareSamplesTest::commandRepointsThePathsAsOneUndoStep() {
    const std::string source = deepWav("C4.wav");
    // One source in two places must end up as one target in both, so a single conversion serves
    // every slot using the file.
    m_form->workspace().working().multisamplePath(0, 0) = source;
    m_form->workspace().working().drumPath(3) = source;
    m_form->findAction(kb::gui::kPrepareSamplesCaption)->trigger();

    QCOMPARE(m_chooserCalls, 1);
    const std::string target = m_dir.filePath("prepared/C4.wav").toStdString();
    QCOMPARE(m_form->workspace().working().multisamplePath(0, 0), target);
    QCOMPARE(m_form->workspace().working().drumPath(3), target);
    QCOMPARE(kb::bank::ProbeSampleFile(target).status, kb::bank::SampleFileStatus::Ok);
    QCOMPARE(m_ui->reports().size(), size_t(1));
    // Both path changes form one history step, so the single undo below restores both paths.
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(1));
    QCOMPARE(m_form->workspace().history().undoCaption(),
             std::string(kb::gui::kPrepareSamplesCaption));
    QVERIFY(m_form->workspace().isModified());
    QVERIFY(m_form->workspace().undo());
    QCOMPARE(m_form->workspace().working().multisamplePath(0, 0), source);
    QCOMPARE(m_form->workspace().working().drumPath(3), source);
}

void PrepareSamplesTest::sizeCheckOffersToConvertTheInvalidFiles() {
    m_form->workspace().working().multisamplePath(0, 0) = deepWav("a.wav");
    m_form->workspace().working().multisamplePath(0, 1) = deepWav("b.wav");
    // The same file as slot (0, 0), so three paths hold only two distinct invalid files and the
    // offer counts 2.
    m_form->workspace().working().multisamplePath(1, 0) = deepWav("a.wav");
    // Answers are queued in the order the dialogs appear: the first declines the list of invalid
    // files, the second accepts the offer.
    m_ui->no();   // "Show invalid files ?"
    m_ui->yes();  // the offer
    m_form->calculateBankSize();
    const auto& boxes = m_ui->boxes();
    QVERIFY(!boxes.empty());
    QCOMPARE(boxes.back().title, std::string("Prepare Samples"));
    QCOMPARE(boxes.back().text, std::string("Convert the 2 invalid files now?"));
    QVERIFY(boxes.back().isQuestion);
    QCOMPARE(m_form->workspace().working().multisamplePath(1, 0),
             m_dir.filePath("prepared/a.wav").toStdString());
}

void PrepareSamplesTest::declinedOfferChangesNothing() {
    const std::string source = deepWav("a.wav");
    m_form->workspace().working().multisamplePath(0, 0) = source;
    // Declines both the list and the offer, so the chooser must never run and no history step may
    // appear.
    m_ui->no();
    m_ui->no();
    m_form->calculateBankSize();
    QCOMPARE(m_chooserCalls, 0);
    QCOMPARE(m_form->workspace().working().multisamplePath(0, 0), source);
    QCOMPARE(m_form->workspace().history().stepCount(), size_t(0));
}

void PrepareSamplesTest::refusedBuildOffersToConvert() {
    m_form->workspace().working().multisamplePath(0, 0) = deepWav("a.wav");
    m_ui->no();   // "Show invalid files ?"
    m_ui->yes();  // the offer
    // The build is refused because of the invalid file, yet the accepted offer still converts it
    // and repoints the slot.
    QVERIFY(!m_form->buildBankFile(m_dir.filePath("bank.kbb")));
    QCOMPARE(m_ui->boxes().back().text, std::string("Convert the 1 invalid files now?"));
    QCOMPARE(m_form->workspace().working().multisamplePath(0, 0),
             m_dir.filePath("prepared/a.wav").toStdString());
}

QTEST_MAIN(PrepareSamplesTest)
#include "prepare_samples_test.moc"
