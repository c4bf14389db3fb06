// MySplitFileWriter and MySplitFileReader: one logical byte stream over a chain of volume
// files ("name.KBB", "name.K01", "name.K02", ...).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace kb::bank {

// Every volume but the last is exactly this long: 4 GiB less 1 MiB, a multiple of 512.
inline constexpr uint64_t VOLUME_LIMIT = 0xFFF00000ull;
inline constexpr const char* kVolumePattern = ".K%02u";
inline constexpr unsigned kMaxVolumeFiles = 99;

// Name of volume `index`: 0 is `path` itself; 1.. replace the extension of `path` (or append
// when it has none) by `pattern` formatted with the index.
std::string VolumeName(const std::string& path, unsigned index,
                       const char* pattern = kVolumePattern);

// Writes a chain. Nothing at the destination changes before Close: every volume is first
// written to a temporary file beside its target, and Close renames them all into place once
// every one is complete (and removes higher volumes of the same name left by an earlier,
// larger chain). Writes are buffered: a small record costs a memcpy, not a system call.
// The writer never talks to the user: a failure makes the calls return false and leaves a
// description in errorMessage(); the caller fails its operation with a clear message.
class MySplitFileWriter {
public:
    // `volumeLimit` is VOLUME_LIMIT except in tests, which split small data.
    explicit MySplitFileWriter(uint64_t volumeLimit = VOLUME_LIMIT);
    // Discards the temporary files of a chain that was not closed.
    ~MySplitFileWriter();
    MySplitFileWriter(const MySplitFileWriter&) = delete;
    MySplitFileWriter& operator=(const MySplitFileWriter&) = delete;

    // Starts a chain at `path`; `split` off writes one file whatever its size. Discards any
    // chain still open. False when the first (temporary) volume cannot be created.
    bool Open(const std::string& path, bool split);
    bool Write(const void* data, size_t length);
    bool WriteStream(std::span<const uint8_t> data) { return Write(data.data(), data.size()); }
    // Each line followed by carriage return and line feed.
    bool WriteLines(std::span<const std::string> lines);
    // Flushes and syncs every volume, then renames them into place. False on any failure,
    // in which case the destination is left as it was before Open.
    bool Close();
    // Discards the chain: the temporary files are removed, the destination is untouched.
    void Abort();

    bool failed() const { return !m_error.empty(); }
    const std::string& errorMessage() const { return m_error; }
    uint64_t bytesWritten() const { return m_total; }
    // Final names of the volumes written so far.
    const std::vector<std::string>& volumeNames() const { return m_finalNames; }

private:
    bool startVolume();
    bool flushBuffer();
    bool finishVolume();
    bool appendToVolume(const uint8_t* data, size_t length);
    void discardTemporaries();
    void fail(std::string message);

    uint64_t m_limit;
    bool m_split = false;
    bool m_open = false;  // between a successful Open and Close/Abort
    std::string m_basePath;
    int m_fd = -1;              // current temporary volume
    uint64_t m_volumeSize = 0;  // bytes in the current volume, buffered ones included
    uint64_t m_total = 0;
    std::vector<uint8_t> m_buffer;
    std::vector<std::string> m_finalNames;
    std::vector<std::string> m_tempNames;
    std::string m_error;
};

// Reads a chain as one stream. Errors are shown through the Ui with the messages of the
// format ("Go to Position outside all files in MySplitFileReader_GoToPosition!", ...).
class MySplitFileReader {
public:
    explicit MySplitFileReader(ui::Ui& ui);
    ~MySplitFileReader();
    MySplitFileReader(const MySplitFileReader&) = delete;
    MySplitFileReader& operator=(const MySplitFileReader&) = delete;

    // Forgets earlier files and probes `path` and, with `volumes` on, the 98 volume names;
    // missing names count as empty files (a gap is not reported). False when the total is 0.
    bool Open(const std::string& path, bool volumes, const char* pattern = kVolumePattern);
    uint64_t TotalSize() const { return m_total; }
    uint64_t Position() const { return m_position; }
    // Size of file `index` of the chain (0 when missing).
    uint64_t FileSize(unsigned index) const;
    bool FileExists(unsigned index) const;
    // A position at or past the total size is outside all files: message and false.
    bool GoToPosition(uint64_t position);
    // Reads at the current position across volume boundaries; returns the bytes read. A short
    // read shows "Error 1 in MySplitFileReader!"; a read that ends exactly at the end of the
    // data shows the GoToPosition error, as the format's readers expect.
    size_t Read(void* buffer, size_t length);
    void Close();

private:
    struct Volume;
    size_t readFromFile(unsigned index, uint64_t offset, uint8_t* out, size_t length);

    static constexpr unsigned kNoCache = ~0u;
    ui::Ui& m_ui;
    std::vector<Volume> m_files;
    uint64_t m_total = 0;
    uint64_t m_position = 0;
    uint64_t m_positionInFile = 0;
    unsigned m_current = 0;
    // Read-ahead for small reads: bytes [m_cacheOffset, +m_cacheLength) of file m_cacheFile.
    std::vector<uint8_t> m_cache;
    unsigned m_cacheFile = kNoCache;
    uint64_t m_cacheOffset = 0;
    size_t m_cacheLength = 0;
};

// The volume checks of the bank readers, against the total size that the file records: a
// total below `volumeLimit` is one file of exactly that size; otherwise the first file is
// `volumeLimit` long and the volumes .K01, .K02, ... follow while recorded bytes remain, each
// `volumeLimit` long or holding the rest. Shows the first failure (title "Error") and returns
// false; `path` is the first volume, as `reader` was opened on it.
bool CheckVolumeSizes(const MySplitFileReader& reader, const std::string& path,
                      uint64_t recordedTotal, uint64_t volumeLimit, ui::Ui& ui);

}  // namespace kb::bank
