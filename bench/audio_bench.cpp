// Normalizing and trimming end silence of 500 stereo WAV files of about one second, beside sox
// doing the same files in the same run. Both sides use every core: kbank its worker threads,
// sox one process per file, as many at a time as there are cores. Each side reads the files
// from the page cache and replaces them (sox writes beside the file, then renames).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/level.h"
#include "audio/silence.h"
#include "ui/scripted_ui.h"

extern char** environ;

namespace {

constexpr size_t kFiles = 500;

std::vector<uint8_t> stereoWav(std::mt19937& random) {
    // About one second: 0.7 s of quiet noise (peaks near -12 dB), then up to 0.3 s of zeros.
    const size_t loud = 33600;
    const size_t silent = 4800 + random() % 9600;
    std::vector<uint8_t> b;
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto id = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    const uint32_t dataBytes = static_cast<uint32_t>((loud + silent) * 4);
    id("RIFF");
    u32(36 + dataBytes);
    id("WAVE");
    id("fmt ");
    u32(16);
    u32(0x00020001);
    u32(48000);
    u32(192000);
    u32(0x00100004);
    id("data");
    u32(dataBytes);
    for (size_t i = 0; i < 2 * loud; ++i) {
        const int v = static_cast<int>(random() % 16001) - 8000;
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(static_cast<unsigned>(v) >> 8));
    }
    b.resize(b.size() + silent * 4, 0);
    return b;
}

// The generated set, written afresh before every timed pass.
class FileSet {
public:
    FileSet() {
        char pattern[] = "/tmp/kbank-audio-bench-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        std::mt19937 random(7);
        for (size_t i = 0; i < kFiles; ++i) {
            m_paths.push_back(m_dir + "/s" + std::to_string(i) + ".wav");
            m_bytes.push_back(stereoWav(random));
        }
    }
    ~FileSet() { std::filesystem::remove_all(m_dir); }
    void restore() const {
        for (size_t i = 0; i < kFiles; ++i) {
            std::ofstream out(m_paths[i], std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(m_bytes[i].data()),
                      static_cast<std::streamsize>(m_bytes[i].size()));
        }
    }
    const std::vector<std::string>& paths() const { return m_paths; }

private:
    std::string m_dir;
    std::vector<std::string> m_paths;
    std::vector<std::vector<uint8_t>> m_bytes;
};

const FileSet& files() {
    static const FileSet set;
    return set;
}

// Runs sox on every file, one process per file and as many at once as there are cores; each
// output replaces its input by rename.
void soxEveryFile(const std::vector<std::string>& effectArgs, bool normalize) {
    const auto& paths = files().paths();
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t i = next++; i < paths.size(); i = next++) {
            const std::string out = paths[i] + ".sox.wav";
            std::vector<std::string> args = {"sox"};
            if (normalize)
                args.push_back("--norm=-0.5");
            args.push_back(paths[i]);
            args.push_back(out);
            args.insert(args.end(), effectArgs.begin(), effectArgs.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (::posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0)
                std::abort();
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
                std::rename(out.c_str(), paths[i].c_str()) != 0)
                std::abort();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads) t.join();
}

template <typename Pass>
void timedPasses(benchmark::State& state, Pass pass) {
    for (auto _ : state) {
        state.PauseTiming();
        files().restore();
        state.ResumeTiming();
        pass();
    }
    state.counters["files"] = kFiles;
}

void BM_NormalizeKbank(benchmark::State& state) {
    timedPasses(state, [] {
        kb::ui::ScriptedUi ui;
        ui.yes().yes();
        if (!kb::audio::NormalizeCommand(files().paths(), false, ui))
            std::abort();
    });
}

void BM_NormalizeSox(benchmark::State& state) {
    timedPasses(state, [] { soxEveryFile({}, true); });
}

void BM_TrimEndKbank(benchmark::State& state) {
    timedPasses(state, [] {
        kb::ui::ScriptedUi ui;
        const auto counters = kb::audio::RemoveEndSilence(files().paths(), 0, false, ui);
        if (counters.removed == 0 || !counters.failures.empty())
            std::abort();
    });
}

void BM_TrimEndSox(benchmark::State& state) {
    timedPasses(state, [] {
        soxEveryFile({"reverse", "silence", "1", "0", "0.003%", "reverse"}, false);
    });
}

BENCHMARK(BM_NormalizeKbank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_NormalizeSox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TrimEndKbank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TrimEndSox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
