// The search assistant over a full bank: 10,000 preset, sound and multisample names and all
// 1,140,000 multisample slots filled, every check box on. Each search text runs beside
// `LC_ALL=C grep -i TEXT` over the same 1,170,000 names and paths (one a line, in a file in
// KBANK_BENCH_DIR or the system temp folder, the lines found written to a file beside it: grep
// stops at the first line found when its output is /dev/null); the counter "x_grep" is the
// search's time over grep's. The goal is under 50 ms per search.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "assistants/search.h"
#include "bank/bank.h"

namespace {

namespace fs = std::filesystem;
namespace bank = kb::bank;
namespace as = kb::assistants;

// The texts: a word in an eighth of the paths and a tenth of the names; a text in a few slots;
// a text in every path.
constexpr const char* kTexts[] = {"pad", "velocity 02/sample_10", "WAV"};
constexpr const char* kInstruments[] = {"Grand Piano", "Warm Pad",   "Strings", "Brass",
                                        "Choir",       "Synth Lead", "Organ",   "Bass"};

struct BenchData {
    fs::path dir;
    fs::path textFile;
    std::unique_ptr<bank::Bank> bank = std::make_unique<bank::Bank>();
    double grepSeconds[std::size(kTexts)] = {};

    BenchData() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        dir = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("kbank-search-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        bank::ClearBank(*bank);
        char text[200];
        for (size_t i = 0; i < bank::kPresetCount; ++i) {
            const char* kind = kInstruments[i % std::size(kInstruments)];
            std::snprintf(text, sizeof text, "%s %04zu", kind, i);
            bank->presetAt(i).setName(text);
            bank->soundAt(i).setName(text);
            bank->multisampleAt(i).setName(text);
        }
        for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
            for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                std::snprintf(
                    text, sizeof text,
                    "/home/sounds/Library/%s/Instrument %04zu/Velocity %02zu/Sample_%03zu_%s.wav",
                    kInstruments[m % std::size(kInstruments)], m, k % 3, k, k % 2 ? "L" : "R");
                bank->multisamplePath(m, k) = text;
            }
        }
        std::ofstream out(textFile = dir / "names_and_paths.txt", std::ios::binary);
        for (size_t i = 0; i < bank::kPresetCount; ++i)
            out << bank->presetAt(i).name() << '\n'
                << bank->soundAt(i).name() << '\n'
                << bank->multisampleAt(i).name() << '\n';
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

void BM_GrepIgnoreCase(benchmark::State& state) {
    BenchData& d = data();
    const size_t t = size_t(state.range(0));
    const std::string command = std::string("LC_ALL=C grep -i '") + kTexts[t] + "' '" +
                                d.textFile.string() + "' > '" + (d.dir / "grep.out").string() + "'";
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("grep failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    d.grepSeconds[t] = total / double(state.iterations());
    state.SetLabel(kTexts[t]);
}

void BM_Search(benchmark::State& state) {
    BenchData& d = data();
    const size_t t = size_t(state.range(0));
    size_t lines = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const as::SearchResults found = as::Search(*d.bank, kTexts[t], {true, true, true, true});
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines = found.presets.size() + found.sounds.size() + found.multisamples.size() +
                found.paths.size();
    }
    state.counters["lines"] = double(lines);
    if (d.grepSeconds[t] > 0)
        state.counters["x_grep"] = total / double(state.iterations()) / d.grepSeconds[t];
    state.SetLabel(kTexts[t]);
}

// Each text: grep first, then the search that compares itself with it.
void Register() {
    for (int t = 0; t < int(std::size(kTexts)); ++t) {
        benchmark::RegisterBenchmark("BM_GrepIgnoreCase", BM_GrepIgnoreCase)
            ->Arg(t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark("BM_Search", BM_Search)
            ->Arg(t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(10);
    }
}
const int kRegistered = (Register(), 0);

}  // namespace
