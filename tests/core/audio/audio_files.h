// Sample files for the audio tool tests: 16-bit values in, canonical WAV files out, and back.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/sample_files.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace kb::test {

inline std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& values) {
    std::vector<uint8_t> out;
    out.reserve(values.size() * 2);
    for (int16_t v : values) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v)));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return out;
}

inline void WriteWav(const std::string& path, uint16_t channels,
                     const std::vector<int16_t>& values) {
    WavBuilder().channels(channels).data(PcmBytes(values)).writeTo(path);
}

// The data chunk's values; empty when the file cannot be read as a canonical WAV file.
inline std::vector<int16_t> WavValues(const std::string& path, int* channels = nullptr) {
    std::vector<uint8_t> buffer;
    audio::WavDataInfo info;
    const audio::WavReadStatus status = audio::ReadWavData(path, false, buffer, info);
    if (channels)
        *channels = info.channels;
    std::vector<int16_t> values;
    if (status != audio::WavReadStatus::Ok)
        return values;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
        values.push_back(static_cast<int16_t>(buffer[i] | (buffer[i + 1] << 8)));
    return values;
}

inline ino_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

}  // namespace kb::test
