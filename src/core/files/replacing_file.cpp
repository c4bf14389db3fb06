// ReplacingFile: temporary file beside the target, renamed into place when complete.
#include "files/replacing_file.h"
#include "files/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace kb::bank {

namespace {

// 256 KiB: small writes collect in the buffer; a write that would overflow it flushes first, and a
// write of at least this size goes straight to the file.
constexpr size_t kBufferBytes = size_t{256} << 10;
// Names already taken (EEXIST) are retried with the next counter value, up to 100 times, before
// open fails with EEXIST.
constexpr int kMaxNameAttempts = 100;

// Like WriteAll but at an explicit offset; pwrite leaves the file position alone, so sequential
// write calls continue where they left off.
bool pwriteAll(int fd, const uint8_t* data, size_t length, uint64_t offset) {
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, data, length, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string targetPath) : m_target(std::move(targetPath)) {}

ReplacingFile::~ReplacingFile() {
    // Removes an uncommitted temporary file; after a successful commit m_temp is empty and nothing
    // is removed.
    abort();
}

bool ReplacingFile::open() {
    // Discards any earlier temporary file and buffer, so calling open again starts over.
    abort();
    m_error.clear();
    // A plain create with O_EXCL (not mkstemp) so that the umask gives the usual mode; the name
    // carries the process id and a counter, unique among this process's threads.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(::getpid()),
                      counter.fetch_add(1, std::memory_order_relaxed));
        std::string temp = m_target + suffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = std::move(temp);
            m_buffer.reserve(kBufferBytes);
            return true;
        }
        if (errno != EEXIST)
            return fail("Cannot create file ", errno);
    }
    return fail("Cannot create file ", EEXIST);
}

bool ReplacingFile::write(const void* data, size_t length) {
    if (m_fd < 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Buffered bytes go out first to keep the order: with 200 KiB buffered and a 100 KiB write,
    // the 200 KiB are written out and the 100 KiB are then buffered.
    if (m_buffer.size() + length > kBufferBytes && !flush())
        return false;
    if (length >= kBufferBytes) {
        if (!WriteAll(m_fd, bytes, length))
            return fail("Cannot write file ", errno);
        return true;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
    return true;
}

bool ReplacingFile::writeAt(uint64_t offset, const void* data, size_t length) {
    // Flushing first puts pending sequential bytes in the file before the positioned write, which
    // may overwrite any of them.
    if (m_fd < 0 || !flush())
        return false;
    if (!pwriteAll(m_fd, static_cast<const uint8_t*>(data), length, offset))
        return fail("Cannot write file ", errno);
    return true;
}

bool ReplacingFile::commit() {
    if (m_fd < 0)
        return false;
    if (!flush())
        return false;
    if (::fsync(m_fd) != 0)
        return fail("Cannot write file ", errno);
    // m_fd is cleared before close so that a later abort never closes the descriptor twice; on a
    // close or rename failure the temporary file is removed here.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return fail("Cannot write file ", error);
    }
    // rename replaces the target in one step, so a reader sees either the old file or the complete
    // new one.
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return fail("Cannot replace file ", error);
    }
    m_temp.clear();
    return true;
}

void ReplacingFile::abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_buffer.clear();
}

bool ReplacingFile::flush() {
    if (m_buffer.empty())
        return true;
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size()))
        return fail("Cannot write file ", errno);
    m_buffer.clear();
    return true;
}

bool ReplacingFile::fail(const char* what, int error) {
    // Always returns false, so callers can return its result directly.
    m_error = what + m_target + ": " + std::generic_category().message(error);
    return false;
}

}  // namespace kb::bank
