// The waveform plot's pixels, and preview playback on the sound server's output (a null sink in
// the test runs), recorded back from its monitor.
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <random>
#include <vector>

#include "audio/preview_player.h"
#include "audio/wave_plot.h"
#include "ui/scripted_ui.h"

using kb::gui::PreviewPlayer;
using kb::gui::WavePlot;

namespace {

std::vector<uint8_t> pcm(const std::vector<int16_t>& values) {
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

const QRgb kWave = qRgb(64, 64, 223);
const QRgb kBackground = qRgb(208, 208, 208);

// Rows of column x drawn in the waveform colour.
std::vector<int> waveRows(const QImage& image, int x) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == kWave) rows.push_back(y);
    }
    return rows;
}

}  // namespace

class WavePlotTest : public QObject {
    Q_OBJECT
private slots:
    void squareWaveFillsEveryColumnToItsPeaks() {
        // A square wave of +16384 / -16384 with a period far shorter than a column: every column
        // reaches 22 pixels up and down around the centre line at 44 (scale 44 / 32768).
        std::vector<int16_t> values(48000);
        for (size_t i = 0; i < values.size(); ++i) values[i] = (i / 10) % 2 ? 16384 : -16384;
        const auto bytes = pcm(values);
        WavePlot plot;
        plot.SetData(bytes.data(), bytes.size(), false);
        QVERIFY(plot.hasData());
        for (int x : {0, 100, 313, 627}) {
            const auto rows = waveRows(plot.image(), x);
            QVERIFY(!rows.empty());
            QCOMPARE(rows.front(), 44 - 22);
            QCOMPARE(rows.back(), 44 + 22);
        }
        plot.image().save(QString(KBANK_SCREENSHOT_DIR) + "/wave_plot_square.png");
    }

    void aFullScaleSpikeStaysVisibleAtEveryZoom() {
        std::vector<int16_t> values(48000 * 60, 0);
        values[1234567] = 32767;
        const auto bytes = pcm(values);
        WavePlot plot;
        plot.SetData(bytes.data(), bytes.size(), false);
        for (int z = 0; z <= 20; ++z) {
            int tallest = 0;
            for (int x = 0; x < WavePlot::kWidth; ++x) {
                const auto rows = waveRows(plot.image(), x);
                if (!rows.empty()) tallest = std::max(tallest, 44 - rows.front());
            }
            QCOMPARE(tallest, 43);
            plot.Zoom(true);
        }
        QCOMPARE(plot.ZoomText(), QString("x20"));
    }

    void stereoDrawsTwoLanes() {
        std::vector<int16_t> values(2 * 4800);
        for (size_t f = 0; f < 4800; ++f) {
            values[2 * f] = 32767;       // left: full scale up
            values[2 * f + 1] = -16384;  // right: half scale down
        }
        const auto bytes = pcm(values);
        WavePlot plot;
        plot.SetData(bytes.data(), bytes.size(), true);
        const auto rows = waveRows(plot.image(), 300);
        // Left lane around 22, scale 22 / 32768: up 21, down 0; right lane around 66: down 11.
        QVERIFY(!rows.empty());
        QCOMPARE(rows.front(), 22 - 21);
        QCOMPARE(rows.back(), 66 + 11);
        QCOMPARE(plot.image().pixel(300, 40), kBackground);
        plot.image().save(QString(KBANK_SCREENSHOT_DIR) + "/wave_plot_stereo.png");
    }

    void cursorMovesRestoresAndLeaves() {
        std::vector<int16_t> values(1000, 1000);
        const auto bytes = pcm(values);
        WavePlot plot;
        plot.SetData(bytes.data(), bytes.size(), false);
        const QImage before = plot.image();
        plot.SetCursor(1000);  // the middle: column 314
        QCOMPARE(plot.cursorColumn(), 314);
        QCOMPARE(plot.image().pixel(314, 0), qRgb(255, 255, 255));
        plot.SetCursor(1500);
        QCOMPARE(plot.cursorColumn(), 471);
        QCOMPARE(plot.image().pixel(314, 0), before.pixel(314, 0));
        plot.SetCursor(2000);  // the data length: no cursor
        QCOMPARE(plot.cursorColumn(), -1);
        QCOMPARE(plot.image(), before);
    }

    void textInsteadOfAWaveform() {
        WavePlot plot;
        plot.ShowText("File Not Exist");
        QVERIFY(!plot.hasData());
        QCOMPARE(plot.image().pixel(0, 0), qRgb(240, 240, 240));
        bool grey = false;
        for (int x = 0; x < WavePlot::kWidth && !grey; ++x) grey = plot.image().pixel(x, 44 - 5) == qRgb(128, 128, 128);
        QVERIFY(grey);
        plot.image().save(QString(KBANK_SCREENSHOT_DIR) + "/wave_plot_text.png");
    }

    // What is played is what was asked for: the bytes come back from the null sink's monitor.
    void playsTheBufferAndStopsOnRelease() {
        if (QMediaDevices::audioOutputs().isEmpty() || QStandardPaths::findExecutable("parec").isEmpty()) {
            QSKIP("no sound server (scripts/start-audio starts one)");
        }
        std::mt19937 rng(3);
        std::vector<uint8_t> audio(48000 * 4);  // one second of stereo
        for (auto& b : audio) b = static_cast<uint8_t>(rng() >> 13);
        QTemporaryDir dir;
        QProcess parec;
        parec.setStandardOutputFile(dir.filePath("rec.raw"));
        parec.start("parec", {"--format=s16le", "--rate=48000", "--channels=2", "--latency-msec=20",
                              "-d", "@DEFAULT_MONITOR@"});
        QVERIFY(parec.waitForStarted());
        QTest::qWait(300);

        kb::ui::ScriptedUi ui;
        PreviewPlayer player(ui);
        WavePlot plot;
        plot.SetData(audio.data(), audio.size(), true);
        QSignalSpy finished(&player, &PreviewPlayer::finished);
        QVERIFY(player.play(audio.data(), audio.size(), 2, &plot));
        QTRY_VERIFY2_WITH_TIMEOUT(plot.cursorColumn() > 0, "the cursor follows the playback", 3000);
        const int mid = plot.cursorColumn();
        QVERIFY(finished.wait(3000));
        QCOMPARE(plot.cursorColumn(), -1);
        QVERIFY(mid < WavePlot::kWidth);
        QTest::qWait(300);
        parec.terminate();
        parec.waitForFinished();
        QVERIFY2(ui.boxes().empty(), ui.boxes().empty() ? "" : ui.boxes()[0].text.c_str());

        QFile rec(dir.filePath("rec.raw"));
        QVERIFY(rec.open(QIODevice::ReadOnly));
        const QByteArray recorded = rec.readAll();
        const QByteArray probe(reinterpret_cast<const char*>(audio.data()) + 96000, 4096);
        QVERIFY2(recorded.contains(probe), qPrintable(QString("recorded %1 bytes").arg(recorded.size())));

        // Release: a long buffer stops at once.
        std::vector<uint8_t> longer(48000 * 4 * 10, 1);
        QVERIFY(player.play(longer.data(), longer.size(), 2, &plot));
        QTRY_VERIFY_WITH_TIMEOUT(player.processedBytes() > 0, 3000);
        QElapsedTimer t;
        t.start();
        player.stop();
        QVERIFY(!player.playing());
        // Stopping is one call to the sound server; the slack is for a loaded machine (the time
        // itself is measured by the preview benchmark).
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(plot.cursorColumn(), -1);
    }
};

QTEST_MAIN(WavePlotTest)
#include "wave_plot_test.moc"
