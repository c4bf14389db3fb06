// Editor timings: automatic placement of 1,000 files into one multisample (goal under 20 ms),
// undo of a step that changed 10,000 path entries (goal under 50 ms), and the size meter after
// one slot changed on a bank of 11,400 real files (goal under 16 ms; the first scan, which
// opens every file, measured on its own).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bank/workspace.h"
#include "editing/multisample_editing.h"
#include "files/size_meter.h"

namespace {

using kb::bank::Workspace;

// Spreads the files over ten layer folders with numbers 12 to 125; for i = 23 the name is
// "/library/Grand Piano/Layer 03/Piano v03 035.wav", since 23 % 10 is 3 and 12 + 23 % 114 is 35.
std::vector<std::string> placementFiles(size_t count) {
    std::vector<std::string> files;
    for (size_t i = 0; i < count; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "/library/Grand Piano/Layer %02zu/Piano v%02zu %03zu.wav",
                      i % 10, i % 10, 12 + i % 114);
        files.push_back(name);
    }
    return files;
}

void BM_PlaceThousandFilesIntoOneMultisample(benchmark::State& state) {
    Workspace ws;
    const std::vector<std::string> files = placementFiles(1000);
    for (auto _ : state) {
        // The plan is built inside the timed loop, so each iteration times both planning by note
        // number from 48 and applying it to multisample 1.
        const auto plan =
            kb::editing::PlanPlacement(files, kb::editing::PlacementCriterion::NoteNumber, 48);
        const size_t n = ws.edit(
            "place", [&](kb::editing::Edit& e) { return ApplyPlacement(e, 1, files, plan); });
        benchmark::DoNotOptimize(n);
        // The undo runs with timing paused, so every iteration places into the same bank state as
        // the first.
        state.PauseTiming();
        ws.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaceThousandFilesIntoOneMultisample)->Unit(benchmark::kMillisecond);

void BM_UndoTenThousandPathEntries(benchmark::State& state) {
    Workspace ws;
    for (auto _ : state) {
        // The 10,000 assignments run untimed, so only the undo that follows is measured.
        state.PauseTiming();
        ws.edit("many", [&](kb::editing::Edit& e) {
            for (size_t i = 0; i < 10000; ++i)
                e.multisamplePath(1 + i / 114, i % 114) =
                    "/library/Strings/Violins/Sustain " + std::to_string(i) + ".wav";
        });
        state.ResumeTiming();
        benchmark::DoNotOptimize(ws.undo());
    }
}
BENCHMARK(BM_UndoTenThousandPathEntries)->Unit(benchmark::kMillisecond);

// 11,400 small WAV files in a temporary folder, one per slot of multisamples 1..100.
class RealFiles {
public:
    RealFiles() {
        // mkdtemp rewrites the trailing XXXXXX in place and creates the folder, so the template
        // must be a writable array.
        char tmpl[] = "/tmp/kbank-bench-XXXXXX";
        m_dir = mkdtemp(tmpl);
        // A 44-byte header followed by 2048 zero data bytes, which is 1024 mono 16-bit frames.
        std::vector<char> wav(44 + 2048, 0);
        const auto put32 = [&](size_t at, uint32_t v) {
            // Stores v lowest byte first, the byte order of WAV header fields.
            for (int i = 0; i < 4; ++i) wav[at + i] = char(v >> (8 * i));
        };
        std::memcpy(wav.data(), "RIFF", 4);
        // The RIFF size counts everything after its first 8 bytes: 2092 - 8 = 2084.
        put32(4, uint32_t(wav.size() - 8));
        std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put32(20, 1 | (1u << 16));  // PCM, mono
        put32(24, 48000);
        // Byte rate: 48000 frames a second times 2 bytes per mono 16-bit frame.
        put32(28, 96000);
        // Block align 2 in the low half, 16 bits per sample in the high half.
        put32(32, 2 | (16u << 16));
        std::memcpy(wav.data() + 36, "data", 4);
        put32(40, 2048);
        // 100 folders of 114 files give the 11,400 files, named Sample 12 to Sample 125 in each
        // folder.
        for (size_t m = 1; m <= 100; ++m) {
            const std::string folder = m_dir + "/MS" + std::to_string(m);
            std::filesystem::create_directory(folder);
            for (size_t s = 0; s < 114; ++s) {
                const std::string p = folder + "/Sample " + std::to_string(s + 12) + ".wav";
                std::ofstream(p, std::ios::binary).write(wav.data(), std::streamsize(wav.size()));
                m_paths.push_back(p);
            }
        }
    }
    ~RealFiles() { std::filesystem::remove_all(m_dir); }
    void fill(kb::bank::Bank& b) const {
        // Uses the constructor's order, so folder MS m fills the 114 slots of multisample m.
        for (size_t i = 0; i < m_paths.size(); ++i)
            b.multisamplePath(1 + i / 114, i % 114) = m_paths[i];
    }

private:
    std::string m_dir;
    std::vector<std::string> m_paths;
};

void BM_SizeMeterFirstScanOf11400Files(benchmark::State& state) {
    RealFiles files;
    Workspace ws;
    files.fill(ws.working());
    for (auto _ : state) {
        // A new meter each iteration, so every timed call is a first scan of the bank.
        kb::bank::SizeMeter meter;
        benchmark::DoNotOptimize(meter.measure(ws.working()).totalSize);
    }
}
BENCHMARK(BM_SizeMeterFirstScanOf11400Files)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SizeMeterAfterOneSlotChanged(benchmark::State& state) {
    RealFiles files;
    Workspace ws;
    files.fill(ws.working());
    kb::bank::SizeMeter meter;
    // The first scan runs before the loop, so the timed calls each follow an earlier scan of the
    // same bank.
    meter.measure(ws.working());
    size_t i = 0;
    for (auto _ : state) {
        // Copies a path from multisample 1 into the same slot of multisample 200, cycling through
        // the 114 slots, so each edit changes a single slot.
        const std::string moved = ws.working().multisamplePath(1, i % 114);
        ws.edit("one slot", [&](kb::editing::Edit& e) { e.multisamplePath(200, i % 114) = moved; });
        benchmark::DoNotOptimize(meter.measure(ws.working()).totalSize);
        ++i;
    }
}
BENCHMARK(BM_SizeMeterAfterOneSlotChanged)->Unit(benchmark::kMillisecond);

}  // namespace
