// Builds Revazev 2 bank files (versions 1-4) from an in-memory Revazev 2 bank, for the tests and
// the benchmarks. The layout and the marker sectors are written here from the format's own
// tables, independently of the reader. No test framework needed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bank/revazev2_bank.h"
#include "files/split_file.h"

namespace kb::test {

// Where the parts of a built file lie.
struct Revazev2FileLayout {
    uint64_t dataOffset = 0;
    uint64_t namesMarkerOffset = 0;
    uint64_t pathsOffset = 0;
    uint64_t endMarkerOffset = 0;
    uint64_t totalSize = 0;
};

inline uint64_t Revazev2TestDataOffset(unsigned version) {
    static constexpr uint64_t kOffsets[] = {26883072, 26883072, 42245120, 47365120, 47365120};
    return kOffsets[std::min(version, 4u)];
}

// Bytes 0..255 of the head and end markers.
inline void PutRevazev2MarkerHead(uint8_t* s) {
    std::memcpy(s, "Korvalith Avrel VOXA Revazev2 Bank File KBB     ", 48);
    const uint8_t fills[] = {0x55, 0xAA, 0x11, 0xF1, 0x80, 0x44, 0xC3};
    for (size_t i = 0; i < 7; ++i) std::memset(s + 48 + 16 * i, fills[i], 16);
    const uint8_t signature[16] = {0xF0, 0x22, 0x55, 0x00, 0x00, 0xFF, 0xFF, 0xF0,
                                   0xFF, 0x13, 0xB6, 0xF0, 0x55, 0x44, 0x22, 0x11};
    std::memcpy(s + 160, signature, 16);
    std::memset(s + 176, 0, 64);
    for (size_t i = 240; i < 256; ++i) s[i] = (i % 2 == 0) ? 0x55 : 0xAA;
}

// 55 AA pairs over [from, to).
inline void PutPairs(uint8_t* s, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) s[i] = ((i - from) % 2 == 0) ? 0x55 : 0xAA;
}

inline std::vector<uint8_t> Revazev2TestHeadMarker(uint8_t version) {
    std::vector<uint8_t> s(512, 0);
    PutRevazev2MarkerHead(s.data());
    PutPairs(s.data(), 496, 511);
    s[511] = version;
    return s;
}

inline std::vector<uint8_t> Revazev2TestEndMarker() {
    std::vector<uint8_t> s(512, 0);
    PutRevazev2MarkerHead(s.data());
    PutPairs(s.data(), 304, 320);
    PutPairs(s.data(), 368, 384);
    PutPairs(s.data(), 416, 432);
    PutPairs(s.data(), 464, 511);
    return s;
}

// The whole file of `bank` in format `version` (1..4; byte 511 of the head marker is
// `markVersion` when given, so that a file laid out as one version can claim another). Sizes
// in bank_file_info are computed; its other bytes come from the bank. Samples with a first
// sector must lie at or after the data offset of the layout; the audio between the data
// offset and the end of the last sample is a byte pattern.
inline std::vector<uint8_t> BuildRevazev2File(const bank::Revazev2Bank& bank, unsigned version,
                                              Revazev2FileLayout* layoutOut = nullptr,
                                              int markVersion = -1) {
    using namespace bank;
    Revazev2FileLayout layout;
    layout.dataOffset = Revazev2TestDataOffset(version);

    uint64_t sampleDataSize = 0;
    uint64_t largestEnd = 0;
    for (size_t m = 0; m < kS2MultisampleCount; ++m) {
        for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) {
            const s2_sample_V3& s = bank.multisampleAt(m).sample(key);
            const uint64_t sector = s.locationWord() & 0x3FFFFFFFu;
            if (sector == 0)
                continue;
            const uint64_t length = uint64_t{s.lengthSectors()} * 512;
            if (sector * 512 < layout.dataOffset)
                throw std::logic_error("sample before the data offset");
            sampleDataSize += length;
            largestEnd = std::max(largestEnd, sector * 512 + length);
        }
    }
    layout.namesMarkerOffset = largestEnd == 0 ? layout.dataOffset : largestEnd;
    layout.pathsOffset = layout.namesMarkerOffset + 512;

    std::string paths;
    paths.reserve(kS2SlotCount * 8);
    for (const std::string& p : bank.allPaths()) {
        paths += p;
        paths += "\r\n";
    }
    layout.endMarkerOffset = layout.pathsOffset + paths.size();
    layout.totalSize = layout.endMarkerOffset + 512;

    std::vector<uint8_t> file;
    file.reserve(layout.totalSize);
    const auto append = [&](const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        file.insert(file.end(), p, p + size);
    };
    const std::vector<uint8_t> head = Revazev2TestHeadMarker(
        static_cast<uint8_t>(markVersion >= 0 ? markVersion : static_cast<int>(version)));
    append(head.data(), head.size());

    bank_file_info info = bank.fileInfo();
    info.setTotalSize(layout.totalSize);
    info.setSampleDataStart(layout.dataOffset);
    info.setSampleDataSize(sampleDataSize);
    info.setNamesDataSize(paths.size());
    append(info.bytes, sizeof info.bytes);

    append(bank.setBytes(0).data(), kS2SetSize);
    if (version >= 2)
        append(bank.setBytes(1).data(), kS2SetSize);
    for (size_t m = 0; m < kS2MultisampleCount; ++m) {
        const s2_multisample_V3& ms = bank.multisampleAt(m);
        if (version >= 3) {
            append(ms.bytes, sizeof ms.bytes);
            continue;
        }
        append(ms.bytes, s2_multisample_V3::kSamplesOffset);
        for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) append(ms.sample(key).bytes, 6);
    }
    for (size_t m = 0; m < kS2MultisampleCount; ++m) {
        for (size_t key = 0; key < kS2SlotsPerMultisample; ++key)
            file.push_back(bank.pathLength(m, key));
    }
    if (file.size() != layout.dataOffset)
        throw std::logic_error("record part of the wrong size");

    uint32_t x = 0x2545F491u;
    const size_t audioStart = file.size();
    file.resize(layout.namesMarkerOffset);
    for (size_t i = audioStart; i < file.size(); ++i) {
        x = x * 1103515245u + 12345u;
        file[i] = static_cast<uint8_t>(x >> 16);
    }
    for (int i = 0; i < 32; ++i) append("MultisampleNames", 16);
    append(paths.data(), paths.size());
    const std::vector<uint8_t> end = Revazev2TestEndMarker();
    append(end.data(), end.size());

    if (layoutOut)
        *layoutOut = layout;
    return file;
}

