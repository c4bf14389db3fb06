// The waveform overview of a preview sample: the loudest positive and negative value of each
// pixel column, and the texts the plot shows beside it. No drawing here: the desktop's plot
// widget paints what these functions compute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kb::audio {

inline constexpr unsigned kPlotMaxZoom = 19;  // zoom factor = zoom + 1, so x1 .. x20

// Summary of 16-bit little-endian PCM, built once per sample in one pass, so that the columns
// of any width and zoom are computed in constant time per column: each block of kBlockFrames
// frames keeps its largest value >= 0 and its most negative value, per channel.
class PlotSummary {
public:
    static constexpr size_t kBlockFrames = 256;

    PlotSummary() = default;
    // `pcm` holds interleaved 16-bit values, `channels` 1 or 2; a trailing partial frame is
    // ignored, as the plot counts whole frames.
    PlotSummary(std::span<const uint8_t> pcm, unsigned channels);

    unsigned channels() const { return m_channels; }
    uint64_t frames() const { return m_frames; }

    // Over frames [from, to) of `channel`: the largest value >= 0 (0 when none) and the largest
    // magnitude among the negative values (0 when none; -32768 gives 32768).
    struct Peak {
        int32_t pos = 0;
        int32_t neg = 0;
    };
    Peak peak(unsigned channel, uint64_t from, uint64_t to) const;

private:
    int16_t value(uint64_t frame, unsigned channel) const;

    std::span<const uint8_t> m_pcm;
    unsigned m_channels = 1;
    uint64_t m_frames = 0;
    // Per block and channel: max(0, largest value) and -min(0, smallest value).
    std::vector<int32_t> m_blockPos;
    std::vector<int32_t> m_blockNeg;
};

// Bar heights in pixels of one lane: up[x] above the lane's centre line, down[x] below.
struct PlotLane {
    std::vector<int> up;
    std::vector<int> down;
};

// The columns of a plot `widthPx` x `heightPx` at `zoom` (0..19): one lane for mono (scale
// H/2), two for stereo (scale H/4). The column walk: step = N / W in single precision, the
// running boundary advanced by step, the last column taking every value left.
std::vector<PlotLane> ComputePlotColumns(const PlotSummary& summary, int widthPx, int heightPx, unsigned zoom);

// "%02u:%02u:%03u" minutes, seconds, milliseconds of `frames` at 48 kHz.
std::string FormatDuration(uint64_t frames);
// "x1" .. "x20".
std::string ZoomText(unsigned zoom);
// Cursor column of byte position `p` in data of `length` bytes, or -1 when p is outside it.
int CursorColumn(uint64_t p, uint64_t length, int widthPx);

}  // namespace kb::audio
