/*
 * Builds a per-block peak summary of 16-bit PCM and turns it into per-column bar heights for a
 * waveform plot, plus the duration, zoom and cursor texts shown with it. PlotSummary's constructor
 * scans the samples once and stores, per 256-frame block and channel, the positive peak and the
 * negative magnitude. peak() answers any frame range by scanning only the partial blocks at its
 * two ends and reading the stored values for the whole blocks between them. ComputePlotColumns
 * walks the columns left to right and calls peak() per channel for each column's frames. The
 * summary keeps a span into the caller's PCM, so that buffer must outlive it.
 */
#include "audio/wave_plot_data.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace kb::audio {

// The bytes are read as native int16_t, which matches the little-endian data only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "PCM values are read in place");

PlotSummary::PlotSummary(std::span<const uint8_t> pcm, unsigned channels)
    : m_pcm(pcm), m_channels(channels == 2 ? 2 : 1), m_frames(pcm.size() / (2 * m_channels)) {
    // Rounds up so a trailing partial block gets its own entry: 600 frames give 3 blocks of 256,
    // 256 and 88 frames.
    const uint64_t blocks = (m_frames + kBlockFrames - 1) / kBlockFrames;
    m_blockPos.assign(blocks * m_channels, 0);
    m_blockNeg.assign(blocks * m_channels, 0);
    const auto* values = reinterpret_cast<const int16_t*>(pcm.data());
    for (uint64_t b = 0; b < blocks; ++b) {
        const uint64_t first = b * kBlockFrames;
        const uint64_t last = std::min<uint64_t>(first + kBlockFrames, m_frames);
        for (unsigned c = 0; c < m_channels; ++c) {
            // Both start at 0, so a block of only negative values stores pos 0 and a block of only
            // positive values stores neg 0, as Peak requires.
            int16_t hi = 0;
            int16_t lo = 0;
            for (uint64_t f = first; f < last; ++f) {
                int16_t v;
                // memcpy avoids an unaligned int16_t load, since the byte span need not be
                // 2-aligned.
                std::memcpy(&v, values + f * m_channels + c, sizeof v);
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
            m_blockPos[b * m_channels + c] = hi;
            // Negating in 32 bits turns -32768 into 32768 without overflowing int16_t.
            m_blockNeg[b * m_channels + c] = -int32_t{lo};
        }
    }
}

int16_t PlotSummary::value(uint64_t frame, unsigned channel) const {
    int16_t v;
    std::memcpy(&v, m_pcm.data() + (frame * m_channels + channel) * 2, sizeof v);
    return v;
}

PlotSummary::Peak PlotSummary::peak(unsigned channel, uint64_t from, uint64_t to) const {
    Peak p;
    to = std::min(to, m_frames);
    const auto scan = [&](uint64_t a, uint64_t b) {
        for (uint64_t f = a; f < b; ++f) {
            const int32_t v = value(f, channel);
            if (v >= 0) {
                p.pos = std::max(p.pos, v);
            } else {
                p.neg = std::max(p.neg, -v);
            }
        }
    };
    if (from >= to) return p;
    // firstWhole is the first block starting at or after `from`, and endWhole the block containing
    // `to`. For from 100 and to 900, frames 100..255 and 768..899 are scanned and blocks 1 and 2
    // are read from the summary.
    const uint64_t firstWhole = (from + kBlockFrames - 1) / kBlockFrames;
    const uint64_t endWhole = to / kBlockFrames;
    // No whole block fits, e.g. from 10 to 200, so the range is scanned directly.
    if (firstWhole >= endWhole) {
        scan(from, to);
        return p;
    }
    scan(from, firstWhole * kBlockFrames);
    for (uint64_t b = firstWhole; b < endWhole; ++b) {
        p.pos = std::max(p.pos, m_blockPos[b * m_channels + channel]);
        p.neg = std::max(p.neg, m_blockNeg[b * m_channels + channel]);
    }
    scan(endWhole * kBlockFrames, to);
    return p;
}

std::vector<PlotLane> ComputePlotColumns(const PlotSummary& summary, int widthPx, int heightPx, unsigned zoom) {
    const unsigned lanes = summary.channels();
    std::vector<PlotLane> out(lanes);
    if (widthPx <= 0) return out;
    const auto w = static_cast<size_t>(widthPx);
    for (PlotLane& lane : out) {
        lane.up.assign(w, 0);
        lane.down.assign(w, 0);
    }
    const uint64_t n = summary.frames();
    const float step = static_cast<float>(n) / static_cast<float>(widthPx);
    // Stereo gives each of the two lanes half the height, so each bar's range is a quarter of the
    // plot.
    const int half = lanes == 2 ? heightPx / 4 : heightPx / 2;
    const float scale = static_cast<float>(half) * (1.0f / 32768.0f);
    const int32_t factor = static_cast<int32_t>(std::min(zoom, kPlotMaxZoom)) + 1;
    float boundary = step;
    uint64_t j = 0;
    for (int x = 0; x < widthPx; ++x) {
        const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(boundary), n);
        for (unsigned c = 0; c < lanes; ++c) {
            const PlotSummary::Peak p = summary.peak(c, j, end);
            // Zoom multiplies before clamping: a peak of 2000 at zoom 19 gives 40000, clamped to
            // 32767; with a 200 px mono plot (half 100) the bar is 99 px.
            const int32_t pos = std::min<int32_t>(p.pos * factor, 32767);
            const int32_t neg = std::min<int32_t>(p.neg * factor, 32767);
            out[c].up[static_cast<size_t>(x)] = static_cast<int>(static_cast<float>(pos) * scale);
            out[c].down[static_cast<size_t>(x)] = static_cast<int>(static_cast<float>(neg) * scale);
        }
        // When step is below 1 several columns share one frame boundary: 100 frames over 400 px
        // give columns 0..2 an empty range and zero bars, and column 3 frame 0.
        j = std::max(j, end);
        // The last column's end is forced to n so float rounding in the accumulated boundary
        // cannot leave trailing frames unplotted.
        if (x == widthPx - 2) {
            boundary = static_cast<float>(n);
        } else {
            boundary = boundary + step;
        }
    }
    return out;
}

std::string FormatDuration(uint64_t frames) {
    // Integer milliseconds at 48 kHz: 96,000 frames give 2000 ms, printed "00:02:000"; minutes
    // above 99 print with more digits.
    const uint64_t ms = frames / 48;
    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%03u", static_cast<unsigned>(ms / 60000),
                  static_cast<unsigned>((ms % 60000) / 1000), static_cast<unsigned>(ms % 1000));
    return text;
}

std::string ZoomText(unsigned zoom) { return "x" + std::to_string(std::min(zoom, kPlotMaxZoom) + 1); }

int CursorColumn(uint64_t p, uint64_t length, int widthPx) {
    // Scales p proportionally: p 500 in 1000 bytes at 300 px gives column 150; since p < length
    // the result stays below widthPx.
    if (p >= length || widthPx <= 0) return -1;
    return static_cast<int>(static_cast<uint64_t>(widthPx) * p / length);
}

}  // namespace kb::audio
