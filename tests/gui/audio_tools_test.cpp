// The audio tool commands of the Tools menu and the multisample pop-up menu, run through the
// main window with a scripted Ui.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "bank/bank.h"
#include "editor/main_form.h"
#include "ui/scripted_ui.h"

using kb::gui::TForm1;

namespace {

// Actions are looked up by their exact caption, so this text must match the menu text character
// for character.
constexpr const char* kFade = "Apply 2ms Fade Out AFTER point of removing silence";

// A mono file of 1100 frames of 1000 followed by `silentFrames` zero frames.
void writeWav(const QString& path, int silentFrames) {
    const int frames = 1100 + silentFrames;
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        // The first 1100 frames are 1000 and the rest are 0, each stored as two bytes, low byte
        // first.
        const quint16 v = i < 1100 ? 1000 : 0;
        data.append(char(v & 0xFF)).append(char(v >> 8));
    }
    QByteArray bytes("RIFF");
    const auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
        return b;
    };
    // The RIFF size is 36 plus the data size: 4 bytes for "WAVE", 24 for the fmt chunk and 8 for
    // the data chunk header.
    bytes += u32(36 + data.size()) + "WAVEfmt " + u32(16);
    bytes += QByteArray::fromHex(
        "0100"
        "0100"
        "80bb0000"
        "00770100"
        "0200"
        "1000");
    // The header comes to 44 bytes, which the size checks below add to two bytes per frame.
    bytes += "data" + u32(data.size()) + data;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size();
}

}  // namespace

// QTEST_MAIN makes one object, so m_dir lasts for all tests. init() rewrites a.wav and builds a
// fresh Ui and form before each test.
class AudioToolsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fadeOptionStartsCheckedAndToggles();
    void endCheckUsesTheFadeOption();
    void endCutTrimsTheBanksFiles();
    void fixedStartCutReadsTheInputBox();
    void multisampleLoudestFileUsesTheCurrentMultisample();

private:
    void trigger(const QString& caption) {
        QAction* a = m_form->findAction(caption);
        // QVERIFY2 returns only from this helper, so the calling test carries on after a missing
        // or disabled action.
        QVERIFY2(a && a->isEnabled(), qPrintable(caption));
        a->trigger();
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<kb::ui::ScriptedUi> m_ui;
    std::unique_ptr<TForm1> m_form;
};

void AudioToolsTest::init() {
    // qFail marks the current test function failed whenever a question arrives with no answer
    // queued.
    m_ui = std::make_unique<kb::ui::ScriptedUi>(
        [](const std::string& what) { QTest::qFail(what.c_str(), __FILE__, __LINE__); });
    m_form = std::make_unique<TForm1>(*m_ui);
    m_file = m_dir.filePath("a.wav");
    // The file has 617 silent frames after 1100 loud ones and becomes slot 5 of multisample 1, so
    // the bank-wide tools reach it.
    writeWav(m_file, 617);
    m_form->workspace().working().multisamplePath(1, 5) = m_file.toStdString();
}

void AudioToolsTest::cleanup() {
    // Every queued answer must have been used. The form, which was built from the Ui, is released
    // before the Ui.
    QCOMPARE(m_ui->pendingAnswers(), size_t(0));
    m_form.reset();
    m_ui.reset();
}

void AudioToolsTest::fadeOptionStartsCheckedAndToggles() {
    QAction* fade = m_form->findAction(kFade);
    QVERIFY(fade->isEnabled());
    QVERIFY(fade->isCheckable());
    QVERIFY(fade->isChecked());
    fade->trigger();
    QVERIFY(!fade->isChecked());
}

void AudioToolsTest::endCheckUsesTheFadeOption() {
    // There are 617 silent frames, 1234 bytes. With the fade on, 192 bytes (96 frames) count as
    // fade and 1234 - 192 = 1042 as removed; with the fade off, all 1234 bytes are removed.
    trigger("Check end of WAV files for silence and report rezult");
    QCOMPARE(m_ui->reports().size(), size_t(1));
    QCOMPARE(
        m_ui->reports()[0].lines[2],
        std::string("Treshold value:  +/-0     Removed: 1 042 bytes,      In Fades: 192 bytes."));
    m_form->findAction(kFade)->trigger();
    trigger("Check end of WAV files for silence and report rezult");
    QCOMPARE(
        m_ui->reports()[1].lines[2],
        std::string("Treshold value:  +/-0     Removed: 1 234 bytes,      In Fades: 0 bytes."));
    // Checking only reports, so the file still holds all 1100 + 617 = 1717 frames.
    QCOMPARE(sizeOf(m_file), qint64(44 + 2 * 1717));
}

void AudioToolsTest::endCutTrimsTheBanksFiles() {
    m_form->findAction(kFade)->trigger();
    // Two yes answers for the two confirmations. With the fade off, the whole silence goes and
    // 1100 frames remain.
    m_ui->yes().yes();
    trigger("+/-  10 samples  /  -70.3dB...");
    QCOMPARE(sizeOf(m_file), qint64(44 + 2 * 1100));
    QCOMPARE(m_ui->messages().back(),
             std::string("Sample Editor|Null samples: 617 samples = 1 234 bytes.\nTotal samples "
                         "in fades: 0 samples = 0 bytes."));
    QVERIFY(!m_form->commandRunning());
}

void AudioToolsTest::fixedStartCutReadsTheInputBox() {
    // The input box is modal: answer it once it is up.
    QTimer poll;
    // The dialog's own loop blocks inside trigger(), so a 20 ms timer answers it from within that
    // loop. A failing QCOMPARE here returns only from the lambda.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            QCOMPARE(box->windowTitle(), QString("Samples for remove"));
            QCOMPARE(box->textValue(), QString("0"));
            box->setTextValue("100");
            box->accept();
        }
    });
    poll.start(20);
    // Three confirmations are queued, and the third box (index 2) is the warning naming the count.
    // Removing 100 frames leaves 1717 - 100 = 1617.
    m_ui->yes().yes().yes();
    trigger("Remove FIXED number of samples from START of WAV files");
    QCOMPARE(sizeOf(m_file), qint64(44 + 2 * 1617));
    QCOMPARE(m_ui->boxes()[2].text,
             std::string("WARNING!!!\nAre You REALLY Sure to continue with REMOVING 100 samples?"));
}

void AudioToolsTest::multisampleLoudestFileUsesTheCurrentMultisample() {
    // The form starts on multisample 1, where init() placed the file. The peak of 1000 sits at
    // frame 0, and 20·log10(1000/32768) ≈ -30.309 dB.
    QCOMPARE(m_form->currentMultisample(), 1);
    trigger("Find loudest WAV file in this multisample");
    QCOMPARE(m_ui->messages().back(),
             "Analize Result:|Analized 1 WAV files.\n\nLoudest WAV file path:\n\n" +
                 m_file.toStdString() +
                 "\n\nMax sample value:  1000 / -30.308998dB\nSample position..:  0");
}

// QTEST_MAIN creates the QApplication and runs each private slot between init() and cleanup(). The
// moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(AudioToolsTest)
#include "audio_tools_test.moc"
