// The consistency checks on a full bank: all 1,140,000 multisample slots filled, half of them
// duplicates (570,000 distinct paths, each in two multisamples), 32,768 drum paths (half
// duplicates), 10,000 used sounds and presets. The duplicate-sample scan runs beside
// `LC_ALL=C sort paths | uniq -d` over the same 1,140,000 paths (one a line, in a file in
// KBANK_BENCH_DIR or the system temp folder); its counter "x_sort" is its time over the time of
// that pipeline. Every other scan's goal is under 200 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "editing/edit_history.h"
#include "maintenance/checks.h"
#include "maintenance/where_used.h"
#include "ui/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
namespace bank = kb::bank;
namespace mt = kb::maintenance;

struct BenchData {
    fs::path dir;
    fs::path pathsFile;
    std::string libraryRoot;  // the folders of the paths exist below it, the files do not
    std::unique_ptr<bank::Bank> bank = std::make_unique<bank::Bank>();

    BenchData() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        dir = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("kbank-checks-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        libraryRoot = (dir / "Library").string();
        bank::ClearBank(*bank);

        // Multisamples 0-4999 hold the 570,000 distinct paths, one folder each; multisamples
        // 5000-9999 are copies of them (each of another one, its slots shuffled), as a library
        // copied into a second set of multisamples looks. The bank is filled in slot order, as
        // the loaders fill it.
        constexpr size_t kHalf = bank::kMultisampleCount / 2;
        std::vector<std::string> pathOf(bank::kMultisampleSlotCount);
        char path[160];
        for (size_t m = 0; m < kHalf; ++m) {
            for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                std::snprintf(path, sizeof path,
                              "%s/Instrument %04zu/Velocity %02zu/Sample_%03zu_%s.wav",
                              libraryRoot.c_str(), m, k % 3, k, k % 2 ? "L" : "R");
                pathOf[m * bank::kSlotsPerMultisample + k] = path;
            }
        }
        std::mt19937 rng(1140000);
        std::vector<size_t> sources(kHalf);
        std::iota(sources.begin(), sources.end(), size_t{0});
        std::shuffle(sources.begin(), sources.end(), rng);
        std::vector<size_t> slotOrder(bank::kSlotsPerMultisample);
        std::iota(slotOrder.begin(), slotOrder.end(), size_t{0});
        for (size_t m = kHalf; m < bank::kMultisampleCount; ++m) {
            std::shuffle(slotOrder.begin(), slotOrder.end(), rng);
            for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                pathOf[m * bank::kSlotsPerMultisample + k] =
                    pathOf[sources[m - kHalf] * bank::kSlotsPerMultisample + slotOrder[k]];
            }
        }
        for (size_t i = 0; i < bank::kMultisampleSlotCount; ++i)
            bank->allMultisamplePaths()[i] = pathOf[i];
        pathOf = {};
        for (size_t d = 0; d < bank::kDrumSampleCount; ++d) {
            const size_t hit = d % (bank::kDrumSampleCount / 2);
            std::snprintf(path, sizeof path, "%s/Drums/Kit %03zu/Hit_%05zu.wav",
                          libraryRoot.c_str(), hit / 100, hit);
            bank->drumPath(d) = path;
        }
        // Sounds use the first half of the multisamples; every tenth is a copy of the one before.
        for (size_t s = 0; s < bank::kSoundCount; ++s) {
            bank::blend& sound = bank->soundAt(s);
            std::snprintf(path, sizeof path, "Sound %04zu", s / 10 * 10);
            sound.setName(path);
            sound.setGroups(static_cast<uint32_t>(1u << (s % 23)) >> 1);
            sound.setOscillatorMode(static_cast<uint8_t>(s % 29));
            for (size_t z = 0; z < bank::kZonesPerSound; ++z)
                sound.zone(z).setMultisample(static_cast<uint16_t>(1 + (s / 2 + z) % 4999));
            if (s % 10 == 1)
                std::copy(std::begin(bank->soundAt(s - 1).bytes),
                          std::end(bank->soundAt(s - 1).bytes), sound.bytes);
        }
        for (size_t p = 0; p < bank::kPresetCount; ++p) {
            bank::preset& preset = bank->presetAt(p);
            std::snprintf(path, sizeof path, "Preset %04zu", p);
            preset.setName(path);
            for (size_t u = 0; u < bank::kUppersPerPreset; ++u) {
                preset.upper(u).setSoundNumber(
                    static_cast<uint16_t>((p + u * 1250) % bank::kSoundCount));
                preset.upper(u).setOn(u % 2 == 0);
            }
            preset.bytes[bank::preset::kReverbTypeOffset] = static_cast<uint8_t>(p % 4);
            preset.setReverbDamping(static_cast<uint8_t>(p % 128));
        }
        for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
            std::snprintf(path, sizeof path, m % 100 == 0 ? "MS %04zu/bad" : "MS %04zu", m);
            bank->multisampleAt(m).setName(path);
        }

        std::ofstream out(pathsFile = dir / "paths.txt", std::ios::binary);
        for (const std::string& p : bank->allMultisamplePaths()) out << p << '\n';
    }
    ~BenchData() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

BenchData& data() {
    static BenchData d;
    return d;
}

double g_sortSeconds = 0;

// Mean wall time of `body` over the iterations; `after` runs untimed after each.
template <typename Body, typename After = void (*)()>
double timedLoop(
    benchmark::State& state, Body body, After after = [] {}) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
    return total / static_cast<double>(state.iterations());
}

