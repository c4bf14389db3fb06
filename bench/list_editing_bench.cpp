// Editing operations on full banks: text replacement over all 1,140,000 multisample paths beside
// sed doing the same replacement on the same path list, and copying 1,000 sounds with their
// multisamples from the manager bank.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bank/workspace.h"
#include "editing/manager_copy.h"
#include "editing/path_edits.h"

namespace {

using kb::bank::Workspace;

std::string pathOf(size_t i) {
    // Index i maps to set i / 114 and sample i % 114; i = 250 gives
    // "D:\Library\Instruments\Set2\Sample_22.wav".
    return "D:\\Library\\Instruments\\Set" + std::to_string(i / 114) + "\\Sample_" + std::to_string(i % 114) + ".wav";
}

Workspace& filledWorkspace() {
    // The static builds the filled workspace once and keeps it for every later call.
    static std::unique_ptr<Workspace> ws = [] {
        auto w = std::make_unique<Workspace>();
        auto paths = w->working().allMultisamplePaths();
        for (size_t i = 0; i < paths.size(); ++i) paths[i] = pathOf(i);
        return w;
    }();
    return *ws;
}

void BM_ReplaceAllPaths(benchmark::State& state) {
    Workspace& ws = filledWorkspace();
    bool forward = true;
    for (auto _ : state) {
        // Alternate the direction so that every run replaces in every path.
        const char* from = forward ? "D:\\Library\\" : "E:\\Samples\\";
        const char* to = forward ? "E:\\Samples\\" : "D:\\Library\\";
        const size_t changed =
            ws.edit("replace", [&](kb::editing::Edit& e) { return ReplaceInPaths(e, kb::editing::PathList::Multisamples, from, to); });
        benchmark::DoNotOptimize(changed);
        forward = !forward;
    }
}
BENCHMARK(BM_ReplaceAllPaths)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SedSameReplacement(benchmark::State& state) {
    const std::string in = "/tmp/kbank-bench-paths.txt";
    {
        std::ofstream out(in);
        // Writes the same kMultisampleSlotCount paths, one per line, as sed's input.
        for (size_t i = 0; i < kb::bank::kMultisampleSlotCount; ++i) out << pathOf(i) << '\n';
    }
    for (auto _ : state) {
        const int rc = std::system("sed 's/D:\\\\Library\\\\/E:\\\\Samples\\\\/g' /tmp/kbank-bench-paths.txt > /tmp/kbank-bench-out.txt");
        benchmark::DoNotOptimize(rc);
    }
    std::remove(in.c_str());
    std::remove("/tmp/kbank-bench-out.txt");
}
BENCHMARK(BM_SedSameReplacement)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CopyThousandSoundsWithMultisamples(benchmark::State& state) {
    auto ws = std::make_unique<Workspace>();
    kb::bank::Bank& m = ws->manager();
    // 1,000 sounds, each with 20 zones over 2,000 distinct multisamples of 114 paths.
    for (size_t ms = 1; ms <= 2000; ++ms) {
        m.multisampleAt(ms).setName("MS" + std::to_string(ms));
        // Multisample ms takes path indices from ms * 114, so multisample 1 gets indices 114 to
        // 227.
        for (size_t k = 0; k < 114; ++k) m.multisamplePath(ms, k) = pathOf(ms * 114 + k);
    }
    for (size_t s = 0; s < 1000; ++s) {
        // Zones alternate between multisamples 2s + 1 and 2s + 2, so sound 999 uses 1999 and 2000
        // and the 1,000 sounds cover all 2,000.
        for (size_t z = 0; z < 20; ++z) m.soundAt(s).zone(z).setMultisample(static_cast<uint16_t>(1 + (s * 2 + z % 2)));
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The working bank is cleared and the history restarted untimed, so each timed copy starts
        // from an empty bank and a new history.
        kb::bank::ClearBank(ws->working());
        ws->startNewHistory();
        state.ResumeTiming();
        ws->edit("copy", [&](kb::editing::Edit& e) {
            kb::editing::SoundCopier copier(e, m);
            for (size_t s = 0; s < 1000; ++s) copier.copy(s, s);
        });
    }
}
BENCHMARK(BM_CopyThousandSoundsWithMultisamples)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
