// Sample conversion with libsndfile (reading) and libsoxr (rate conversion).
#include "audio/sample_converter.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bank/bytes.h"
#include "files/replacing_file.h"
#include "files/wav.h"

namespace kb::audio {

namespace {

// Frames per read from libsndfile; also sets the size of the resampler's output buffer.
constexpr size_t kBlockFrames = 8192;
constexpr int kMaxChannels = 2;
// A float at full scale, 1.0, maps to 32768 before rounding and clamping.
constexpr double kFullScale = 32768.0;
constexpr int32_t kMaxSample = 32767;
constexpr int32_t kMinSample = -32768;
// A fixed seed: the same source gives the same dithered file on every run.
constexpr uint64_t kDitherSeed = 0x9E3779B97F4A7C15ull;

// Closes through sf_close on every return path of ConvertToInstrumentWav.
struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

struct SoxrDeleter {
    void operator()(soxr_t s) const { soxr_delete(s); }
};
using Resampler = std::unique_ptr<soxr, SoxrDeleter>;

// A library query needs no open file, hence the null handle. When no name comes back, the text is
// the hex value: 26 gives "format 0x1A".
std::string libraryName(int format, int command) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, command, &info, sizeof info) == 0 && info.name != nullptr)
        return info.name;
    return "format 0x" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(format));
        return std::string(hex);
    }();
}

std::string containerName(int format) {
    // Only the major type bits are compared; the encoding is named separately by encodingName.
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
            return "WAV";
        case SF_FORMAT_WAVEX:
            return "WAV (extensible)";
        case SF_FORMAT_AIFF:
            return "AIFF";
        case SF_FORMAT_FLAC:
            return "FLAC";
        case SF_FORMAT_W64:
            return "Wave64";
        case SF_FORMAT_RF64:
            return "RF64";
        case SF_FORMAT_CAF:
            return "CAF";
        case SF_FORMAT_OGG:
            return "Ogg";
        default:
            return libraryName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_MAJOR);
    }
}

std::string encodingName(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return "8-bit";
        case SF_FORMAT_PCM_16:
            return "16-bit";
        case SF_FORMAT_PCM_24:
            return "24-bit";
        case SF_FORMAT_PCM_32:
            return "32-bit";
        case SF_FORMAT_FLOAT:
            return "32-bit float";
        case SF_FORMAT_DOUBLE:
            return "64-bit float";
        default:
            return libraryName(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_SUBTYPE);
    }
}

// Example: a 24-bit FLAC at 44100 Hz with two channels reads "FLAC 24-bit, 44100 Hz, stereo".
std::string describe(const SF_INFO& info) {
    std::string text = containerName(info.format) + " " + encodingName(info.format) + ", " +
                       std::to_string(info.samplerate) + " Hz, ";
    if (info.channels == 1)
        text += "mono";
    else if (info.channels == 2)
        text += "stereo";
    else
        text += std::to_string(info.channels) + " channels";
    return text;
}

// Encodings whose decoded values are exact 16-bit integers: read as such they need no dither.
bool decodesToExact16Bits(int format) {
    // Taken only when the source rate also equals the canonical rate; every 24-bit, 32-bit or
    // float source goes through the dithered float path.
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return true;
        default:
            return false;
    }
}

// xorshift64*: fast, and good enough for dither.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }

private:
    uint64_t m_state;
};

// Float samples (full scale +-1.0) to 16 bits with TPDF dither of +-1 LSB. A sample counts as
// clipped when its undithered value rounds outside the 16-bit range; the dither alone may
// also reach past a limit by one step, and is then held there without being counted.
class Quantizer {
public:
    void run(const float* in, size_t samples, std::vector<uint8_t>& out, uint64_t& clipped) {
        constexpr double kUnit = 1.0 / 4294967296.0;
        // Truncating v + kOffset (positive for every value the clamp lets through) is floor(v)
        // without a library call; v = x + dither + 0.5 thus rounds to nearest.
        constexpr double kOffset = 65536.0;
        // Clamping to ±40000 keeps the int32 conversion in range for huge or infinite inputs and
        // keeps v + kOffset positive: -40000 - 1 + 0.5 + 65536 > 0.
        constexpr double kLimit = 40000.0;
        out.resize(samples * 2);
        uint8_t* p = out.data();
        for (size_t i = 0; i < samples; ++i) {
            double x = static_cast<double>(in[i]) * kFullScale;
            // NaN fails every comparison; it becomes silence, while minus infinity becomes
            // -kLimit.
            if (!(x >= -kLimit))  // also NaN
                x = std::isnan(x) ? 0.0 : -kLimit;
            else if (x > kLimit)
                x = kLimit;
            // Rounding without dither decides: 32767.5 is counted as clipped, 32767.4 is not.
            if (x >= kMaxSample + 0.5 || x < kMinSample - 0.5)
                ++clipped;
            const uint64_t r = m_random.next();
            // The difference of two independent uniform values in [0, 1) has a triangular density
            // over (-1, 1), peaking at 0.
            const double dither =
                static_cast<double>(r >> 32) * kUnit - static_cast<double>(r & 0xFFFFFFFFu) * kUnit;
            // Example: x = -2.3 with dither 0.1 gives -1.7; plus 65536 is 65534.3, truncated to
            // 65534, minus 65536 gives -2, which is floor(-1.7).
            int32_t y =
                static_cast<int32_t>(x + dither + 0.5 + kOffset) - static_cast<int32_t>(kOffset);
            // Holds a dithered value that went one step past a limit there.
            y = std::clamp(y, kMinSample, kMaxSample);
            bytes::storeU16(p, static_cast<uint16_t>(static_cast<int16_t>(y)));
            p += 2;
        }
    }

private:
    Random m_random{kDitherSeed};
};

