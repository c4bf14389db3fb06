// Sample conversion: any audio file libsndfile reads (every WAV variant, AIFF, FLAC, ...) into
// the instrument's canonical WAV form (16-bit PCM, 48 kHz, mono or stereo, 44-byte header).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kb::audio {

enum class ConversionStatus {
    Converted,
    Refused,    // the source cannot be converted; `reason` says why, nothing was written
    Cancelled,  // `stop` was set; nothing was left at the target
};

struct ConversionResult {
    ConversionStatus status = ConversionStatus::Refused;
    // The source as read, e.g. "WAV 24-bit, 44100 Hz, stereo"; empty when it could not be read.
    std::string sourceFormat;
    std::string reason;
    // Samples (not frames) that lay outside the 16-bit range and were held at its limits.
    uint64_t clippedSamples = 0;
    uint64_t framesWritten = 0;
};

// Reads `sourcePath`, converts the rate to 48 kHz with libsoxr at its very-high-quality setting
// when it differs, and writes 16-bit samples, with TPDF dither whenever the values carry more
// than 16 bits (a deeper or floating-point source, or a rate conversion). A 16-bit (or 8-bit)
// source at 48 kHz is copied exactly. Channels are kept; more than two are refused.
// The target is written beside itself under a temporary name and renamed into place when
// complete. `stop` is polled between blocks. The dither is seeded the same way for every file,
// so a conversion always gives the same bytes. Safe to call from several threads at once.
ConversionResult ConvertToInstrumentWav(const std::string& sourcePath,
                                        const std::string& targetPath,
                                        const std::atomic<bool>* stop = nullptr);

}  // namespace kb::audio
