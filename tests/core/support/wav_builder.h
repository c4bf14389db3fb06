// WavBuilder: WAV files for tests, built in memory. By default the canonical form the bank
// accepts (RIFF, WAVE, 16-byte PCM "fmt " at offset 12, 48 kHz, 16 bits, then "data");
// setters bend it in the ways real files differ.
//
//   auto bytes = test::WavBuilder().channels(2).dataBytes(1000).build();
//   test::WavBuilder().channels(1).data(myPcm).chunkBeforeData("LIST", {..}).writeTo(path);
//
// Layout: "RIFF" size "WAVE" [chunksBeforeFmt] "fmt " [chunksBeforeData] "data"
// [chunksAfterData] [trailing bytes]. The RIFF size counts everything but the first 8 bytes
// and the trailing bytes, so trailing bytes make the file size disagree with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace kb::test {

class WavBuilder {
public:
    struct Chunk {
        std::string id;  // 4 characters
        std::vector<uint8_t> content;
    };

    WavBuilder& channels(uint16_t n) {
        m_channels = n;
        return *this;
    }
    WavBuilder& sampleRate(uint32_t hz) {
        m_sampleRate = hz;
        return *this;
    }
    WavBuilder& bitsPerSample(uint16_t bits) {
        m_bits = bits;
        return *this;
    }
    // "fmt " chunk size; sizes above 16 append zero bytes (18: the cbSize field).
    WavBuilder& fmtSize(uint32_t bytes) {
        m_fmtSize = bytes;
        return *this;
    }
    // The audio bytes of the "data" chunk.
    WavBuilder& data(std::vector<uint8_t> bytes) {
        m_data = std::move(bytes);
        return *this;
    }
    // `n` audio bytes of a fixed pattern (PatternBytes with `seed`).
    WavBuilder& dataBytes(size_t n, uint32_t seed = 1) { return data(PatternBytes(n, seed)); }
    // Without a "data" chunk at all.
    WavBuilder& noDataChunk() {
        m_hasData = false;
        return *this;
    }
    WavBuilder& chunkBeforeFmt(std::string id, std::vector<uint8_t> content) {
        m_beforeFmt.push_back({std::move(id), std::move(content)});
        return *this;
    }
    WavBuilder& chunkBeforeData(std::string id, std::vector<uint8_t> content) {
        m_beforeData.push_back({std::move(id), std::move(content)});
        return *this;
    }
    WavBuilder& chunkAfterData(std::string id, std::vector<uint8_t> content) {
        m_afterData.push_back({std::move(id), std::move(content)});
        return *this;
    }
    // Adds the RIFF pad byte after every odd-sized chunk (not counted in the chunk size). The
    // bank's reader does not skip pad bytes, so this breaks the chunk walk on purpose.
    WavBuilder& padOddChunks(bool on = true) {
        m_pad = on;
        return *this;
    }
    // Bytes after the last chunk, outside the RIFF size.
    WavBuilder& trailingBytes(size_t n, uint8_t value = 0) {
        m_trailing.assign(n, value);
        return *this;
    }

    // Offset of the first audio byte in build().
    size_t dataOffset() const {
        size_t at = 12;
        for (const auto& c : m_beforeFmt) at += chunkBytes(c.content.size());
        at += chunkBytes(m_fmtSize);
        for (const auto& c : m_beforeData) at += chunkBytes(c.content.size());
        return at + 8;
    }

    std::vector<uint8_t> build() const {
        std::vector<uint8_t> out;
        put(out, "RIFF");
        putU32(out, 0);
        put(out, "WAVE");
        for (const auto& c : m_beforeFmt) putChunk(out, c.id, c.content);
        std::vector<uint8_t> fmt;
        const uint16_t blockAlign = static_cast<uint16_t>(m_channels * (m_bits / 8));
        putU16(fmt, 1);
        putU16(fmt, m_channels);
        putU32(fmt, m_sampleRate);
        putU32(fmt, m_sampleRate * blockAlign);
        putU16(fmt, blockAlign);
        putU16(fmt, m_bits);
        fmt.resize(m_fmtSize, 0);
        putChunk(out, "fmt ", fmt);
        for (const auto& c : m_beforeData) putChunk(out, c.id, c.content);
        if (m_hasData)
            putChunk(out, "data", m_data);
        for (const auto& c : m_afterData) putChunk(out, c.id, c.content);
        const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
        out.insert(out.end(), m_trailing.begin(), m_trailing.end());
        return out;
    }

    void writeTo(const std::string& path) const { WriteBytes(path, build()); }

private:
    size_t chunkBytes(size_t contentSize) const {
        return 8 + contentSize + (m_pad && (contentSize & 1) ? 1 : 0);
    }
    static void put(std::vector<uint8_t>& out, const std::string& id) {
        out.insert(out.end(), id.begin(), id.end());
    }
    static void putU16(std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void putU32(std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void putChunk(std::vector<uint8_t>& out, const std::string& id,
                  const std::vector<uint8_t>& content) const {
        put(out, id);
        putU32(out, static_cast<uint32_t>(content.size()));
        out.insert(out.end(), content.begin(), content.end());
        if (m_pad && (content.size() & 1))
            out.push_back(0);
    }

    uint16_t m_channels = 2;
    uint32_t m_sampleRate = 48000;
    uint16_t m_bits = 16;
    uint32_t m_fmtSize = 16;
    bool m_hasData = true;
    std::vector<uint8_t> m_data;
    std::vector<Chunk> m_beforeFmt;
    std::vector<Chunk> m_beforeData;
    std::vector<Chunk> m_afterData;
    bool m_pad = false;
    std::vector<uint8_t> m_trailing;
};

}  // namespace kb::test
