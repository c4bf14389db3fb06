// Audio files of any format libsndfile writes, generated in code for the preparation tests,
// and a reader of the canonical 16-bit files they are converted into.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "files/wav.h"

namespace kb::test {

struct AudioSpec {
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    int rate = 44100;
    int channels = 2;
    int64_t frames = 4410;
};

// Value of channel `c` at frame `n` (full scale +-1.0).
using Signal = std::function<double(int64_t n, int c)>;

// Sine of `hz` at `amplitude`; the right channel at 1.5 times the frequency, so that a swap of
// channels shows.
inline Signal Sine(double hz, double rate, double amplitude = 0.5) {
    return [=](int64_t n, int c) {
        return amplitude * std::sin(2.0 * std::numbers::pi * hz * (c == 0 ? 1.0 : 1.5) *
                                    static_cast<double>(n) / rate);
    };
}

inline void WriteAudio(const std::string& path, const AudioSpec& shape, const Signal& signal) {
    SF_INFO info{};
    info.samplerate = shape.rate;
    info.channels = shape.channels;
    info.format = shape.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr) << " " << path;
    std::vector<double> frames(static_cast<size_t>(shape.frames * shape.channels));
    for (int64_t n = 0; n < shape.frames; ++n)
        for (int c = 0; c < shape.channels; ++c)
            frames[static_cast<size_t>(n * shape.channels + c)] = signal(n, c);
    EXPECT_EQ(sf_writef_double(f, frames.data(), shape.frames), shape.frames);
    sf_close(f);
}

// Writes raw 32-bit integer frames (full scale is the whole int32 range): exact values for
// the deeper integer formats.
inline void WriteAudioInt(const std::string& path, const AudioSpec& shape,
                          const std::vector<int>& interleaved) {
    SF_INFO info{};
    info.samplerate = shape.rate;
    info.channels = shape.channels;
    info.format = shape.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr) << " " << path;
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / shape.channels;
    EXPECT_EQ(sf_writef_int(f, interleaved.data(), frames), frames);
    sf_close(f);
}

struct CanonicalWav {
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels == 0 ? 0 : samples.size() / size_t(channels); }
};

// Reads a file that must pass the project's own WAV check and have its data right after the
// 44-byte header.
inline CanonicalWav ReadCanonical(const std::string& path) {
    CanonicalWav wav;
    const bank::SampleFileInfo info = bank::ProbeSampleFile(path);
    EXPECT_EQ(info.status, bank::SampleFileStatus::Ok) << path;
    EXPECT_EQ(info.dataOffset, bank::kCanonicalHeaderBytes) << path;
    if (info.status != bank::SampleFileStatus::Ok)
        return wav;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.size(), info.dataOffset + info.dataSizeBytes) << path;
    wav.channels = info.channels;
    for (size_t i = info.dataOffset; i + 1 < bytes.size(); i += 2)
        wav.samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return wav;
}

}  // namespace kb::test
