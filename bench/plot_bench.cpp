// The waveform plot's columns of a ten-minute stereo sample for a 1,000-pixel plot, once the
// sample's block summary exists (what a zoom or resize costs), and the summary itself (what a
// load costs once).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "audio/wave_plot_data.h"

namespace {

const std::vector<uint8_t>& tenMinutesStereo() {
    static const std::vector<uint8_t> pcm = [] {
        std::vector<int16_t> values(size_t{48000} * 600 * 2);
        std::mt19937 rng(1);
        for (auto& v : values) v = static_cast<int16_t>(rng());
        std::vector<uint8_t> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }();
    return pcm;
}

void BM_PlotColumns(benchmark::State& state) {
    const kb::audio::PlotSummary summary(tenMinutesStereo(), 2);
    unsigned zoom = 0;
    for (auto _ : state) {
        auto lanes = kb::audio::ComputePlotColumns(summary, 1000, 88, zoom);
        benchmark::DoNotOptimize(lanes);
        zoom = (zoom + 1) % 20;
    }
}
BENCHMARK(BM_PlotColumns)->Unit(benchmark::kMillisecond);

void BM_PlotSummary(benchmark::State& state) {
    for (auto _ : state) {
        kb::audio::PlotSummary summary(tenMinutesStereo(), 2);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_PlotSummary)->Unit(benchmark::kMillisecond);

}  // namespace
