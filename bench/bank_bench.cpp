// Constructing and clearing one Bank, and the peak memory of a process that holds two.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "bank/bank.h"

namespace {

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void BM_ConstructAndClearBank(benchmark::State& state) {
    for (auto _ : state) {
        auto bank = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*bank);
        benchmark::DoNotOptimize(bank->image());
    }
}
BENCHMARK(BM_ConstructAndClearBank)->Unit(benchmark::kMillisecond);

void BM_ClearBank(benchmark::State& state) {
    auto bank = std::make_unique<kb::bank::Bank>();
    for (auto _ : state) {
        kb::bank::ClearBank(*bank);
        benchmark::DoNotOptimize(bank->image());
    }
}
BENCHMARK(BM_ClearBank)->Unit(benchmark::kMillisecond);

// The working bank and the manager bank, as the desktop application holds them.
void BM_TwoClearedBanksPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        auto working = std::make_unique<kb::bank::Bank>();
        auto manager = std::make_unique<kb::bank::Bank>();
        kb::bank::ClearBank(*working);
        kb::bank::ClearBank(*manager);
        benchmark::DoNotOptimize(manager->image());
    }
    state.counters["peak_RSS_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_TwoClearedBanksPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
