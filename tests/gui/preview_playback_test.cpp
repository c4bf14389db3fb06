// Preview playback through the main window, heard on a null sink of the sound server that this
// test adds for itself (so that other programs playing meanwhile do not mix into it) and chosen
// in the Settings menu: the sink's monitor is recorded and searched for the sample's bytes.
#include <QActionGroup>
#include <QMediaDevices>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "audio/preview_player.h"
#include "audio/preview_slot.h"
#include "audio/wave_plot.h"
#include "bank/bank.h"
#include "editor/commands_preview.h"
#include "editor/drum_samples_page.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "files/bank_file.h"
#include "support/wav_builder.h"
#include "ui/scripted_ui.h"

namespace bank = kb::bank;
using kb::gui::Page;
using kb::gui::PreviewPlayer;
using kb::gui::TForm1;
using kb::gui::WavePlot;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kFrameBytes = 4;  // the sink records 16-bit stereo
constexpr const char* kNoSound = "no sound server answers (scripts/start-audio starts one)";

// `frames` frames of noise: every stretch of it is found in one place only.
Bytes noise(size_t frames, unsigned channels, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes(frames * channels * 2);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng() >> 13);
    return bytes;
}

// What the stereo sink makes of `pcm`: a mono frame is heard on both channels.
Bytes asHeard(const Bytes& pcm, unsigned channels) {
    if (channels == 2)
        return pcm;
    Bytes out;
    out.reserve(pcm.size() * 2);
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        out.insert(out.end(), {pcm[i], pcm[i + 1], pcm[i], pcm[i + 1]});
    }
    return out;
}

// Frame-aligned offset of `needle` in `hay`, or -1.
qsizetype find(const QByteArray& hay, const Bytes& needle) {
    const auto* begin = reinterpret_cast<const uint8_t*>(hay.constData());
    const auto* end = begin + hay.size();
    for (const uint8_t* at = begin;;) {
        at = std::search(at, end, needle.begin(), needle.end());
        if (at == end)
            return -1;
        if ((at - begin) % kFrameBytes == 0)
            return at - begin;
        ++at;
    }
}

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return true;
}

// Records the monitor of a sink into a file while it lives.
class Recorder {
public:
    explicit Recorder(const QString& sink, const QString& file) : m_file(file) {
        m_parec.setStandardOutputFile(file);
        m_parec.start("parec", {"--format=s16le", "--rate=48000", "--channels=2",
                                "--latency-msec=10", "-d", sink + ".monitor"});
    }
    ~Recorder() { finish(); }
    // True once the stream delivers (the monitor runs from then on).
    bool waitUntilRunning() {
        if (!m_parec.waitForStarted())
            return false;
        return QTest::qWaitFor([this] { return QFileInfo(m_file).size() > 0; }, 5000);
    }
    // Waits until `bytes` more have been recorded.
    bool waitForMore(qint64 bytes) {
        const qint64 target = QFileInfo(m_file).size() + bytes;
        return QTest::qWaitFor([&] { return QFileInfo(m_file).size() >= target; }, 5000);
    }
    QByteArray finish() {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.terminate();
            m_parec.waitForFinished(5000);
        }
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString m_file;
    QProcess m_parec;
};

}  // namespace

class PreviewPlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void deviceListHasTheDefaultFirstAndOneChoice();
    void twoDrumRowsShowMultipleSelectionAndDoNotPlay();
    void playsWavFilesAndBankSamples();
    void firstFrameAtLevelZeroIsPlayedNotWritten();
    void cursorFollowsAndReleaseStops();

