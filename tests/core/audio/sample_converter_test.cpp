#include "audio/sample_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>

#include "support/audio_files.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace kb::audio {
namespace {

using test::AudioSpec;

struct RoundTripCase {
    const char* name;
    int format;
    int rate;
    int channels;
};

class SampleConverterRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Every kind of input comes out as a canonical file of the right length whose content is the
// input's signal at 48 kHz (to within the dither), channels kept in order.
TEST_P(SampleConverterRoundTrip, OutputIsCanonicalWithTheRightLengthAndContent) {
    const RoundTripCase& c = GetParam();
    test::ScopedTempDir dir;
    const std::string source = dir.file("in.audio");
    const std::string target = dir.file("out.wav");
    AudioSpec shape;
    shape.format = c.format;
    shape.rate = c.rate;
    shape.channels = c.channels;
    shape.frames = c.rate / 5;  // 0.2 s
    test::WriteAudio(source, shape, test::Sine(440.0, c.rate));

    const ConversionResult r = ConvertToInstrumentWav(source, target);
    ASSERT_EQ(r.status, ConversionStatus::Converted) << r.reason;
    EXPECT_EQ(r.clippedSamples, 0u);
    const test::CanonicalWav wav = test::ReadCanonical(target);
    ASSERT_EQ(wav.channels, c.channels);
    const double expectedFrames = double(shape.frames) * 48000.0 / c.rate;
    EXPECT_LE(std::abs(double(wav.frames()) - expectedFrames), 1.0);
    EXPECT_EQ(r.framesWritten, wav.frames());

    // Away from the edges (where the rate converter's filter starts and ends) the samples are
    // the signal to within a few steps: dither of +-1 and the rounding of the input's depth.
    const test::Signal expected = test::Sine(440.0, 48000.0);
    double worst = 0;
    for (size_t n = 200; n + 200 < wav.frames(); ++n)
        for (int ch = 0; ch < c.channels; ++ch) {
            const double want = expected(int64_t(n), ch) * 32768.0;
            worst =
                std::max(worst, std::abs(wav.samples[n * size_t(c.channels) + size_t(ch)] - want));
        }
    EXPECT_LE(worst, 3.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SampleConverterRoundTrip,
    ::testing::Values(
        RoundTripCase{"wav16_44k_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
        RoundTripCase{"wav24_44k_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1},
        RoundTripCase{"wav24_48k_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2},
        RoundTripCase{"wav24_96k_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2},
        RoundTripCase{"wav32_44k_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 2},
        RoundTripCase{"float_48k_mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1},
        RoundTripCase{"float_96k_stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 2},
        RoundTripCase{"extensible24_44k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 44100, 2},
        RoundTripCase{"extensible16_48k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 2},
        RoundTripCase{"aiff24_44k", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2},
        RoundTripCase{"aiff16_48k_mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 1},
        RoundTripCase{"flac24_96k", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2},
        RoundTripCase{"flac16_44k_mono", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// 16-bit audio at 48 kHz in another container is copied sample for sample: no dither.
TEST(SampleConverter, SixteenBitAt48kHzIsCopiedExactly) {
    test::ScopedTempDir dir;
    std::vector<uint8_t> pcm = test::PatternBytes(4000, 7);
    // An odd-sized chunk with its pad byte: the instrument's reader refuses it, the data are fine.
    test::WavBuilder()
        .channels(2)
        .data(pcm)
        .chunkBeforeData("LIST", {1, 2, 3})
        .padOddChunks()
        .writeTo(dir.file("in.wav"));
    ASSERT_NE(bank::ProbeSampleFile(dir.file("in.wav")).status, bank::SampleFileStatus::Ok);

    const ConversionResult r = ConvertToInstrumentWav(dir.file("in.wav"), dir.file("out.wav"));
    ASSERT_EQ(r.status, ConversionStatus::Converted) << r.reason;
    EXPECT_EQ(r.sourceFormat, "WAV 16-bit, 48000 Hz, stereo");
    const test::CanonicalWav wav = test::ReadCanonical(dir.file("out.wav"));
    ASSERT_EQ(wav.samples.size() * 2, pcm.size());
    EXPECT_EQ(std::memcmp(wav.samples.data(), pcm.data(), pcm.size()), 0);
}

TEST(SampleConverter, SourceFormatNamesContainerDepthRateAndChannels) {
    test::ScopedTempDir dir;
    const struct {
        int format;
        int rate;
        int channels;
        const char* text;
    } cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, "WAV 24-bit, 44100 Hz, stereo"},
        {SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 96000, 1,
         "WAV (extensible) 32-bit float, 96000 Hz, mono"},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, "AIFF 16-bit, 44100 Hz, mono"},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, "FLAC 24-bit, 48000 Hz, stereo"},
    };
    for (const auto& c : cases) {
        AudioSpec shape{c.format, c.rate, c.channels, 100};
        test::WriteAudio(dir.file("in"), shape, test::Sine(440, c.rate));
        const ConversionResult r = ConvertToInstrumentWav(dir.file("in"), dir.file("out.wav"));
        EXPECT_EQ(r.status, ConversionStatus::Converted);
        EXPECT_EQ(r.sourceFormat, c.text);
    }
}

TEST(SampleConverter, RefusalsWriteNothing) {
    test::ScopedTempDir dir;
    AudioSpec three{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 3, 100};
    test::WriteAudio(dir.file("three.wav"), three, test::Sine(440, 48000));
    test::WriteBytes(dir.file("text.wav"), {'h', 'e', 'l', 'l', 'o'});
    test::WavBuilder().channels(1).data({}).writeTo(dir.file("empty.wav"));
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"three.wav", "3 channels: the instrument plays mono and stereo only"},
        {"text.wav", "not an audio file that can be read"},
        {"empty.wav", "no audio data"},
    };
    for (const auto& c : cases) {
        const ConversionResult r = ConvertToInstrumentWav(dir.file(c.file), dir.file("out.wav"));
        EXPECT_EQ(r.status, ConversionStatus::Refused) << c.file;
        EXPECT_EQ(r.reason, c.reason) << c.file;
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"empty.wav", "text.wav", "three.wav"}));
}

TEST(SampleConverter, StopLeavesNoFileBehind) {
    test::ScopedTempDir dir;
    test::WriteAudio(dir.file("in.flac"), {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 2, 44100},
                     test::Sine(440, 44100));
    const std::atomic<bool> stop{true};
    const ConversionResult r =
        ConvertToInstrumentWav(dir.file("in.flac"), dir.file("out.wav"), &stop);
    EXPECT_EQ(r.status, ConversionStatus::Cancelled);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.flac"});
}

// Energy of bin k of x (DFT over x's length) as the sine it stands for: 2|X_k|^2 / N.
double binEnergy(const std::vector<double>& x, size_t k) {
    const double n = double(x.size());
    std::complex<double> sum = 0;
    for (size_t i = 0; i < x.size(); ++i)
        sum += x[i] * std::polar(1.0, -2.0 * std::numbers::pi * double(k) * double(i) / n);
    return 2.0 * std::norm(sum) / n;
}

// A sine at -1 dBFS, 44.1 kHz 24-bit: after conversion, whatever is not the sine (images,
// aliases, distortion, dither and rounding noise, all of it together) lies at least 90 dB below
// it, and the sine keeps its level. One second of the middle of the output holds a whole number
// of cycles, so the sine falls into one DFT bin and everything else is the rest of the energy.
// 1 kHz is the measure asked for; 18 kHz, near the top of the band, shows that the rate
// converter's passband reaches that far (a lower quality setting loses level there).
class SampleConverterQuality : public ::testing::TestWithParam<int> {};

TEST_P(SampleConverterQuality, EverythingOutsideTheSineIsAtLeast90dBDown) {
    const int hz = GetParam();
    test::ScopedTempDir dir;
    const double amplitude = std::pow(10.0, -1.0 / 20.0);
    test::WriteAudio(dir.file("sine.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1, 88200},
                     test::Sine(hz, 44100.0, amplitude));
    ASSERT_EQ(ConvertToInstrumentWav(dir.file("sine.wav"), dir.file("out.wav")).status,
              ConversionStatus::Converted);
    const test::CanonicalWav wav = test::ReadCanonical(dir.file("out.wav"));
    ASSERT_EQ(wav.frames(), 96000u);
    std::vector<double> x(wav.samples.begin() + 24000, wav.samples.begin() + 72000);
    double total = 0;
    for (double v : x) total += v * v;
    const double sine = binEnergy(x, size_t(hz));
    const double rest = total - sine;
    const double levelDb = 10.0 * std::log10(sine / (double(x.size()) / 2.0) / (32768.0 * 32768.0));
    EXPECT_NEAR(levelDb, -1.0, 0.05);
    const double belowDb = 10.0 * std::log10(sine / rest);
    EXPECT_GE(belowDb, 90.0);
    RecordProperty("distance_db", std::to_string(belowDb));
}

INSTANTIATE_TEST_SUITE_P(Tones, SampleConverterQuality, ::testing::Values(1000, 18000));

// A full-scale 24-bit square wave overshoots when its rate is converted: the samples beyond
// full scale are held at the limits and counted, never wrapped to the other sign.
TEST(SampleConverterClipping, FullScaleSquareIsClippedNotWrapped) {
    test::ScopedTempDir dir;
    constexpr int kRate = 44100;
    constexpr int kPeriod = 441;  // 100 Hz
    std::vector<int> square(kRate);
    for (int n = 0; n < kRate; ++n)
        square[size_t(n)] = (n % kPeriod) < kPeriod / 2 ? 0x7FFFFF00 : INT32_MIN;
    test::WriteAudioInt(dir.file("square.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_24, kRate, 1, kRate},
                        square);
    const ConversionResult r = ConvertToInstrumentWav(dir.file("square.wav"), dir.file("out.wav"));
    ASSERT_EQ(r.status, ConversionStatus::Converted);
    EXPECT_GT(r.clippedSamples, 0u);
    const test::CanonicalWav wav = test::ReadCanonical(dir.file("out.wav"));
    // On the plateaus (a few frames away from every edge) each sample has the square's sign and
    // nearly full size: a wrapped overshoot would show as a large value of the other sign.
    size_t checked = 0;
    for (size_t n = 100; n + 100 < wav.frames(); ++n) {
        const double phase = std::fmod(double(n) * kRate / 48000.0, kPeriod);
        const double edgeDistance =
            std::min({phase, std::abs(phase - kPeriod / 2.0), kPeriod - phase});
        if (edgeDistance < 10)
            continue;
        const bool high = phase < kPeriod / 2.0;
        ++checked;
        if (high)
            ASSERT_GE(wav.samples[n], 29000) << n;
        else
            ASSERT_LE(wav.samples[n], -29000) << n;
    }
    EXPECT_GT(checked, 40000u);
}

// Float samples beyond full scale, at 48 kHz: each one counted and held at its limit.
TEST(SampleConverterClipping, FloatOverFullScaleIsCountedPerSample) {
    test::ScopedTempDir dir;
    test::WriteAudio(dir.file("hot.wav"), {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 1000},
                     [](int64_t n, int c) { return n < 10 ? (c == 0 ? 1.5 : -1.5) : 0.25; });
    const ConversionResult r = ConvertToInstrumentWav(dir.file("hot.wav"), dir.file("out.wav"));
    ASSERT_EQ(r.status, ConversionStatus::Converted);
    EXPECT_EQ(r.clippedSamples, 20u);
    const test::CanonicalWav wav = test::ReadCanonical(dir.file("out.wav"));
    for (size_t n = 0; n < 10; ++n) {
        EXPECT_EQ(wav.samples[2 * n], 32767);
        EXPECT_EQ(wav.samples[2 * n + 1], -32768);
    }
}

}  // namespace
}  // namespace kb::audio
