// WAV file access: the one narrow canonical form (16-bit PCM, 48 kHz, mono or stereo) and the
// three operations every caller uses in order, plus the acceptance test shared by the bank
// validation and the bank builder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace kb::bank {

// A readable, seekable byte source. Parsers take this so that tests and fuzzers can feed memory.
class InputStream {
public:
    virtual ~InputStream() = default;
    // Reads up to `length` bytes at the current position; returns how many were read.
    virtual size_t read(void* buffer, size_t length) = 0;
    // Moves to an absolute position (may be past the end; reads there return 0).
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t position() const = 0;
    virtual uint64_t size() const = 0;
};

// Buffered file stream with 64-bit positions; null from open() when the path is not a regular
// file that can be opened for reading.
class FileInputStream : public InputStream {
public:
    static std::unique_ptr<FileInputStream> open(const std::string& path);
    // As open(); on failure `error` holds the errno value (ENOENT when the file does not
    // exist, EISDIR for a folder or other non-regular file).
    static std::unique_ptr<FileInputStream> open(const std::string& path, int& error);
    ~FileInputStream() override;
    size_t read(void* buffer, size_t length) override;
    bool seek(uint64_t position) override;
    uint64_t position() const override;
    uint64_t size() const override { return m_size; }
    // True once a read or seek failed for a reason other than the end of the file.
    bool hasError() const { return m_error; }

private:
    FileInputStream(std::FILE* f, uint64_t size) : m_file(f), m_size(size) {}
    std::FILE* m_file;
    uint64_t m_size;
    bool m_error = false;
};

class MemoryInputStream : public InputStream {
public:
    MemoryInputStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t read(void* buffer, size_t length) override;
    bool seek(uint64_t position) override {
        m_position = position;
        return true;
    }
    uint64_t position() const override { return m_position; }
    uint64_t size() const override { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    uint64_t m_position = 0;
};

// 0 invalid, 1 mono, 2 stereo; leaves the stream after the 36 bytes read (or where it stopped).
int ProbeWavFormat(InputStream& stream);
// True when it has read the id "data"; the stream then stands at that chunk's size field.
// A chunk whose size runs past the end of the file ends the walk.
bool FindDataChunk(InputStream& stream);
// The u32 at the current position; the stream then stands at the first audio byte.
uint32_t ReadChunkSize(InputStream& stream);

// What the bank validation and the bank builder decide about one sample path.
enum class SampleFileStatus {
    Ok,
    Missing,        // the file does not exist
    Unreadable,     // exists but cannot be opened or read: tried, keeps location 0 and length 0
    NoWav,          // ProbeWavFormat gave 0
    InvalidFormat,  // no "data" chunk
    NullSize,       // "data" chunk of size 0
};

struct SampleFileInfo {
    SampleFileStatus status = SampleFileStatus::Missing;
    int channels = 0;         // 1 or 2 when Ok
    uint64_t dataOffset = 0;  // first audio byte
    uint32_t dataSizeBytes = 0;
};

// Opens `path` and applies the three operations in order. When the file is accepted and
// `opened` is given, it receives the open stream, standing at the first audio byte, so that a
// caller copying the audio does not open the file a second time.
SampleFileInfo ProbeSampleFile(const std::string& path,
                               std::unique_ptr<FileInputStream>* opened = nullptr);

// The canonical file's sample rate and header: "RIFF", size, "WAVE", the mono or stereo format
// chunk, "data", size. Audio of `dataSizeBytes` bytes follows it directly.
inline constexpr uint32_t kCanonicalSampleRate = 48000;
inline constexpr size_t kCanonicalHeaderBytes = 44;
// The largest data size whose file stays below 4 GiB.
inline constexpr uint32_t kMaxCanonicalDataBytes = 0xFFFFFFFFu - kCanonicalHeaderBytes;
// `channels` is 1 or 2; `dataSizeBytes` at most kMaxCanonicalDataBytes.
void MakeCanonicalWavHeader(uint8_t (&header)[kCanonicalHeaderBytes], int channels,
                            uint32_t dataSizeBytes);

}  // namespace kb::bank
