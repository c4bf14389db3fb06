// Timing of the main window: Refresh by mask over a bank whose every name is set, with and
// without the repaint it causes, page changes, and the start of the application process to
// its main window being shown (with the peak memory the process reports).
//
// Run: build/src/gui/gui_bench   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include <QTableView>

#include "editor/main_form.h"
#include "ui/scripted_ui.h"

namespace bank = kb::bank;
namespace refresh = kb::gui::refresh;
using kb::gui::Page;
using kb::gui::TForm1;

namespace {

kb::ui::ScriptedUi* g_ui = nullptr;
TForm1* g_form = nullptr;

void fillAllNames(bank::Bank& b) {
    for (size_t i = 0; i < bank::kPresetCount; ++i)
        b.presetAt(i).setName("Preset number " + std::to_string(i) + " layered");
    for (size_t i = 0; i < bank::kSoundCount; ++i)
        b.soundAt(i).setName("Sound " + std::to_string(i) + " pad");
    for (size_t i = 1; i < bank::kMultisampleCount; ++i)
        b.multisampleAt(i).setName("Multi " + std::to_string(i) + " key");
}

TForm1& form() {
    if (!g_form) {
        g_ui = new kb::ui::ScriptedUi;
        g_form = new TForm1(*g_ui);
        fillAllNames(g_form->workspace().working());
        fillAllNames(g_form->workspace().manager());
        g_form->show();
        QCoreApplication::processEvents();
    }
    return *g_form;
}

// What follows a refresh on screen: 0 nothing, 1 the pending paints (what the event loop
// does next), 2 a repaint of the whole window.
enum Paint { kNoPaint = 0, kPendingPaints = 1, kWholeWindow = 2 };

void paint(TForm1& f, int how) {
    if (how == kPendingPaints)
        QCoreApplication::processEvents();
    if (how == kWholeWindow)
        f.repaint();
}

void refreshOnPage(benchmark::State& state, Page page, int mask, int how) {
    TForm1& f = form();
    f.showPage(page);
    f.repaint();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        f.Refresh(mask);
        paint(f, how);
    }
}

void BM_Refresh(benchmark::State& state) {
    refreshOnPage(state, Page(state.range(0)), int(state.range(1)), int(state.range(2)));
}
BENCHMARK(BM_Refresh)
    ->ArgNames({"page", "mask", "paint"})
    ->ArgsProduct({{int(Page::Presets), int(Page::Sounds), int(Page::SoundManager)},
                   {refresh::kAll},
                   {kNoPaint, kPendingPaints, kWholeWindow}})
    ->Args({int(Page::Presets), refresh::kPresets, kNoPaint})
    ->Args({int(Page::Presets), refresh::kPresets, kPendingPaints})
    ->Args({int(Page::Sounds), refresh::kSounds, kNoPaint})
    ->Args({int(Page::Sounds), refresh::kSounds, kPendingPaints})
    ->Args({int(Page::Multisamples), refresh::kMultisamples, kNoPaint})
    ->Args({int(Page::Multisamples), refresh::kMultisamples, kPendingPaints})
    ->Unit(benchmark::kMillisecond);

// A click on a grid row: selection change, its refresh, and the repaint.
void BM_GridClick(benchmark::State& state) {
    TForm1& f = form();
    const Page page = Page(state.range(0));
    f.showPage(page);
    QTableView* grid = page == Page::Presets  ? f.presetGrid()
                       : page == Page::Sounds ? f.soundGrid()
                                              : f.multisampleGrid();
    int row = 0;
    for (auto _ : state) {
        row = (row + 37) % 9000;
        grid->setCurrentIndex(grid->model()->index(row, 1));
        paint(f, kPendingPaints);
    }
}
BENCHMARK(BM_GridClick)
    ->ArgName("page")
    ->Arg(int(Page::Presets))
    ->Arg(int(Page::Sounds))
    ->Arg(int(Page::Multisamples))
    ->Unit(benchmark::kMillisecond);

void BM_PageChange(benchmark::State& state) {
    TForm1& f = form();
    int i = 0;
    const Page pages[] = {Page::Presets, Page::Sounds, Page::Multisamples, Page::SoundManager};
    for (auto _ : state) {
        f.showPage(pages[i++ % 4]);
        paint(f, kPendingPaints);
    }
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMillisecond);

// Process start to "main window shown", measured from outside (wall clock) and reported by
// the process itself (from main()), with its peak resident memory.
void BM_StartupToMainWindow(benchmark::State& state) {
    QTemporaryDir lockDir;
    double insideMs = 0, peakKb = 0;
    for (auto _ : state) {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KBANK_STARTUP_PROBE", "1");
        env.insert("KBANK_LOCK_DIR", lockDir.path());
        if (!env.contains("QT_QPA_PLATFORM"))
            env.insert("QT_QPA_PLATFORM", "offscreen");
        app.setProcessEnvironment(env);
        QElapsedTimer wall;
        wall.start();
        app.start(KBANK_MANAGER_PATH);
        QString output;
        static const QRegularExpression probe("shown after (\\d+) ms, peak memory (\\d+) kB");
        QRegularExpressionMatch match;
        while (true) {
            output += QString::fromUtf8(app.readAllStandardError());
            if ((match = probe.match(output)).hasMatch())
                break;
            if (app.state() == QProcess::NotRunning || wall.elapsed() > 60000) {
                state.SkipWithError("no start-up line from kbank-manager");
                return;
            }
            app.waitForReadyRead(100);
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        insideMs = match.captured(1).toDouble();
        peakKb = match.captured(2).toDouble();
        app.waitForFinished(30000);
    }
    state.counters["inside_main_ms"] = insideMs;
    state.counters["peak_rss_MB"] = peakKb / 1024.0;
}
BENCHMARK(BM_StartupToMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_form;
    delete g_ui;
    return 0;
}
