// Saving and loading the bank script beside a plain copy of the same file, for a cleared bank
// (every path "- - -") and for a bank whose 1,140,000 multisample slots all hold a path of
// 60-80 characters. Files live in KBANK_BENCH_DIR, else the system temp folder, and are
// deleted at exit.
//
// The copy is a read/write loop with a 1 MiB buffer followed by fsync of the copy, because
// the script writer syncs its file before renaming it into place; BM_CopyNoSync leaves the
// sync out. Loads are compared with BM_Copy as well: a load reads the file, a copy reads and
// writes it, so a load within the copy's time is within 2x of a plain read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/script_file.h"
#include "ui/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using kb::bank::Bank;

enum Fixture { kCleared = 0, kFullPaths = 1 };

fs::path benchDir() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const fs::path* const dir = [] {
        const char* env = std::getenv("KBANK_BENCH_DIR");
        auto* d = new fs::path(fs::path(env ? env : fs::temp_directory_path().string()) /
                               ("kbank-script-bench-" + std::to_string(::getpid())));
        fs::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(benchDir(), ec);
        });
        return d;
    }();
    return *dir;
}

std::unique_ptr<Bank> makeBank(Fixture fixture) {
    auto bank = std::make_unique<Bank>();
    kb::bank::ClearBank(*bank);
    if (fixture == kFullPaths) {
        char path[128];
        for (size_t m = 0; m < kb::bank::kMultisampleCount; ++m) {
            for (size_t k = 0; k < kb::bank::kSlotsPerMultisample; ++k) {
                // 60..80 characters: the instrument name varies in length with m.
                std::snprintf(
                    path, sizeof path,
                    "/home/sound-designer/Samples/Library %03zu/%.*s %04zu/Note %03zu.wav",
                    m % 1000, static_cast<int>(m % 21), "Grand Piano Stereo XL", m, k + 12);
                bank->multisamplePath(m, k) = path;
            }
        }
    }
    return bank;
}

Bank& bankFor(Fixture fixture) {
    static std::unique_ptr<Bank> banks[2];
    if (!banks[fixture])
        banks[fixture] = makeBank(fixture);
    return *banks[fixture];
}

std::string scriptPath(Fixture fixture) {
    return (benchDir() / (fixture == kCleared ? "cleared.kbs" : "full.kbs")).string();
}

// A script on disk to load or copy.
const std::string& savedScript(Fixture fixture) {
    static std::string saved[2];
    if (saved[fixture].empty()) {
        kb::ui::ScriptedUi ui;
        saved[fixture] =
            (benchDir() / (fixture == kCleared ? "cleared-src.kbs" : "full-src.kbs")).string();
        if (!kb::bank::SaveBankScript(bankFor(fixture), saved[fixture], ui))
            std::abort();
    }
    return saved[fixture];
}

bool copyFile(const std::string& from, const std::string& to, bool sync) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(size_t{1} << 20);
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = ::write(out, buffer.data(), static_cast<size_t>(n)) == n;
    }
    if (ok && sync)
        ok = ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

void setBytes(benchmark::State& state, Fixture fixture) {
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * fs::file_size(savedScript(fixture))));
}

void BM_SaveScript(benchmark::State& state) {
    const auto fixture = static_cast<Fixture>(state.range(0));
    Bank& bank = bankFor(fixture);
    savedScript(fixture);
    for (auto _ : state) {
        kb::ui::ScriptedUi ui;
        if (!kb::bank::SaveBankScript(bank, scriptPath(fixture), ui))
            state.SkipWithError("save failed");
    }
    setBytes(state, fixture);
}

void BM_LoadScript(benchmark::State& state) {
    const auto fixture = static_cast<Fixture>(state.range(0));
    const std::string& path = savedScript(fixture);
    auto bank = std::make_unique<Bank>();
    for (auto _ : state) {
        state.PauseTiming();
        kb::bank::ClearBank(*bank);
        state.ResumeTiming();
        kb::ui::ScriptedUi ui;
        if (!kb::bank::LoadBankScript(*bank, path, ui))
            state.SkipWithError("load failed");
    }
    setBytes(state, fixture);
}

void BM_Copy(benchmark::State& state) {
    const auto fixture = static_cast<Fixture>(state.range(0));
    const std::string& from = savedScript(fixture);
    for (auto _ : state) {
        if (!copyFile(from, scriptPath(fixture) + ".copy", true))
            state.SkipWithError("copy failed");
    }
    setBytes(state, fixture);
}

void BM_CopyNoSync(benchmark::State& state) {
    const auto fixture = static_cast<Fixture>(state.range(0));
    const std::string& from = savedScript(fixture);
    for (auto _ : state) {
        if (!copyFile(from, scriptPath(fixture) + ".copy", false))
            state.SkipWithError("copy failed");
    }
    setBytes(state, fixture);
}

void fixtures(benchmark::internal::Benchmark* b) {
    b->ArgName("fullPaths")
        ->Arg(kCleared)
        ->Arg(kFullPaths)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

BENCHMARK(BM_SaveScript)->Apply(fixtures);
BENCHMARK(BM_Copy)->Apply(fixtures);
BENCHMARK(BM_CopyNoSync)->Apply(fixtures);
BENCHMARK(BM_LoadScript)->Apply(fixtures);

}  // namespace