// The output side: the temporary file, its header written last, and the running size.
class Output {
public:
    Output(const std::string& target, int channels) : m_file(target), m_channels(channels) {}

    // The zeroed placeholder reserves the header's bytes so the data starts at its final offset;
    // finish overwrites them once the size is known.
    bool open() {
        const uint8_t placeholder[bank::kCanonicalHeaderBytes] = {};
        return m_file.open() && m_file.write(placeholder, sizeof placeholder);
    }
    // False when the data would make the file reach 4 GiB, or on a write error.
    bool write(const std::vector<uint8_t>& bytes) {
        // Written as max - m_dataBytes so the sum cannot overflow; m_dataBytes never exceeds the
        // limit, so the subtraction does not wrap.
        if (bytes.size() > bank::kMaxCanonicalDataBytes - m_dataBytes) {
            m_tooLong = true;
            return false;
        }
        m_dataBytes += bytes.size();
        return m_file.write(bytes.data(), bytes.size());
    }
    // The header carries the final data size, which write kept within kMaxCanonicalDataBytes
    // before this narrowing cast; commit comes only after the header is in place.
    bool finish() {
        uint8_t header[bank::kCanonicalHeaderBytes];
        bank::MakeCanonicalWavHeader(header, m_channels, static_cast<uint32_t>(m_dataBytes));
        return m_file.writeAt(0, header, sizeof header) && m_file.commit();
    }
    // Two bytes per sample: 96000 data bytes in stereo are 24000 frames.
    uint64_t frames() const { return m_dataBytes / (2u * static_cast<unsigned>(m_channels)); }
    bool tooLong() const { return m_tooLong; }
    const std::string& error() const { return m_file.error(); }

private:
    bank::ReplacingFile m_file;
    int m_channels;
    uint64_t m_dataBytes = 0;
    bool m_tooLong = false;
};

bool stopped(const std::atomic<bool>* stop) {
    // Relaxed order is enough: the flag carries no other data between threads.
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Why a conversion ended early; None when it ran to the end.
enum class Failure { None, Stopped, Write, Read, Resample };

// Values are copied bit for bit, with no dither and no clip count. A read of zero or fewer frames
// means either the end or an error; sf_error tells them apart.
Failure copyExact(SNDFILE* in, int channels, Output& out, const std::atomic<bool>* stop) {
    std::vector<short> block(kBlockFrames * static_cast<size_t>(channels));
    std::vector<uint8_t> bytes;
    for (;;) {
        if (stopped(stop))
            return Failure::Stopped;
        const sf_count_t n = sf_readf_short(in, block.data(), kBlockFrames);
        if (n <= 0)
            break;
        const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(channels);
        bytes.resize(samples * 2);
        for (size_t i = 0; i < samples; ++i)
            bytes::storeU16(bytes.data() + 2 * i, static_cast<uint16_t>(block[i]));
        if (!out.write(bytes))
            return Failure::Write;
    }
    return sf_error(in) == SF_ERR_NO_ERROR ? Failure::None : Failure::Read;
}

Failure convertFloat(SNDFILE* in, const SF_INFO& info, Output& out, uint64_t& clipped,
                     std::string& resampleError, const std::atomic<bool>* stop) {
    const size_t channels = static_cast<size_t>(info.channels);
    Resampler resampler;
    // A resampler is created only when the rate differs; otherwise float blocks go straight to the
    // quantizer.
    if (info.samplerate != static_cast<int>(bank::kCanonicalSampleRate)) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        resampler.reset(soxr_create(info.samplerate, bank::kCanonicalSampleRate,
                                    static_cast<unsigned>(channels), &error, &io, &quality,
                                    &runtime));
        if (!resampler || error != nullptr) {
            resampleError = error != nullptr ? error : "cannot start the rate conversion";
            return Failure::Resample;
        }
    }
    const double ratio = double(bank::kCanonicalSampleRate) / info.samplerate;
    // Output room for one block plus a margin. Example: from 44100 Hz the ratio is about 1.088,
    // giving 8916 + 256 = 9172 frames.
    const size_t outCapacityFrames = static_cast<size_t>(kBlockFrames * ratio) + 256;
    std::vector<float> block(kBlockFrames * channels);
    std::vector<float> resampled(outCapacityFrames * channels);
    std::vector<uint8_t> bytes;
    Quantizer quantizer;

    const auto emit = [&](const float* samples, size_t frames) {
        quantizer.run(samples, frames * channels, bytes, clipped);
        return out.write(bytes);
    };
    // Feeds `frames` frames (none: the end of the input) through the resampler until all are
    // taken and, at the end, until it has nothing left.
    const auto resample = [&](const float* in, size_t frames) -> Failure {
        // A null input tells soxr the input has ended; it is then called again until it produces
        // nothing more.
        const bool flushing = in == nullptr;
        for (;;) {
            size_t taken = 0;
            size_t made = 0;
            const soxr_error_t error = soxr_process(resampler.get(), in, frames, &taken,
                                                    resampled.data(), outCapacityFrames, &made);
            if (error != nullptr) {
                resampleError = error;
                return Failure::Resample;
            }
            if (made > 0 && !emit(resampled.data(), made))
                return Failure::Write;
            if (flushing) {
                if (made == 0)
                    return Failure::None;
                continue;
            }
            in += taken * channels;
            // soxr may take only part of the block; the loop repeats with the rest, emitting
            // output on each pass, until every frame is taken.
            frames -= taken;
            if (frames == 0)
                return Failure::None;
        }
    };

    for (;;) {
        if (stopped(stop))
            return Failure::Stopped;
        const sf_count_t n = sf_readf_float(in, block.data(), kBlockFrames);
        if (n <= 0)
            break;
        // Without a resampler the block is quantized and written directly.
        const Failure f = resampler ? resample(block.data(), static_cast<size_t>(n))
                                    : (emit(block.data(), static_cast<size_t>(n)) ? Failure::None
                                                                                  : Failure::Write);
        if (f != Failure::None)
            return f;
    }
    if (sf_error(in) != SF_ERR_NO_ERROR)
        return Failure::Read;
    // Flushing drains the frames still held inside the resampler; without it the end of the sample
    // would be missing.
    return resampler ? resample(nullptr, 0) : Failure::None;
}

