// The drum sample picker's search over a full drum sample table, and adding 1,000 drum files
// from a position as one edit step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bank/workspace.h"
#include "editing/drum_editing.h"
#include "ui/scripted_ui.h"

namespace {

using kb::editing::Edit;

std::unique_ptr<kb::bank::Workspace> filledWorkspace(size_t count) {
    auto ws = std::make_unique<kb::bank::Workspace>();
    static const char* kCodes[] = {"BD", "SN", "CL", "TM", "HH", "RD", "CR", "PE"};
    std::vector<std::string> files;
    char name[64];
    for (size_t d = 1; d <= count; ++d) {
        std::snprintf(name, sizeof name, "/library/drums/%s%03zur%zu_Sample%05zu.wav",
                      kCodes[d % 8], d % 127 + 1, d % 3 + 1, d);
        files.emplace_back(name);
    }
    kb::ui::ScriptedUi ui([](const std::string&) {});
    ws->edit("fill", [&](Edit& e) { kb::editing::AddDrumSampleFiles(e, 1, files, ui); });
    ws->startNewHistory();
    return ws;
}

void BM_PickerSearch(benchmark::State& state) {
    auto ws = filledWorkspace(32767);
    const kb::editing::DrumSampleSearch search(kb::editing::DrumSamplePickerEntries(ws->working()));
    for (auto _ : state) {
        auto found = search.find("hh064R2_sample1");
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["entries"] = double(search.entries().size());
}
BENCHMARK(BM_PickerSearch)->Unit(benchmark::kMillisecond);

// Building the picker's list from the bank and folding it for search, once per opening.
void BM_PickerOpen(benchmark::State& state) {
    auto ws = filledWorkspace(32767);
    for (auto _ : state) {
        const kb::editing::DrumSampleSearch search(
            kb::editing::DrumSamplePickerEntries(ws->working()));
        benchmark::DoNotOptimize(search.entries().data());
    }
}
BENCHMARK(BM_PickerOpen)->Unit(benchmark::kMillisecond);

// 1,000 files from drum sample 1 when 30,000 positions ahead of them are taken, as one
// history step (undone between iterations, untimed).
void BM_AddThousandFilesFromPosition(benchmark::State& state) {
    auto ws = filledWorkspace(30000);
    std::vector<std::string> files;
    for (int i = 0; i < 1000; ++i)
        files.push_back("/new/drums/SN" + std::to_string(100 + i % 27) + "r1_New.wav");
    kb::ui::ScriptedUi ui([](const std::string&) {});
    for (auto _ : state) {
        const size_t added =
            ws->edit("Add MULTIPLE WAV files, starting from current position...",
                     [&](Edit& e) { return kb::editing::AddDrumSampleFiles(e, 1, files, ui); });
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        ws->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddThousandFilesFromPosition)->Unit(benchmark::kMillisecond);

}  // namespace
