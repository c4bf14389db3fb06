// ReplacingFile: writes a file beside its target under a temporary name and renames it into
// place only when it is complete, so that a reader never sees a half-written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kb::bank {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string targetPath);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes the temporary file unless commit() succeeded.
    ~ReplacingFile();

    // Creates "<target>.tmp-<unique>" beside the target (mode 0666 less the umask).
    bool open();
    // Buffered append.
    bool write(const void* data, size_t length);
    // Writes at an absolute offset of what was written so far (a header filled in at the end).
    bool writeAt(uint64_t offset, const void* data, size_t length);
    // Flushes, syncs, closes and renames the temporary file over the target.
    bool commit();
    // Closes and removes the temporary file; the target is untouched.
    void abort();

    // Why the last call failed, naming the target.
    const std::string& error() const { return m_error; }
    const std::string& targetPath() const { return m_target; }

private:
    bool flush();
    bool fail(const char* what, int error);

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    std::vector<uint8_t> m_buffer;
    std::string m_error;
};

}  // namespace kb::bank
