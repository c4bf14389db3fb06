// Importing a Revazev 2 bank (reset, read with every check, convert into a current bank) beside
// reading the same file once with `cat`. The bank has 10,000 filled multisamples: every one of
// the 128 keys of each holds a one-sector sample and a path of about 50 characters, so the file
// is about 0.75 GiB, most of it audio that the reader checks by its records and skips. The file
// lives in KBANK_BENCH_DIR, else the system temp folder, and is deleted at exit. The counter
// "x_cat" of the import is its mean time over the mean time of `cat`.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "bank/bank.h"
#include "bank/revazev2_bank.h"
#include "files/revazev2_file.h"
#include "maintenance/revazev2_import.h"
#include "support/revazev2_builder.h"
#include "ui/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct BenchData {
    fs::path dir;
    std::string file;
    uint64_t fileBytes = 0;

    BenchData() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        dir = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("kbank-r2-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = (dir / "r2.kbb").string();

        auto old = std::make_unique<kb::bank::Revazev2Bank>();
        kb::bank::ResetRevazev2Bank(*old);
        uint32_t sector = static_cast<uint32_t>(kb::test::Revazev2TestDataOffset(3) / 512);
        char path[128];
        for (size_t m = 0; m < kb::bank::kS2MultisampleCount; ++m) {
            std::snprintf(reinterpret_cast<char*>(old->multisampleAt(m).bytes), 17,
                          "Multi %05zu     ", m);
            for (size_t key = 0; key < kb::bank::kS2SlotsPerMultisample; ++key) {
                std::snprintf(path, sizeof path,
                              "D:\\Samples\\Library\\Instrument %04zu\\Key %03zu.wav", m, key);
                kb::test::PlaceRevazev2Sample(*old, m, key, sector++, 1, key % 2 == 1, path);
            }
        }
        const std::vector<uint8_t> bytes = kb::test::BuildRevazev2File(*old, 3);
        fileBytes = bytes.size();
        if (!kb::test::WriteRevazev2Volumes(bytes, file))
            std::abort();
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

double g_catSeconds = 0;

template <typename Prepare, typename Body>
double timedLoop(benchmark::State& state, Prepare prepare, Body body) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto start = Clock::now();
        body();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return total / static_cast<double>(state.iterations());
}

void BM_CatRevazev2File(benchmark::State& state) {
    BenchData& d = data();
    const std::string command = "cat '" + d.file + "' > /dev/null";
    g_catSeconds = timedLoop(
        state, [] {},
        [&] {
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("cat failed");
        });
    state.SetBytesProcessed(static_cast<int64_t>(d.fileBytes * state.iterations()));
}
BENCHMARK(BM_CatRevazev2File)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ImportRevazev2File(benchmark::State& state) {
    BenchData& d = data();
    auto old = std::make_unique<kb::bank::Revazev2Bank>();
    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    const double seconds = timedLoop(
        state, [] {},
        [&] {
            kb::ui::ScriptedUi ui;
            kb::bank::ResetRevazev2Bank(*old);
            if (!kb::bank::ReadRevazev2Bank(*old, d.file, ui))
                state.SkipWithError("read failed");
            kb::bank::ConvertRevazev2Bank(*bank, std::move(*old));
        });
    state.SetBytesProcessed(static_cast<int64_t>(d.fileBytes * state.iterations()));
    state.counters["file_GiB"] = static_cast<double>(d.fileBytes) / (1 << 30);
    state.counters["x_cat"] = seconds / g_catSeconds;
}
BENCHMARK(BM_ImportRevazev2File)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
