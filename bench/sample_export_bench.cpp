// The full sample export of a bank whose samples total 1 GiB beside `cp -r` of the source WAV
// folder, in the same run and on the same disk (KBANK_BENCH_DIR, else the system temp folder;
// everything is deleted at exit).
//
// The export syncs every file before renaming it into place, so `cp -r` is measured twice:
// plain, and followed by an fsync of every copied file. The counters "x_cp" and "x_cp_sync" of
// the export are its mean time over the mean times of those two. Every timed run starts with
// nothing left to write back (an untimed sync), so that one run does not pay for another.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/bank_file.h"
#include "files/wav.h"
#include "maintenance/sample_export.h"
#include "ui/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFolders = 8;
constexpr size_t kFilesPerFolder = 32;
// 256 files of about 4 MiB: a little over 1 GiB of audio; most leave a partial last sector.
constexpr uint32_t kSampleBytes = (uint32_t{4} << 20) + 32768;

void writeWav(const std::string& path, uint16_t channels, uint32_t dataBytes) {
    uint8_t header[kb::bank::kCanonicalHeaderBytes];
    kb::bank::MakeCanonicalWavHeader(header, channels, dataBytes);
    std::vector<uint8_t> block(size_t{1} << 20);
    uint32_t x = dataBytes;
    for (auto& b : block) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(header, 1, sizeof header, f);
    for (uint32_t left = dataBytes; left != 0;) {
        const size_t n = std::min<size_t>(left, block.size());
        std::fwrite(block.data(), 1, n, f);
        left -= static_cast<uint32_t>(n);
    }
    std::fclose(f);
}

void syncTree(const fs::path& root) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const int fd = ::open(e.path().c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

struct BenchData {
    fs::path dir;
    fs::path lib;
    fs::path copy;
    fs::path out;
    std::string bankPath;
    uint64_t sampleBytes = 0;
    std::unique_ptr<kb::bank::Bank> bank = std::make_unique<kb::bank::Bank>();

    BenchData() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        dir = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("kbank-export-bench-" + std::to_string(::getpid()));
        lib = dir / "lib";
        copy = dir / "copy";
        out = dir / "out";
        kb::bank::ClearBank(*bank);
        for (size_t f = 0; f < kFolders; ++f) {
            const fs::path folder = lib / ("Folder" + std::to_string(f));
            fs::create_directories(folder);
            bank->multisampleAt(1 + f).setName("Multi" + std::to_string(f));
            for (size_t k = 0; k < kFilesPerFolder; ++k) {
                const std::string path = (folder / ("s" + std::to_string(k) + ".wav")).string();
                const uint32_t bytes = kSampleBytes - static_cast<uint32_t>(k * 1002);
                writeWav(path, k % 2 ? 2 : 1, bytes);
                sampleBytes += bytes;
                bank->multisamplePath(1 + f, k) = path;
            }
        }
        bankPath = (dir / "bench.kbb").string();
        kb::ui::ScriptedUi ui;
        if (!kb::bank::BuildBankFile(*bank, bankPath, ui))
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

double g_cpSeconds = 0;
double g_cpSyncSeconds = 0;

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

void copyTree(benchmark::State& state, bool sync) {
    BenchData& d = data();
    const std::string command = "cp -r '" + d.lib.string() + "' '" + d.copy.string() + "'";
    const double seconds = timedLoop(
        state,
        [&] {
            fs::remove_all(d.copy);
            ::sync();
        },
        [&] {
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("cp failed");
            if (sync)
                syncTree(d.copy);
        });
    (sync ? g_cpSyncSeconds : g_cpSeconds) = seconds;
    state.SetBytesProcessed(static_cast<int64_t>(d.sampleBytes * state.iterations()));
    fs::remove_all(d.copy);
}

void BM_CpR(benchmark::State& state) {
    copyTree(state, false);
}
BENCHMARK(BM_CpR)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CpRThenSync(benchmark::State& state) {
    copyTree(state, true);
}
BENCHMARK(BM_CpRThenSync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ExportAllLibrarySamples(benchmark::State& state) {
    BenchData& d = data();
    const double seconds = timedLoop(
        state,
        [&] {
            fs::remove_all(d.out);
            fs::create_directories(d.out);
            ::sync();
        },
        [&] {
            kb::ui::ScriptedUi ui;
            const auto r =
                kb::maintenance::ExportAllLibrarySamples(*d.bank, d.bankPath, d.out.string(), ui);
            if (r.errors != 0 || r.written != kFolders * kFilesPerFolder)
                state.SkipWithError("export failed");
        });
    state.SetBytesProcessed(static_cast<int64_t>(d.sampleBytes * state.iterations()));
    state.counters["sample_GiB"] = static_cast<double>(d.sampleBytes) / (1 << 30);
    state.counters["x_cp"] = seconds / g_cpSeconds;
    state.counters["x_cp_sync"] = seconds / g_cpSyncSeconds;
    fs::remove_all(d.out);
}
BENCHMARK(BM_ExportAllLibrarySamples)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