// Writes `bytes` as a chain of volumes at `path` (.K01, .K02, ... beyond the first), each
// `volumeLimit` long but the last. False when a file cannot be written.
inline bool WriteRevazev2Volumes(const std::vector<uint8_t>& bytes, const std::string& path,
                                 uint64_t volumeLimit = bank::VOLUME_LIMIT) {
    uint64_t at = 0;
    unsigned index = 0;
    do {
        const uint64_t size = std::min<uint64_t>(volumeLimit, bytes.size() - at);
        std::FILE* f = std::fopen(bank::VolumeName(path, index).c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(bytes.data() + at, 1, size, f) == size;
        if (std::fclose(f) != 0 || !ok)
            return false;
        at += size;
        ++index;
    } while (at < bytes.size());
    return true;
}

// Deterministic bytes that rarely repeat at nearby offsets.
inline void FillPattern(uint8_t* out, size_t size, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 0x9E3779B9u;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<uint8_t>(x);
    }
}

// Fills both sets (global records, presets, sounds), every multisample's name, comment and
// sample parameter words, the sample sector counts and the path length table with patterned
// bytes. Sample locations stay 0, so the samples count as empty and the file needs no audio.
inline void FillRevazev2Distinct(bank::Revazev2Bank& bank, uint32_t seed) {
    using namespace bank;
    FillPattern(bank.setBytes(0).data(), kS2SetSize, seed);
    FillPattern(bank.setBytes(1).data(), kS2SetSize, seed + 1);
    for (size_t m = 0; m < kS2MultisampleCount; ++m) {
        s2_multisample_V3& ms = bank.multisampleAt(m);
        FillPattern(ms.bytes, sizeof ms.bytes, seed + 2 + static_cast<uint32_t>(m));
        for (size_t key = 0; key < kS2SlotsPerMultisample; ++key) {
            ms.sample(key).setLocationWord(ms.sample(key).locationWord() & 0xC0000000u);
        }
    }
    FillPattern(bank.pathLengthBytes().data(), bank.pathLengthBytes().size(), seed + 3);
}

// Gives slot `key` of multisample m a sample of `lengthSectors` at `sector`, with a path.
inline void PlaceRevazev2Sample(bank::Revazev2Bank& bank, size_t m, size_t key, uint32_t sector,
                                uint16_t lengthSectors, bool stereo, std::string path) {
    bank::s2_sample_V3& s = bank.multisampleAt(m).sample(key);
    s.setLocationWord(sector | (stereo ? 0x80000000u : 0));
    s.setLengthSectors(lengthSectors);
    bank.path(m, key) = std::move(path);
    bank.pathLength(m, key) = static_cast<uint8_t>(bank.path(m, key).size() + 2);
}

}  // namespace kb::test
