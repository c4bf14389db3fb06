// Loading the preview of one sample, from its WAV file or from the built bank file. A failure
// is a short text that the plot shows instead of a waveform; there is no message box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kb::audio {

enum class PreviewSource { WavFiles, BankFile };

struct PreviewRequest {
    size_t selectedRows = 1;
    PreviewSource source = PreviewSource::BankFile;
    std::string wavPath;        // the slot's or drum sample's path entry
    std::string bankPath;       // the loaded bank file (current bank path)
    uint32_t locationWord = 0;  // sector in bits 0-29, stereo in bit 31
    uint32_t lengthSectors = 0;
};

struct Preview {
    std::vector<uint8_t> data;  // 16-bit PCM at 48 kHz; from a bank file whole sectors
    unsigned channels = 0;      // 1 or 2; 0 when the load failed
    std::string failure;        // the plot's text when the load failed

    bool ok() const { return channels != 0; }
};

Preview LoadPreview(const PreviewRequest& request);

// "Play first sample with level 0": zeroes the first frame of the preview buffer (2 bytes in
// mono, 4 in stereo) when it is that long. The file is not touched.
void ZeroFirstFrame(Preview& preview);

}  // namespace kb::audio
