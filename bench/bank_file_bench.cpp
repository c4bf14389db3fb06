// Building a bank file from about 2 GiB of WAV files beside copying the same files with `cat`,
// and opening that bank beside reading the file once with `cat`. All files live in one
// folder on one disk (KBANK_BENCH_DIR, else the system temp folder) and are deleted at exit.
//
// The copy is `cat f1 f2 ... > out` followed by an fsync of `out`, because the bank writer
// syncs every volume before renaming it into place. The counter "x_cat" of the bank
// benchmarks is their mean time over the mean time of the matching `cat` benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/bank_file.h"
#include "ui/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kWavCount = 64;
constexpr size_t kLongestSample = 65535 * 512;  // the longest a multisample slot records

void storeU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void storeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Canonical 16-bit 48 kHz header followed by `dataBytes` of a cheap pattern.
void writeWav(const std::string& path, uint16_t channels, uint32_t dataBytes) {
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    storeU32(header + 4, 36 + dataBytes);
    storeU32(header + 16, 16);
    storeU16(header + 20, 1);
    storeU16(header + 22, channels);
    storeU32(header + 24, 48000);
    storeU32(header + 28, 48000u * 2 * channels);
    storeU16(header + 32, static_cast<uint16_t>(2 * channels));
    storeU16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    storeU32(header + 40, dataBytes);

    std::vector<uint8_t> block(size_t{4} << 20);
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

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The WAV files, a bank that uses each of them once, and the output names.
struct BenchData {
    fs::path dir;
    std::vector<std::string> wavs;
    uint64_t sampleBytes = 0;
    std::unique_ptr<kb::bank::Bank> bank = std::make_unique<kb::bank::Bank>();
    std::string catOut;
    std::string bankOut;
    std::string catCommand;

    BenchData() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        dir = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("kbank-file-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        kb::bank::ClearBank(*bank);
        catCommand = "cat";
        for (size_t i = 0; i < kWavCount; ++i) {
            const std::string path = (dir / ("sample" + std::to_string(i) + ".wav")).string();
            // Sizes vary and most leave a partial last sector.
            const uint32_t bytes = static_cast<uint32_t>(kLongestSample - i * 1002);
            writeWav(path, i % 2 == 0 ? 1 : 2, bytes);
            wavs.push_back(path);
            sampleBytes += bytes;
            bank->multisamplePath(1 + i / kb::bank::kSlotsPerMultisample,
                                  i % kb::bank::kSlotsPerMultisample) = path;
            catCommand += " '" + path + "'";
        }
        catOut = (dir / "copy.bin").string();
        bankOut = (dir / "bench.kbb").string();
        catCommand += " > '" + catOut + "'";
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

double g_catWavSeconds = 0;
double g_catBankSeconds = 0;

// Runs `body` once per iteration, timing it by hand; `prepare` runs untimed before each.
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

void BM_CatWavFiles(benchmark::State& state) {
    BenchData& d = data();
    g_catWavSeconds = timedLoop(
        state, [&] { fs::remove(d.catOut); },
        [&] {
            if (std::system(d.catCommand.c_str()) != 0)
                state.SkipWithError("cat failed");
            syncFile(d.catOut);
        });
    state.SetBytesProcessed(static_cast<int64_t>(d.sampleBytes * state.iterations()));
    fs::remove(d.catOut);
}
BENCHMARK(BM_CatWavFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BuildBankFile(benchmark::State& state) {
    BenchData& d = data();
    const double seconds = timedLoop(
        state, [&] { fs::remove(d.bankOut); },
        [&] {
            kb::ui::ScriptedUi ui;
            if (!kb::bank::BuildBankFile(*d.bank, d.bankOut, ui))
                state.SkipWithError("build failed");
        });
    state.SetBytesProcessed(static_cast<int64_t>(d.sampleBytes * state.iterations()));
    state.counters["sample_GiB"] = static_cast<double>(d.sampleBytes) / (1 << 30);
    state.counters["bank_GiB"] = static_cast<double>(fs::file_size(d.bankOut)) / (1 << 30);
    state.counters["x_cat"] = seconds / g_catWavSeconds;
}
BENCHMARK(BM_BuildBankFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CatBankFile(benchmark::State& state) {
    BenchData& d = data();
    const std::string command = "cat '" + d.bankOut + "' > /dev/null";
    g_catBankSeconds = timedLoop(
        state, [] {},
        [&] {
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("cat failed");
        });
}
BENCHMARK(BM_CatBankFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ReadBankFile(benchmark::State& state) {
    BenchData& d = data();
    auto bank = std::make_unique<kb::bank::Bank>();
    const double seconds = timedLoop(
        state, [&] { kb::bank::ClearBank(*bank); },
        [&] {
            kb::ui::ScriptedUi ui;
            if (!kb::bank::ReadBankFile(*bank, d.bankOut, ui))
                state.SkipWithError("read failed");
        });
    state.counters["x_cat"] = seconds / g_catBankSeconds;
}
BENCHMARK(BM_ReadBankFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
