// Preview playback latency on the sound server's default output: from the left button going
// down on the multisample page's plot to the first frame leaving the sink (the server's playing
// position passing 0), and from the button coming up to the device being stopped.
//
// Run: build/src/gui/preview_bench   (needs a sound server: scripts/start-audio starts a null sink)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "audio/preview_player.h"
#include "audio/wave_plot.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "ui/scripted_ui.h"

using kb::gui::Page;
using kb::gui::PreviewPlayer;
using kb::gui::TForm1;
using kb::gui::WavePlot;

namespace {

// State built once and shared: the scripted UI the form is built on, the form, the temporary
// folder holding the test WAV, and whether a sound server answered.
struct Setup {
    kb::ui::ScriptedUi ui;
    std::unique_ptr<TForm1> form;
    QTemporaryDir dir;
    bool sound = false;
};

void writeWav(const QString& path, size_t frames) {
    // 16-bit stereo frames take 4 bytes each, so 48000 frames give 192,000 data bytes after the
    // 44-byte header.
    std::vector<uint8_t> bytes(44 + frames * 4);
    // A fixed seed keeps the random sample bytes the same on every run.
    std::mt19937 rng(1);
    for (size_t i = 44; i < bytes.size(); ++i) bytes[i] = uint8_t(rng() >> 9);
    // These copy the value in the host's byte order into the little-endian WAV header fields.
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    std::memcpy(&bytes[0], "RIFF", 4);
    put32(4, uint32_t(bytes.size() - 8));
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 48000);
    // Byte rate is 48000 frames a second times 4 bytes per frame; block align is 4 and depth 16
    // bits.
    put32(28, 192000);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(&bytes[36], "data", 4);
    put32(40, uint32_t(frames * 4));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

Setup& setup() {
    // The lambda initializes a function-local static, so it runs only on the first call of
    // setup().
    static Setup* s = [] {
        auto* s = new Setup;
        QProcess pactl;
        pactl.start("pactl", {"info"});
        // A sound server counts as present only if "pactl info" finishes within 5 s with exit code
        // 0; a missing pactl or a time-out leaves sound false.
        s->sound = pactl.waitForFinished(5000) && pactl.exitCode() == 0;
        s->form = std::make_unique<TForm1>(s->ui);
        const QString wav = s->dir.filePath("one-second.wav");
        writeWav(wav, 48000);
        // The file goes into slot 0 of multisample 1 before the page is shown, so loadPreview
        // finds a sample there to load.
        s->form->workspace().working().multisamplePath(1, 0) = wav.toStdString();
        s->form->findAction("Play/View audio from WAV files")->trigger();
        s->form->show();
        s->form->showPage(Page::Multisamples);
        // A mask of -1 has every bit set.
        s->form->Refresh(-1);
        s->form->multisamplesPage()->loadPreview();
        QCoreApplication::processEvents();
        return s;
    }();
    return *s;
}

void send(WavePlot* plot, QEvent::Type type) {
    const QPointF at(10, 10);
    // The press carries the left button in its button state and the release carries none, as after
    // a real button comes up.
    QMouseEvent event(type, at, plot->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the plot has handled the event when this returns.
    QApplication::sendEvent(plot, &event);
}

// Spins the event loop until `done` or 2 s; false on the time-out.
template <typename F>
bool spinUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        QCoreApplication::processEvents();
        if (t.hasExpired(2000))
            return false;
    }
    return true;
}

void BM_PressToFirstFrame(benchmark::State& state) {
    Setup& s = setup();
    if (!s.sound) {
        state.SkipWithError("no sound server");
        return;
    }
    WavePlot* plot = s.form->multisamplesPage()->wavePlot();
    PreviewPlayer* player = s.form->multisamplesPage()->previewPlayer();
    if (!plot->hasData()) {
        state.SkipWithError("the sample did not load");
        return;
    }
    double releaseMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        // Timing covers the press being handled and the event loop running until the player
        // reports its first processed bytes.
        t.start();
        send(plot, QEvent::MouseButtonPress);
        if (!spinUntil([player] { return player->processedBytes() > 0; })) {
            state.SkipWithError("no frame left the sink within 2 s");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Some of the sample plays, then the button comes up.
        spinUntil([player] { return player->processedBytes() > 9600; });
        QElapsedTimer r;
        r.start();
        send(plot, QEvent::MouseButtonRelease);
        releaseMs += double(r.nsecsElapsed()) / 1e6;
        // Checked right after the synchronous release, so playback must already be stopped when
        // the release has been handled.
        if (player->playing()) {
            state.SkipWithError("still playing after the release");
            break;
        }
    }
    state.counters["release_to_stopped_ms"] =
        benchmark::Counter(releaseMs / double(std::max<int64_t>(state.iterations(), 1)));
}
// With manual time the reported figure is only the press-to-first-frame time set by
// SetIterationTime.
BENCHMARK(BM_PressToFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform is picked when QApplication is built, so the offscreen default must be set
    // before it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