private:
    // Plays what the page `page` has loaded by holding the button on its plot until the end, and
    // returns the recording.
    QByteArray playToEnd(WavePlot* plot, PreviewPlayer* player);
    void chooseTestSink();

    QString m_sink;
    QString m_module;
    bool m_sound = false;
    std::unique_ptr<kb::ui::ScriptedUi> m_ui;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void PreviewPlaybackTest::initTestCase() {
    if (!run("pactl", {"info"}) || QStandardPaths::findExecutable("parec").isEmpty())
        return;
    m_sound = true;
    m_sink = QString("kbank_preview_%1").arg(QCoreApplication::applicationPid());
    QByteArray module;
    QVERIFY2(
        run("pactl",
            {"load-module", "module-null-sink", "sink_name=" + m_sink, "rate=48000", "format=s16le",
             "channels=2", "norewinds=1", "sink_properties=device.description=" + m_sink},
            &module),
        "a null sink could not be added");
    m_module = QString::fromLatin1(module);
    // The sound server tells Qt about the new sink asynchronously.
    const auto present = [this] {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        return std::any_of(outputs.begin(), outputs.end(),
                           [this](const QAudioDevice& d) { return d.id() == m_sink.toUtf8(); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(present(), 5000);
}

void PreviewPlaybackTest::cleanupTestCase() {
    if (!m_module.isEmpty())
        run("pactl", {"unload-module", m_module});
}

void PreviewPlaybackTest::init() {
    m_ui = std::make_unique<kb::ui::ScriptedUi>();
    m_form = std::make_unique<TForm1>(*m_ui);
    m_dir = std::make_unique<QTemporaryDir>();
    m_form->show();
}

void PreviewPlaybackTest::cleanup() {
    for (const auto& box : m_ui->boxes()) qWarning() << box.title.c_str() << box.text.c_str();
    QVERIFY(m_ui->boxes().empty());
    m_form.reset();
}

void PreviewPlaybackTest::chooseTestSink() {
    QAction* item = nullptr;
    for (QAction* a : m_form->findAction("DEFAULT WAVE OUT DEVICE")->actionGroup()->actions()) {
        if (a->data().toByteArray() == m_sink.toUtf8())
            item = a;
    }
    QVERIFY(item);
    item->trigger();
    QCOMPARE(kb::gui::ChosenOutputDevice(*m_form).id(), m_sink.toUtf8());
}

QByteArray PreviewPlaybackTest::playToEnd(WavePlot* plot, PreviewPlayer* player) {
    Recorder recorder(m_sink, m_dir->filePath("rec.raw"));
    if (!recorder.waitUntilRunning())
        return {};
    QSignalSpy finished(player, &PreviewPlayer::finished);
    QTest::mousePress(plot, Qt::LeftButton, {}, {10, 10});
    if (!player->playing() || !finished.wait(5000))
        return {};
    QTest::mouseRelease(plot, Qt::LeftButton, {}, {10, 10});
    recorder.waitForMore(48000 * kFrameBytes / 10);  // the sink's latency
    return recorder.finish();
}

// "DEFAULT WAVE OUT DEVICE" and then the outputs, the system's default among them first; the
// group keeps one item checked and the player is handed the chosen device.
void PreviewPlaybackTest::deviceListHasTheDefaultFirstAndOneChoice() {
    const QList<QAction*> items =
        m_form->findAction("DEFAULT WAVE OUT DEVICE")->actionGroup()->actions();
    QCOMPARE(items.size(), QMediaDevices::audioOutputs().size() + 1);
    QCOMPARE(items[0]->text(), QString("DEFAULT WAVE OUT DEVICE"));
    QVERIFY(items[0]->isChecked());
    QVERIFY(kb::gui::ChosenOutputDevice(*m_form).isNull());
    auto* menu = qobject_cast<QMenu*>(items[0]->parent());
    QVERIFY(menu && menu->title() == "Audio Output Device");
    menu->adjustSize();
    menu->grab().save(QString(KBANK_SCREENSHOT_DIR) + "/audio_output_devices.png");
    if (items.size() < 2)
        return;
    const QAudioDevice systemDefault = QMediaDevices::defaultAudioOutput();
    if (!systemDefault.isNull()) {
        QCOMPARE(items[1]->data().toByteArray(), systemDefault.id());
        QVERIFY(items[1]->font().bold());
    }
    items.back()->trigger();
    QCOMPARE(std::count_if(items.begin(), items.end(), [](QAction* a) { return a->isChecked(); }),
             1);
    QCOMPARE(kb::gui::ChosenOutputDevice(*m_form).id(), items.back()->data().toByteArray());
    items[0]->trigger();
    QVERIFY(!items.back()->isChecked());
    QVERIFY(kb::gui::ChosenOutputDevice(*m_form).isNull());
}

// Needs no sound: a selection of two drum samples is not loaded, and pressing the plot then
// plays nothing; a click on one row loads it again.
void PreviewPlaybackTest::twoDrumRowsShowMultipleSelectionAndDoNotPlay() {
    const QString path = m_dir->filePath("d.wav");
    kb::test::WavBuilder().channels(1).dataBytes(4800).writeTo(path.toStdString());
    bank::Bank& working = m_form->workspace().working();
    working.drumPath(1) = working.drumPath(2) = path.toStdString();
    m_form->findAction("Play/View audio from WAV files")->trigger();
    m_form->Refresh(-1);
    m_form->showPage(Page::DrumSamples);
    auto* drums = m_form->drumSamplesPage();
    QTableView* grid = drums->grid();
    const auto row = [grid](int r) {
        return grid->visualRect(grid->model()->index(r, 1)).center();
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row(0));
    QVERIFY(drums->wavePlot()->hasData());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, row(1));
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
    QVERIFY(!drums->wavePlot()->hasData());
    WavePlot expected;
    expected.ShowText("Multiple selection");
    QCOMPARE(drums->wavePlot()->image(), expected.image());
    QTest::mousePress(drums->wavePlot(), Qt::LeftButton, {}, {10, 10});
    QVERIFY(!drums->previewSlot()->player()->playing());
    QTest::mouseRelease(drums->wavePlot(), Qt::LeftButton, {}, {10, 10});
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row(1));
    QVERIFY(drums->wavePlot()->hasData());
}

// A mono and a stereo WAV file, and a stereo multisample sample that crosses from one bank
// volume into the next and a mono drum sample, both read from the built bank file: each is found
// whole in what the chosen sink played. The WAV file of a slot is played by Ctrl + press on its
// row, the rest from the plots.
void PreviewPlaybackTest::playsWavFilesAndBankSamples() {
    if (!m_sound)
        QSKIP(kNoSound);
    chooseTestSink();
    bank::Bank& working = m_form->workspace().working();
    const Bytes stereo = noise(2400, 2, 1), mono = noise(2400, 1, 2);
    const Bytes drum = noise(1200, 1, 3), crossing = noise(1500, 2, 4);
    const auto wav = [this](const char* name, unsigned channels, const Bytes& pcm) {
        const QString path = m_dir->filePath(name);
        kb::test::WavBuilder().channels(uint16_t(channels)).data(pcm).writeTo(path.toStdString());
        return path.toStdString();
    };
    working.multisamplePath(1, 0) = wav("crossing.wav", 2, crossing);
    working.multisamplePath(1, 1) = wav("mono.wav", 1, mono);
    working.multisamplePath(1, 2) = wav("stereo.wav", 2, stereo);
    working.drumPath(1) = wav("drum.wav", 1, drum);
    const std::string kbb = m_dir->filePath("b.KBB").toStdString();
    // Volumes so small that slot 0's sample starts 1 KiB before the first boundary.
    QVERIFY(bank::BuildBankFile(working, kbb, *m_ui, bank::kSampleDataStart + 1024));
    QVERIFY(std::filesystem::exists(m_dir->filePath("b.K01").toStdString()));
    m_form->workspace().setCurrentBankPath(kbb);
    m_form->Refresh(-1);
    m_form->showPage(Page::Multisamples);
    auto* page = m_form->multisamplesPage();
    QTableView* files = page->filesGrid();

    // From the WAV files: Ctrl + press on the slot's row loads and plays it, release stops.
    m_form->findAction("Play/View audio from WAV files")->trigger();
    for (const auto& [row, pcm, channels] :
         {std::tuple{1, &mono, 1u}, std::tuple{2, &stereo, 2u}}) {
        Recorder recorder(m_sink, m_dir->filePath("rec.raw"));
        QVERIFY(recorder.waitUntilRunning());
        QSignalSpy finished(page->previewPlayer(), &PreviewPlayer::finished);
        const QPoint at = files->visualRect(files->model()->index(row, 1)).center();
        QTest::mousePress(files->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QCOMPARE(files->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(files->currentIndex().row(), row);
        QVERIFY(page->previewPlayer()->playing());
        QVERIFY(finished.wait(5000));
        QTest::mouseRelease(files->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QVERIFY(recorder.waitForMore(48000 * kFrameBytes / 10));
        const QByteArray recorded = recorder.finish();
        QVERIFY2(find(recorded, asHeard(*pcm, channels)) >= 0,
                 qPrintable(QString("slot %1: %2 bytes recorded").arg(row).arg(recorded.size())));
    }

    // From the bank file.
    m_form->findAction("Play/View audio from KBB bank")->trigger();
    files->selectionModel()->setCurrentIndex(
        files->model()->index(0, 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(page->previewSlot()->preview().channels, 2u);
    QByteArray recorded = playToEnd(page->wavePlot(), page->previewPlayer());
    QVERIFY2(find(recorded, crossing) >= 0, qPrintable(QString::number(recorded.size())));

    m_form->showPage(Page::DrumSamples);
    auto* drums = m_form->drumSamplesPage();
    QTableView* grid = drums->grid();
    const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(drums->wavePlot()->hasData());
    QCOMPARE(drums->previewSlot()->preview().channels, 1u);
    recorded = playToEnd(drums->wavePlot(), drums->previewSlot()->player());
    QVERIFY2(find(recorded, asHeard(drum, 1)) >= 0, qPrintable(QString::number(recorded.size())));
}

// The setting zeroes the first frame of what is played; the file keeps it.
void PreviewPlaybackTest::firstFrameAtLevelZeroIsPlayedNotWritten() {
    if (!m_sound)
        QSKIP(kNoSound);
    chooseTestSink();
    Bytes pcm = noise(2400, 2, 5);
    const Bytes loud = {0xff, 0x7f, 0x01, 0x80};  // +32767, -32767
    std::copy(loud.begin(), loud.end(), pcm.begin());
    const QString path = m_dir->filePath("loud.wav");
    kb::test::WavBuilder().channels(2).data(pcm).writeTo(path.toStdString());
    const Bytes file = kb::test::ReadBytes(path.toStdString());
    m_form->workspace().working().multisamplePath(1, 5) = path.toStdString();
    m_form->findAction("Play/View audio from WAV files")->trigger();
    m_form->findAction("Play first sample with level 0")->trigger();
    m_form->Refresh(-1);
    m_form->showPage(Page::DrumSamples);  // the page shown does not matter for playing
    auto* page = m_form->multisamplesPage();
    page->filesGrid()->selectionModel()->setCurrentIndex(
        page->filesGrid()->model()->index(5, 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(page->wavePlot()->hasData());

    const QByteArray recorded = playToEnd(page->wavePlot(), page->previewPlayer());
    const Bytes rest(pcm.begin() + kFrameBytes, pcm.end());
    const qsizetype at = find(recorded, rest);
    QVERIFY2(at >= kFrameBytes, qPrintable(QString::number(recorded.size())));
    QCOMPARE(recorded.mid(at - kFrameBytes, kFrameBytes), QByteArray(kFrameBytes, '\0'));
    QCOMPARE(find(recorded, pcm), qsizetype(-1));
    // The buffer keeps the zero frame until the next load; the file is untouched.
    QVERIFY(std::all_of(page->previewSlot()->preview().data.begin(),
                        page->previewSlot()->preview().data.begin() + kFrameBytes,
                        [](uint8_t b) { return b == 0; }));
    QCOMPARE(kb::test::ReadBytes(path.toStdString()), file);
    page->loadPreview();
    QCOMPARE(Bytes(page->previewSlot()->preview().data.begin(),
                   page->previewSlot()->preview().data.begin() + kFrameBytes),
             loud);
}

// While the button is held the cursor walks right; at the end of the sample it is removed, and
// a release stops the device at once: the rest of a long sample is never heard.
void PreviewPlaybackTest::cursorFollowsAndReleaseStops() {
    if (!m_sound)
        QSKIP(kNoSound);
    chooseTestSink();
    const Bytes shortPcm = noise(9600, 2, 6);   // 0.2 s
    const Bytes longPcm = noise(480000, 2, 7);  // 10 s
    const QString shortPath = m_dir->filePath("short.wav"), longPath = m_dir->filePath("long.wav");
    kb::test::WavBuilder().channels(2).data(shortPcm).writeTo(shortPath.toStdString());
    kb::test::WavBuilder().channels(2).data(longPcm).writeTo(longPath.toStdString());
    bank::Bank& working = m_form->workspace().working();
    working.drumPath(1) = shortPath.toStdString();
    working.drumPath(2) = longPath.toStdString();
    m_form->findAction("Play/View audio from WAV files")->trigger();
    m_form->Refresh(-1);
    m_form->showPage(Page::DrumSamples);
    auto* drums = m_form->drumSamplesPage();
    QTableView* grid = drums->grid();
    WavePlot* plot = drums->wavePlot();
    PreviewPlayer* player = drums->previewSlot()->player();
    const auto row = [grid](int r) {
        return grid->visualRect(grid->model()->index(r, 1)).center();
    };

    // To the end with the button held (Ctrl + press on the row): the cursor moves, then goes.
    {
        QSignalSpy finished(player, &PreviewPlayer::finished);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, row(0));
        QVERIFY(player->playing());
        QTRY_VERIFY_WITH_TIMEOUT(plot->cursorColumn() >= 0 || !finished.isEmpty(), 5000);
        QVERIFY(finished.wait(5000));
        QCOMPARE(plot->cursorColumn(), -1);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, row(0));
    }

    // The long one: the cursor advances column by column while it plays.
    Recorder recorder(m_sink, m_dir->filePath("rec.raw"));
    QVERIFY(recorder.waitUntilRunning());
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, row(1));
    QVERIFY(player->playing());
    QTRY_VERIFY_WITH_TIMEOUT(plot->cursorColumn() > 0, 5000);
    const int first = plot->cursorColumn();
    QTRY_VERIFY_WITH_TIMEOUT(plot->cursorColumn() > first, 5000);
    const uint64_t heardAtRelease = uint64_t(player->processedBytes());
    QVERIFY(heardAtRelease < longPcm.size() / 2);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, row(1));
    QVERIFY(!player->playing());
    QCOMPARE(plot->cursorColumn(), -1);
    // A second of recording after the release: what was queued in the server may still come out
    // (it is a fraction of that), then silence; the second half of the sample never plays.
    QVERIFY(recorder.waitForMore(48000 * kFrameBytes));
    const QByteArray recorded = recorder.finish();
    const qsizetype tail = 48000 * kFrameBytes / 2;
    QVERIFY(recorded.size() > tail);
    QCOMPARE(recorded.right(tail), QByteArray(tail, '\0'));
    const Bytes secondHalf(longPcm.begin() + longPcm.size() / 2,
                           longPcm.begin() + longPcm.size() / 2 + 4096);
    QCOMPARE(find(recorded, secondHalf), qsizetype(-1));
    const Bytes early(longPcm.begin() + 4096, longPcm.begin() + 8192);
    QVERIFY2(find(recorded, early) >= 0, "the start of the long sample was heard");
}

QTEST_MAIN(PreviewPlaybackTest)
#include "preview_playback_test.moc"
