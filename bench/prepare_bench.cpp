// Sample preparation of 500 files (1 s each, 44.1 kHz, 24-bit, stereo) beside `sox IN -b 16
// -r 48000 OUT` run once per file, one after the other, as a user would script it (sox dithers
// by default when it reduces the depth). The files live in one folder (KBANK_BENCH_DIR, else
// the system temp folder) and are deleted at exit.
//
// BM_PrepareFiles is the command as it runs (all cores); BM_ConvertOneByOne converts the same
// files on one thread, to show what the parallel run adds. The counter "x_sox" is the time of a
// benchmark over the time of BM_SoxPerFile (below 1 is faster than sox).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/prepare.h"
#include "audio/sample_converter.h"
#include "ui/scripted_ui.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFileCount = 500;
constexpr int kRate = 44100;

struct BenchData {
    fs::path dir;
    std::vector<std::string> files;

    BenchData() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        dir = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("kbank-prepare-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "in");
        std::vector<int> frames(size_t{kRate} * 2);
        for (int i = 0; i < kFileCount; ++i) {
            const double hz = 100.0 + 7.0 * i;
            for (int n = 0; n < kRate; ++n) {
                const double t = double(n) / kRate;
                frames[size_t(2 * n)] =
                    int(0.5 * std::sin(2 * std::numbers::pi * hz * t) * 2147483647.0);
                frames[size_t(2 * n + 1)] =
                    int(0.4 * std::sin(2 * std::numbers::pi * 1.5 * hz * t) * 2147483647.0);
            }
            const std::string path = (dir / "in" / ("s" + std::to_string(i) + ".wav")).string();
            SF_INFO info{};
            info.samplerate = kRate;
            info.channels = 2;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
            SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
            if (f == nullptr)
                std::abort();
            sf_writef_int(f, frames.data(), kRate);
            sf_close(f);
            files.push_back(path);
        }
    }
    ~BenchData() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string out(const char* which) const { return (dir / which).string(); }
};

BenchData& data() {
    static BenchData d;
    return d;
}

double g_soxSeconds = 0;

bool runSox(const std::string& in, const std::string& out) {
    std::vector<std::string> args = {"sox", in, "-b", "16", "-r", "48000", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_SoxPerFile(benchmark::State& state) {
    BenchData& d = data();
    fs::create_directories(d.out("sox"));
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (size_t i = 0; i < d.files.size(); ++i) {
            if (!runSox(d.files[i], d.out("sox") + "/s" + std::to_string(i) + ".wav")) {
                state.SkipWithError("sox failed (is it installed?)");
                return;
            }
        }
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    g_soxSeconds = total / double(state.iterations());
    state.counters["files"] = double(d.files.size());
}
BENCHMARK(BM_SoxPerFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PrepareFiles(benchmark::State& state) {
    BenchData& d = data();
    double total = 0;
    for (auto _ : state) {
        kb::ui::ScriptedUi ui;
        const auto start = Clock::now();
        const kb::audio::PrepareSummary s = kb::audio::PrepareFiles(d.files, d.out("prepared"), ui);
        total += std::chrono::duration<double>(Clock::now() - start).count();
        if (s.converted != d.files.size()) {
            state.SkipWithError("not every file was converted");
            return;
        }
    }
    if (g_soxSeconds > 0)
        state.counters["x_sox"] = total / double(state.iterations()) / g_soxSeconds;
}
BENCHMARK(BM_PrepareFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ConvertOneByOne(benchmark::State& state) {
    BenchData& d = data();
    fs::create_directories(d.out("serial"));
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (size_t i = 0; i < d.files.size(); ++i) {
            const auto r = kb::audio::ConvertToInstrumentWav(
                d.files[i], d.out("serial") + "/s" + std::to_string(i) + ".wav");
            if (r.status != kb::audio::ConversionStatus::Converted) {
                state.SkipWithError(r.reason.c_str());
                return;
            }
        }
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (g_soxSeconds > 0)
        state.counters["x_sox"] = total / double(state.iterations()) / g_soxSeconds;
}
BENCHMARK(BM_ConvertOneByOne)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
