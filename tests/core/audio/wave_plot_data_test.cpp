/*
 * Checks the waveform plot data. ComputePlotColumns reads a PlotSummary built once from raw 16-bit
 * PCM bytes, and its per-channel up and down column heights must equal those of plainColumns, a
 * direct walk over every value, across many lengths, widths, zooms and channel counts. Further
 * tests pin the edge cases of that walk and the helpers ZoomText, FormatDuration and CursorColumn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "audio/wave_plot_data.h"

namespace kb::audio {
namespace {

std::vector<uint8_t> pcm(const std::vector<int16_t>& values) {
    std::vector<uint8_t> bytes(values.size() * 2);
    // Copies the values in host byte order; memcpy is skipped for an empty vector because data()
    // may then be null.
    if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The column walk written plainly over every value, as the plot's definition gives it.
std::vector<PlotLane> plainColumns(const std::vector<int16_t>& values, unsigned channels, int w, int h, unsigned zoom) {
    const uint64_t n = values.size() / channels;
    // step is the fractional number of frames per column, e.g. 1000 frames over 628 columns gives
    // about 1.592.
    const float step = static_cast<float>(n) / static_cast<float>(w);
    // Stereo lanes get a quarter of the height each so two fit, and mono gets half; scale maps
    // full scale 32768 onto that half, e.g. 44 pixels at h = 88.
    const int half = channels == 2 ? h / 4 : h / 2;
    const float scale = static_cast<float>(half) * (1.0f / 32768.0f);
    std::vector<PlotLane> lanes(channels);
    for (auto& l : lanes) {
        l.up.assign(static_cast<size_t>(w), 0);
        l.down.assign(static_cast<size_t>(w), 0);
    }
    float boundary = step;
    uint64_t j = 0;
    for (int x = 0; x < w; ++x) {
        // Column x covers frames [j, end), where end is the running boundary truncated and capped
        // at n. With 1000 frames at W = 628, column 0 ends at 1 and takes frame 0 only; column 1
        // ends at floor(3.18) = 3 and takes frames 1 and 2.
        const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(boundary), n);
        for (unsigned c = 0; c < channels; ++c) {
            int32_t pos = 0, neg = 0;
            for (uint64_t f = j; f < end; ++f) {
                const int32_t v = values[f * channels + c];
                // Positive peaks and negated negative peaks are kept apart; -(-32768) = 32768 fits
                // int32 and is limited below.
                if (v >= 0) pos = std::max(pos, v);
                else neg = std::max(neg, -v);
            }
            // zoom + 1 is the magnification, capped at 32767: at zoom 19 a peak of 2000 becomes
            // 40000, then 32767.
            pos = std::min<int32_t>(pos * static_cast<int32_t>(zoom + 1), 32767);
            neg = std::min<int32_t>(neg * static_cast<int32_t>(zoom + 1), 32767);
            lanes[c].up[static_cast<size_t>(x)] = static_cast<int>(static_cast<float>(pos) * scale);
            lanes[c].down[static_cast<size_t>(x)] = static_cast<int>(static_cast<float>(neg) * scale);
        }
        // j never moves back, so when step is below 1 a column whose end does not pass j takes no
        // frames and stays 0.
        j = std::max(j, end);
        // The next-to-last column sets the boundary to n outright, so the last column takes every
        // frame left and rounding in the float sum cannot drop any.
        boundary = x == w - 2 ? static_cast<float>(n) : boundary + step;
    }
    return lanes;
}

TEST(WavePlotData, ColumnsEqualThePlainWalkForAnyLengthZoomAndChannels) {
    std::mt19937 rng(7);
    // Includes no frames, one frame and fewer frames than columns; the fixed seed keeps failures
    // reproducible.
    for (size_t frames : {size_t{0}, size_t{1}, size_t{627}, size_t{1000}, size_t{4096}, size_t{100003}, size_t{777777}}) {
        for (unsigned channels : {1u, 2u}) {
            std::vector<int16_t> values(frames * channels);
            std::uniform_int_distribution<int> d(-32768, 32767);
            // Dividing by 1 to 64 spreads peak sizes, so zooms 3 and 19 meet both small and capped
            // values.
            for (auto& v : values) v = static_cast<int16_t>(d(rng) / (1 + static_cast<int>(rng() % 64)));
            const std::vector<uint8_t> bytes = pcm(values);
            const PlotSummary summary(bytes, channels);
            for (unsigned zoom : {0u, 3u, 19u}) {
                for (int w : {628, 1000}) {
                    SCOPED_TRACE(testing::Message() << frames << " frames, " << channels << " ch, zoom " << zoom
                                                    << ", width " << w);
                    const auto got = ComputePlotColumns(summary, w, 88, zoom);
                    const auto want = plainColumns(values, channels, w, 88, zoom);
                    ASSERT_EQ(got.size(), want.size());
                    for (size_t c = 0; c < got.size(); ++c) {
                        EXPECT_EQ(got[c].up, want[c].up);
                        EXPECT_EQ(got[c].down, want[c].down);
                    }
                }
            }
        }
    }
}

TEST(WavePlotData, EdgeValuesAndTheRunningBoundary) {
    // 1000 mono values at W = 628: column 0 takes only value 0, the last column all that is left.
    std::vector<int16_t> values(1000, 0);
    values[1] = 16384;   // column 1, not column 0
    values[999] = -32768;  // the last column; -32768 is limited to 32767
    const auto bytes = pcm(values);
    const auto lanes = ComputePlotColumns(PlotSummary(bytes, 1), 628, 88, 0);
    EXPECT_EQ(lanes[0].up[0], 0);
    // 16384 * 44 / 32768 = 22.
    EXPECT_EQ(lanes[0].up[1], 22);
    // 32767 * 44 / 32768 is just under 44, so full height truncates to 43.
    EXPECT_EQ(lanes[0].down[627], static_cast<int>(32767.0f * (44.0f / 32768.0f)));

    // At zoom 19 (x20) a value of 2000 reaches full height.
    const auto quiet = pcm(std::vector<int16_t>(100, 2000));
    const auto full = ComputePlotColumns(PlotSummary(quiet, 1), 628, 88, 19);
    EXPECT_EQ(full[0].up[627], static_cast<int>(32767.0f * (44.0f / 32768.0f)));
    EXPECT_EQ(ZoomText(19), "x20");
    EXPECT_EQ(ZoomText(0), "x1");
}

TEST(WavePlotData, ASingleFullScaleSpikeStaysVisibleAtAnyWidth) {
    std::vector<int16_t> values(48000 * 600, 0);  // ten minutes, mono
    // 28.8 million frames with one nonzero value: the summary must carry that peak into some
    // column at every width, giving full height 43.
    values[12345678] = 32767;
    const auto bytes = pcm(values);
    const PlotSummary summary(bytes, 1);
    for (int w : {100, 628, 1000, 4000}) {
        const auto lanes = ComputePlotColumns(summary, w, 88, 0);
        EXPECT_EQ(*std::max_element(lanes[0].up.begin(), lanes[0].up.end()), 43) << w;
    }
}

TEST(WavePlotData, DurationAndCursor) {
    // Durations count 48000 values per second: 2880000 is 60 s, and 47 is under 1 ms, shown as
    // 000.
    EXPECT_EQ(FormatDuration(48000), "00:01:000");
    EXPECT_EQ(FormatDuration(2880000), "01:00:000");
    EXPECT_EQ(FormatDuration(47), "00:00:000");
    // Expected columns match floor(W * p / length): 999 * 628 / 1000 = 627.37 gives 627, and a
    // position equal to the length is outside and gives -1.
    EXPECT_EQ(CursorColumn(1000, 1000, 628), -1);
    EXPECT_EQ(CursorColumn(0, 1000, 628), 0);
    EXPECT_EQ(CursorColumn(999, 1000, 628), 627);
    // A long stereo sample: the product W x p needs 64 bits.
    const uint64_t length = 115200000;  // ten minutes of stereo
    EXPECT_EQ(CursorColumn(length / 2, length, 628), 314);
    EXPECT_EQ(CursorColumn(length - 4, length, 628), 627);
}

}  // namespace
}  // namespace kb::audio
