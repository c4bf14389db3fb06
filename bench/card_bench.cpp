// Writing 1 GiB of bank volumes to a FAT32 card beside `cp` + `sync` of the same files to the
// same card. The card is an image made by mkfs.vfat -F 32 and mounted by a kernel loop mount
// where the kernel allows it, else through fusefat; it and the sources live in
// KBANK_BENCH_DIR (else the system temp folder) and are deleted at exit. Needs root for the
// mount.
//
// The card write includes its read-back verification. The counter "x_cp" of the write is its
// mean time over the mean time of `cp` + `sync`.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "card/card_volume.h"
#include "card/card_writer.h"
#include "ui/scripted_ui.h"

namespace {

namespace fs = std::filesystem;

// Four volumes of 256 MiB each; 256 MiB is exactly 64 of the 4 MiB blocks that Setup writes, so
// each volume ends on a whole block.
constexpr size_t kVolumeCount = 4;
constexpr size_t kVolumeBytes = size_t{256} << 20;  // 4 x 256 MiB = 1 GiB
// The image holds about 276 MiB more than the 1 GiB of volumes.
constexpr const char* kImageSize = "1300M";

// Output is discarded; true only when the shell reports exit status 0.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// ok becomes true only after every step below succeeds; any early return leaves it false, and both
// benchmarks skip on that.
struct Setup {
    std::string dir;
    std::string mount;
    std::string image;
    std::vector<std::string> sources;
    // Records which mount succeeded, so the destructor uses the matching unmount.
    bool fuse = false;
    bool ok = false;
    // Set by BM_CpAndSync and read by the card-write benchmark; it stays 0 until the cp benchmark
    // has run.
    double cpSeconds = 0;

    Setup() {
        const char* base = std::getenv("KBANK_BENCH_DIR");
        std::string pattern = std::string(base ? base : fs::temp_directory_path().c_str()) +
                              "/kbank-card-bench-XXXXXX";
        // mkdtemp replaces the XXXXXX inside pattern's own buffer; on failure dir stays empty and
        // the destructor does nothing.
        if (!::mkdtemp(pattern.data()))
            return;
        dir = pattern;
        image = dir + "/card.img";
        mount = dir + "/card";
        fs::create_directory(mount);
        if (!run("truncate -s " + std::string(kImageSize) + " " + image) ||
            !run("mkfs.vfat -F 32 -n BENCH " + image))
            return;
        // The kernel loop mount is tried first; fusefat is the fallback when that mount fails.
        if (!run("mount -o loop " + image + " " + mount)) {
            if (!run("fusefat -o rw+,fsname=" + image + " " + image + " " + mount))
                return;
            fuse = true;
        }
        std::vector<uint8_t> block(size_t{4} << 20);
        // One generator state runs through every block of every volume, so no two blocks repeat,
        // and the same seed gives the same bytes on every run.
        uint32_t x = 12345;
        for (size_t v = 0; v < kVolumeCount; ++v) {
            // v = 0 gives Bank.kbb; v = 1 gives Bank.K01, and so on to Bank.K03.
            const std::string path = dir + (v == 0 ? "/Bank.kbb" : "/Bank.K0" + std::to_string(v));
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f)
                return;
            for (size_t written = 0; written < kVolumeBytes; written += block.size()) {
                for (auto& b : block) {
                    x = x * 1103515245u + 12345u;
                    b = static_cast<uint8_t>(x >> 16);
                }
                std::fwrite(block.data(), 1, block.size(), f);
            }
            std::fclose(f);
            sources.push_back(path);
        }
        ok = true;
    }
    ~Setup() {
        if (!dir.empty()) {
            run(fuse ? "fusermount -u " + mount : "umount " + mount);
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }
    // Empties the card between passes, then syncs, so that writing back the deletions is not
    // counted in the next timed pass.
    void emptyCard() {
        for (const auto& e : fs::directory_iterator(mount)) fs::remove_all(e.path());
        ::sync();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Registered first, so that cpSeconds holds its mean by the time the card-write benchmark reads
// it.
void BM_CpAndSync(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError(
            "cannot make or mount the FAT32 image (needs root, dosfstools, fusefat)");
        return;
    }
    std::string command = "cp";
    for (const std::string& f : s.sources) command += " " + f;
    command += " " + s.mount + "/ && sync";
    double total = 0;
    // Timed by hand, so that the mean can be stored for x_cp; emptying the card is left out of the
    // time.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!run(command))
            state.SkipWithError("cp failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        s.emptyCard();
        state.ResumeTiming();
    }
    s.cpSeconds = total / static_cast<double>(state.iterations());
    // With three iterations this is 3 × 4 × 256 MiB = 3 GiB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVolumeCount * kVolumeBytes));
}

void BM_WriteToCardWithVerification(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError(
            "cannot make or mount the FAT32 image (needs root, dosfstools, fusefat)");
        return;
    }
    kb::card::CardWritePlan plan;
    plan.bankChosen = true;
    plan.bank = kb::card::SelectBankFiles(s.sources[0]);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        kb::ui::ScriptedUi ui;
        // The card volume is read afresh on each pass, after the previous pass has emptied it.
        if (!kb::card::WriteToCard(plan, kb::card::ReadCardVolume(s.mount), ui))
            state.SkipWithError("the card write failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        s.emptyCard();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVolumeCount * kVolumeBytes));
    // For example, a 6 s mean write against a 4 s cp mean gives x_cp = 1.5; the counter is left
    // out when cp never ran.
    if (s.cpSeconds > 0)
        state.counters["x_cp"] = total / static_cast<double>(state.iterations()) / s.cpSeconds;
    // Tells which mount the times were measured through.
    state.SetLabel(s.fuse ? "fusefat" : "loop mount");
}

BENCHMARK(BM_CpAndSync)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteToCardWithVerification)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