void BM_SortUniqD(benchmark::State& state) {
    const std::string command =
        "LC_ALL=C sort '" + data().pathsFile.string() + "' | uniq -d > /dev/null";
    g_sortSeconds = timedLoop(state, [&] {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sort | uniq -d failed");
    });
}
BENCHMARK(BM_SortUniqD)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Times one scan; the counters tell what it produced.
template <typename Scan>
double runScan(benchmark::State& state, Scan scan) {
    BenchData& d = data();
    mt::ScanResult r;
    mt::ScanResult last;
    // The report of the run before is freed untimed (the report window owns it in the desktop).
    const double seconds = timedLoop(
        state,
        [&] {
            kb::ui::ScriptedUi ui;
            r = scan(*d.bank, ui);
            benchmark::DoNotOptimize(r);
        },
        [&] { last = std::move(r); });
    r = std::move(last);
    state.counters["found"] = r.count;
    state.counters["lines"] = static_cast<double>(r.lines.size());
    return seconds;
}

void BM_DuplicatedSamples(benchmark::State& state) {
    const double seconds = runScan(state, [](const bank::Bank& b, kb::ui::Ui& ui) {
        return mt::CheckDuplicatedSamples(b, ui);
    });
    if (g_sortSeconds > 0)
        state.counters["x_sort"] = seconds / g_sortSeconds;
}
BENCHMARK(BM_DuplicatedSamples)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
#define SCAN_BENCH(name, call)                                                    \
    void BM_##name(benchmark::State& state) {                                     \
        runScan(state, [](const bank::Bank& b, kb::ui::Ui& ui) { return call; }); \
    }                                                                             \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime();

SCAN_BENCH(DuplicatedDrumSamples, mt::CheckDuplicatedDrumSamples(b, ui))
SCAN_BENCH(DuplicatedSounds, mt::CheckDuplicatedSounds(b, ui))
SCAN_BENCH(NonLatinChars, mt::CheckNonLatinChars(b, ui))
SCAN_BENCH(DoubledPathDelimiters, mt::CheckDoubledPathDelimiters(b, ui))
SCAN_BENCH(MultisampleNames, mt::CheckMultisampleNames(b, ui))
SCAN_BENCH(UnusedMultisamples, mt::CheckUnusedMultisamples(b, ui))
SCAN_BENCH(MultisampleUse, (static_cast<void>(ui), mt::ReportMultisampleUse(b, 17)))
SCAN_BENCH(SoundUse, (static_cast<void>(ui), mt::ReportSoundUse(b, 17)))
SCAN_BENCH(SoundsWithoutGroup, mt::CheckSoundsWithoutGroup(b, ui))
SCAN_BENCH(SoundsEqualGroups, mt::CheckSoundsByGroup(b, 3, mt::GroupMatch::Equal, ui))
SCAN_BENCH(SoundsCommonGroups, mt::CheckSoundsByGroup(b, 3, mt::GroupMatch::Common, ui))
SCAN_BENCH(SameOscillatorMode, mt::CheckSameOscillatorMode(b, 3, ui))
// The library's folders are missing: each folder is looked at once.
SCAN_BENCH(WavFilesExistLibraryMissing, mt::CheckWavFilesExist(b, ui))

// The fixing scans run on an edit that is rolled back (untimed) after each run.
template <typename Fix>
void runFix(benchmark::State& state, Fix fix) {
    BenchData& d = data();
    mt::ScanResult r;
    for (auto _ : state) {
        kb::ui::ScriptedUi ui;
        auto edit = std::make_unique<kb::editing::Edit>(*d.bank);
        r = fix(*edit, ui);
        state.PauseTiming();
        edit->rollBack();
        edit.reset();
        state.ResumeTiming();
    }
    state.counters["found"] = r.count;
    state.counters["changed"] = r.changed;
}

void BM_RemoveUnusedMultisamples(benchmark::State& state) {
    runFix(state, [](kb::editing::Edit& e, kb::ui::Ui& ui) {
        return mt::RemoveUnusedMultisamples(e, ui);
    });
}
BENCHMARK(BM_RemoveUnusedMultisamples)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReverbDamping(benchmark::State& state) {
    runFix(state,
           [](kb::editing::Edit& e, kb::ui::Ui& ui) { return mt::CheckReverbDamping(e, ui); });
}
BENCHMARK(BM_ReverbDamping)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's folders exist but hold none of the files: every path is opened.
void BM_WavFilesExistFilesMissing(benchmark::State& state) {
    BenchData& d = data();
    for (size_t i = 0; i < bank::kMultisampleCount / 2; ++i) {
        for (size_t v = 0; v < 3; ++v) {
            char folder[64];
            std::snprintf(folder, sizeof folder, "/Instrument %04zu/Velocity %02zu", i, v);
            fs::create_directories(d.libraryRoot + folder);
        }
    }
    runScan(state,
            [](const bank::Bank& b, kb::ui::Ui& ui) { return mt::CheckWavFilesExist(b, ui); });
    fs::remove_all(d.libraryRoot);
}
BENCHMARK(BM_WavFilesExistFilesMissing)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_WhereUsedPath(benchmark::State& state) {
    BenchData& d = data();
    const std::string path = d.bank->multisamplePath(17, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            mt::WhereUsedLines(*d.bank, {mt::WhereUsedStart::Kind::Path, path, 0}));
}
BENCHMARK(BM_WhereUsedPath)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