// Keeps the fields already set, so even a refusal carries the source format and clip count.
ConversionResult refused(ConversionResult result, std::string reason) {
    result.status = ConversionStatus::Refused;
    result.reason = std::move(reason);
    return result;
}

}  // namespace

ConversionResult ConvertToInstrumentWav(const std::string& sourcePath,
                                        const std::string& targetPath,
                                        const std::atomic<bool>* stop) {
    ConversionResult result;
    SF_INFO info{};
    SndFile in(sf_open(sourcePath.c_str(), SFM_READ, &info));
    if (!in)
        return refused(result, "not an audio file that can be read");
    // Described before any check, so every later refusal reports the format it saw.
    result.sourceFormat = describe(info);
    if (info.channels < 1 || info.channels > kMaxChannels) {
        return refused(result, std::to_string(info.channels) +
                                   " channels: the instrument plays mono and stereo only");
    }
    if (info.samplerate <= 0)
        return refused(result, "no valid sample rate");
    if (info.frames <= 0)
        return refused(result, "no audio data");
    // The output size is known from the frame count: refuse early what cannot be a WAV file.
    const double outFrames =
        static_cast<double>(info.frames) * bank::kCanonicalSampleRate / info.samplerate;
    if (outFrames * 2.0 * info.channels > bank::kMaxCanonicalDataBytes)
        return refused(result, "too long for a WAV file below 4 GiB");

    Output out(targetPath, info.channels);
    if (!out.open())
        return refused(result, out.error());
    // The exact path needs both the canonical rate and an encoding that decodes exactly to 16
    // bits.
    const bool exact = info.samplerate == static_cast<int>(bank::kCanonicalSampleRate) &&
                       decodesToExact16Bits(info.format);
    std::string resampleError;
    const Failure failure =
        exact ? copyExact(in.get(), info.channels, out, stop)
              : convertFloat(in.get(), info, out, result.clippedSamples, resampleError, stop);
    switch (failure) {
        case Failure::None:
            break;
        case Failure::Stopped:
            result.status = ConversionStatus::Cancelled;
            return result;
        case Failure::Write:
            return refused(result,
                           out.tooLong() ? "too long for a WAV file below 4 GiB" : out.error());
        case Failure::Read:
            return refused(result, std::string("read error: ") + sf_strerror(in.get()));
        case Failure::Resample:
            return refused(result, "rate conversion failed: " + resampleError);
    }
    // The header promised frames, yet reading can still produce none.
    if (out.frames() == 0)
        return refused(result, "no audio data");
    // Writes the real header and commits the file; on failure the file's own error text becomes
    // the reason.
    if (!out.finish())
        return refused(result, out.error());
    result.status = ConversionStatus::Converted;
    result.framesWritten = out.frames();
    return result;
}

}  // namespace kb::audio
