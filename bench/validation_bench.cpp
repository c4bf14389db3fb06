// ValidateBank over a cleared bank: 1,172,768 marker paths, no file system calls.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "files/validation.h"
#include "ui/scripted_ui.h"

namespace {

// The bank and the UI are made once, outside the loop, so each iteration times a single
// ValidateBank pass over the paths that ClearBank leaves.
void BM_ValidateClearedBank(benchmark::State& state) {
    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    kb::ui::ScriptedUi ui;
    for (auto _ : state) {
        // A fresh BankSizeInfo for each pass keeps totals from the pass before from carrying over.
        kb::bank::BankSizeInfo sizes;
        const uint32_t errors = kb::bank::ValidateBank(*bank, sizes, ui);
        // Using both the error count and the total size keeps the compiler from dropping the call
        // as unused.
        benchmark::DoNotOptimize(errors);
        benchmark::DoNotOptimize(sizes.totalSize);
        ui.clear();
    }
    // The count is reported per pass, so it can be read against the time per iteration.
    state.counters["paths"] = static_cast<double>(kb::bank::kPathLineCount);
}
BENCHMARK(BM_ValidateClearedBank)->Unit(benchmark::kMillisecond);

// Canonical stereo WAV with `dataBytes` of silence.
std::vector<uint8_t> stereoWav(uint32_t dataBytes) {
    std::vector<uint8_t> b;
    // Appends v little-endian, lowest byte first: 36 + 4096 = 4132 = 0x1024 goes out as 24 10 00
    // 00.
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto id = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    id("RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16) and the
    // data chunk header (8) make 36, plus the audio.
    u32(36 + dataBytes);
    id("WAVE");
    id("fmt ");
    u32(16);
    u32(0x00020001);  // PCM, 2 channels
    u32(48000);
    // Byte rate is 48,000 frames a second times 4 bytes a frame.
    u32(192000);
    u32(0x00100004);  // block align 4, 16 bits
    id("data");
    u32(dataBytes);
    // resize zero-fills the new bytes, which is silence for 16-bit PCM.
    b.resize(b.size() + dataBytes);
    return b;
}

// 11,400 real files (100 full multisamples) on the local disk, from the page cache: the cost
// of probing each referenced file once.
void BM_ValidateBankWithFiles(benchmark::State& state) {
    const size_t files = static_cast<size_t>(state.range(0));
    // mkdtemp rewrites the trailing XXXXXX in place, which is why it gets the string's own buffer.
    std::string dir = (std::filesystem::temp_directory_path() / "kbank-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const auto wav = stereoWav(4096);
    auto bank = std::make_unique<kb::bank::Bank>();
    kb::bank::ClearBank(*bank);
    for (size_t i = 0; i < files; ++i) {
        const std::string path = dir + "/s" + std::to_string(i) + ".wav";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), wav.size());
        // Each of the first `files` slots of the flat path list points at its own copy of the same
        // 4,140-byte file.
        bank->allMultisamplePaths()[i] = path;
    }
    kb::ui::ScriptedUi ui;
    for (auto _ : state) {
        kb::bank::BankSizeInfo sizes;
        benchmark::DoNotOptimize(kb::bank::ValidateBank(*bank, sizes, ui));
        ui.clear();
    }
    // kIsIterationInvariantRate multiplies the file count by the iterations and divides by the
    // elapsed time, giving files probed per second.
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ValidateBankWithFiles)->Arg(11400)->Unit(benchmark::kMillisecond);

}  // namespace
