// The bank combinator: adding 1,000 presets with their sounds (goal: under 100 ms), and the peak
// memory of the process with four full source banks loaded (goal: under 450 MB).
//
// Peak memory is the process's ru_maxrss, which only grows: run BM_FourFullSources in a
// process of its own (--benchmark_filter=FourFullSources). Its source is one bank file with
// 10,000 named presets and sounds and every slot of multisamples 1..9999 filled (1,139,886
// paths of 80 characters, all naming one 512-byte WAV file), hard-linked under four names
// (the combinator refuses the same path in two slots, not the same file). It is built once
// into KBANK_BENCH_DIR (else the system temp folder) and removed at exit.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "assistants/combinator.h"
#include "bank/bank.h"
#include "files/bank_file.h"
#include "ui/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using kb::assistants::Combinator;
using kb::bank::Bank;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kB on Linux
}

// 1,000 presets, each with eight uppers on eight sounds of its own.
void BM_AddThousandPresetsWithTheirSounds(benchmark::State& state) {
    auto source = std::make_unique<Bank>();
    kb::bank::ClearBank(*source);
    for (size_t p = 0; p < 1000; ++p) {
        source->presetAt(p).setName("Preset " + std::to_string(p));
        for (size_t n = 0; n < kb::bank::kUppersPerPreset; ++n) {
            const size_t s = p * kb::bank::kUppersPerPreset + n;
            source->soundAt(s).setName("Sound " + std::to_string(s));
            source->presetAt(p).upper(n).setSoundNumber(static_cast<uint16_t>(s));
            source->presetAt(p).upper(n).setOn(true);
        }
    }
    Combinator combinator;
    combinator.loadSourceFrom(0, *source, "/bench/source.kbb");
    source.reset();
    kb::ui::ScriptedUi ui;
    for (auto _ : state) {
        state.PauseTiming();
        combinator.resetDestination();
        state.ResumeTiming();
        const kb::assistants::AddResult r = combinator.addPresets(0, 0, 999, 0, ui);
        benchmark::DoNotOptimize(r);
        if (r.added != 1000 || !combinator.soundOrigin(7999).taken())
            state.SkipWithError("not every preset and sound was added");
    }
}
BENCHMARK(BM_AddThousandPresetsWithTheirSounds)->Unit(benchmark::kMillisecond);

class FullSource {
public:
    // Built in a child process, so that building does not count in this process's peak.
    FullSource() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        m_dir =
            fs::path(base ? base : fs::temp_directory_path().string()) / "kbank-combinator-bench";
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const pid_t child = fork();
        if (child == 0)
            _exit(build() ? 0 : 1);
        int status = 0;
        m_ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    ~FullSource() { fs::remove_all(m_dir); }
    bool ok() const { return m_ok; }
    std::string bankPath(int n) const {
        return (m_dir / ("full" + std::to_string(n) + ".kbb")).string();
    }
    std::string dir() const { return m_dir.string(); }

private:
    bool build() const {
        const std::string wav = (m_dir / "s.wav").string();
        {
            // Canonical 48 kHz 16-bit mono WAV with 512 data bytes.
            std::ofstream out(wav, std::ios::binary);
            const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
            const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
            out.write("RIFF", 4);
            u32(36 + 512);
            out.write("WAVEfmt ", 8);
            u32(16);
            u16(1);
            u16(1);
            u32(48000);
            u32(96000);
            u16(2);
            u16(16);
            out.write("data", 4);
            u32(512);
            const std::string audio(512, '\x11');
            out.write(audio.data(), 512);
        }
        std::string path = m_dir.string() + "/";
        while (path.size() + 5 < 80) path += "./";
        path += "s.wav";
        auto bank = std::make_unique<Bank>();
        kb::bank::ClearBank(*bank);
        for (size_t i = 0; i < 10000; ++i) {
            bank->presetAt(i).setName("Full preset " + std::to_string(i));
            bank->soundAt(i).setName("Full sound " + std::to_string(i));
            bank->soundAt(i).zone(0).setMultisample(static_cast<uint16_t>(1 + i % 9999));
        }
        for (size_t m = 1; m < kb::bank::kMultisampleCount; ++m) {
            for (std::string& p : bank->multisamplePaths(m)) p = path;
        }
        kb::ui::ScriptedUi ui;
        if (!kb::bank::BuildBankFile(*bank, (m_dir / "full1.kbb").string(), ui))
            return false;
        for (int n = 2; n <= 4; ++n) {
            fs::create_hard_link(m_dir / "full1.kbb",
                                 m_dir / ("full" + std::to_string(n) + ".kbb"));
        }
        return true;
    }

    fs::path m_dir;
    bool m_ok = false;
};

// Loads four full sources, adds 250 presets and 250 sounds of each and saves the result.
void BM_FourFullSources(benchmark::State& state) {
    static FullSource source;
    if (!source.ok()) {
        state.SkipWithError("the source bank could not be built");
        return;
    }
    const double before = peakMegabytes();
    double afterLoad = 0;
    double afterSave = 0;
    for (auto _ : state) {
        auto combinator = std::make_unique<Combinator>();
        kb::ui::ScriptedUi ui;
        for (size_t slot = 0; slot < 4; ++slot) {
            if (!combinator->loadSource(slot, source.bankPath(static_cast<int>(slot) + 1), ui)) {
                state.SkipWithError("a source could not be loaded");
                return;
            }
        }
        afterLoad = peakMegabytes();
        for (size_t slot = 0; slot < 4; ++slot) {
            combinator->addPresets(slot, 0, 249, slot * 250, ui);
            combinator->addSounds(slot, 0, 249, slot * 250, ui);  // 1,000 multisamples in all
        }
        if (!combinator->saveBankFile(source.dir() + "/combined.kbb", ui)) {
            state.SkipWithError("the destination could not be saved");
            return;
        }
        afterSave = peakMegabytes();
    }
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB_loaded"] = afterLoad;
    state.counters["peak_MB_saved"] = afterSave;
}
BENCHMARK(BM_FourFullSources)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
