// Volume chain writer (temporary files renamed into place on Close) and reader (pread over
// the chain, with a read-ahead cache for small reads).
#include "files/split_file.h"
#include "files/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kb::bank {

// off_t carries every pread offset and the sizes from fstat; a 32-bit off_t would wrap inside the
// first volume of VOLUME_LIMIT bytes.
static_assert(sizeof(off_t) == 8, "volumes are larger than 2 GiB: 64-bit file offsets required");

namespace {

// Writes gather in a buffer this large (1 MiB) before one WriteAll; appendToVolume never lets the
// buffer grow past it.
constexpr size_t kWriteBufferSize = size_t{1} << 20;
// Reads at least this long go straight into the caller's buffer; shorter ones are served
// from a read-ahead cache so that a run of small records costs one system call per block.
constexpr size_t kDirectReadThreshold = size_t{64} << 10;
// Each cache refill asks for this many bytes (256 KiB), so a run of reads below
// kDirectReadThreshold usually stays inside one refill.
constexpr size_t kReadCacheSize = size_t{256} << 10;

std::string describeErrno(int error) {
    return std::strerror(error);
}

// File mode for new volumes: what a plain create would give (0666 less the umask). mkstemp
// creates 0600, which would make a built bank unreadable to other users.
mode_t newFileMode() {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; the static
    // makes this happen only on the first call.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Reads up to `length` bytes at `offset`; fewer only at the end of the file or on an error.
size_t preadAll(int fd, uint8_t* buffer, size_t length, uint64_t offset) {
    // pread may return fewer bytes than asked, hence the loop. EINTR retries; any other error, or
    // 0 at end of file, stops with what was read so far.
    size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

// The extension is cut only when its dot lies inside the last path component, so a dot in a folder
// name is kept: "a.b/bank.KBB" and "a.b/bank" with index 3 both give "a.b/bank.K03".
std::string VolumeName(const std::string& path, unsigned index, const char* pattern) {
    if (index == 0)
        return path;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, pattern, index);
    const size_t nameStart = [&] {
        const size_t sep = path.find_last_of("/\\");
        return sep == std::string::npos ? 0 : sep + 1;
    }();
    const size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? path.substr(0, dot) : path) + suffix;
}

// ---------------------------------------------------------------------------------------------
// MySplitFileWriter

MySplitFileWriter::MySplitFileWriter(uint64_t volumeLimit) : m_limit(volumeLimit) {}

MySplitFileWriter::~MySplitFileWriter() {
    Abort();
}

// Abort runs before the state is cleared, so an error or temporaries of a previous chain do not
// carry into the new one; the buffer keeps its capacity between chains.
bool MySplitFileWriter::Open(const std::string& path, bool split) {
    Abort();
    m_error.clear();
    m_finalNames.clear();
    m_total = 0;
    m_volumeSize = 0;
    m_split = split;
    m_basePath = path;
    m_open = true;
    if (m_buffer.capacity() < kWriteBufferSize)
        m_buffer.reserve(kWriteBufferSize);
    return startVolume();
}

// The index is the count of volumes started so far, so the first call makes volume 0 under the
// base name. mkstemp creates the temporary beside its final name, in the same folder, which is
// what lets Close rename it into place.
bool MySplitFileWriter::startVolume() {
    const unsigned index = static_cast<unsigned>(m_finalNames.size());
    if (index >= kMaxVolumeFiles) {
        fail("The data need more than " + std::to_string(kMaxVolumeFiles) +
             " volume files: " + m_basePath);
        return false;
    }
    const std::string finalName = VolumeName(m_basePath, index);
    std::string tempName = finalName + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        fail("Cannot create file " + finalName + ": " + describeErrno(errno));
        return false;
    }
    ::fchmod(fd, newFileMode());
    m_fd = fd;
    m_volumeSize = 0;
    m_finalNames.push_back(finalName);
    m_tempNames.push_back(std::move(tempName));
    return true;
}

bool MySplitFileWriter::flushBuffer() {
    if (m_buffer.empty())
        return true;
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
        fail("Cannot write file " + m_finalNames.back() + ": " + describeErrno(errno));
        return false;
    }
    m_buffer.clear();
    return true;
}

// m_fd is set to -1 before close, so a failing close is not closed a second time by
// discardTemporaries when fail() runs.
bool MySplitFileWriter::finishVolume() {
    if (!flushBuffer())
        return false;
    if (::fsync(m_fd) != 0) {
        fail("Cannot write file " + m_finalNames.back() + ": " + describeErrno(errno));
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail("Cannot write file " + m_finalNames.back() + ": " + describeErrno(errno));
        return false;
    }
    return true;
}

// Data that fits joins the buffer. Otherwise the buffer is flushed first; then data of a buffer's
// size or more is written straight through, and smaller data starts the new buffer. With 900 KiB
// buffered, a 200 KiB write flushes the 900 KiB and buffers the 200 KiB.
bool MySplitFileWriter::appendToVolume(const uint8_t* data, size_t length) {
    if (m_buffer.size() + length <= kWriteBufferSize) {
        m_buffer.insert(m_buffer.end(), data, data + length);
    } else {
        if (!flushBuffer())
            return false;
        if (length >= kWriteBufferSize) {
            if (!WriteAll(m_fd, data, length)) {
                fail("Cannot write file " + m_finalNames.back() + ": " + describeErrno(errno));
                return false;
            }
        } else {
            m_buffer.insert(m_buffer.end(), data, data + length);
        }
    }
    // Counted as soon as it is accepted, buffered or not, so Write decides where to split without
    // waiting for a flush.
    m_volumeSize += length;
    m_total += length;
    return true;
}

bool MySplitFileWriter::Write(const void* data, size_t length) {
    if (failed())
        return false;
    if (!m_open) {
        fail("Write without an open file");
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // With splitting on, a full volume is finished and a new one started before more bytes go in,
    // and each chunk is cut to the room left. With a limit of 100 and 90 bytes in the volume, a
    // 25-byte write puts 10 bytes here and 15 in the next volume. A new volume starts only when
    // more bytes arrive, so data ending exactly at the limit leaves no empty trailing volume.
    while (length > 0) {
        size_t chunk = length;
        if (m_split) {
            if (m_volumeSize >= m_limit) {
                if (!finishVolume() || !startVolume())
                    return false;
            }
            chunk = static_cast<size_t>(std::min<uint64_t>(length, m_limit - m_volumeSize));
        }
        if (!appendToVolume(bytes, chunk))
            return false;
        bytes += chunk;
        length -= chunk;
    }
    return true;
}

bool MySplitFileWriter::WriteLines(std::span<const std::string> lines) {
    for (const std::string& line : lines) {
        if (!Write(line.data(), line.size()) || !Write("\r\n", 2))
            return false;
    }
    return true;
}

// The last volume is flushed and synced, then all temporaries are renamed. With splitting on,
// stale volumes are removed next, and the folder of the base path is synced last.
bool MySplitFileWriter::Close() {
    if (failed()) {
        Abort();
        return false;
    }
    if (!m_open) {
        fail("Close without an open file");
        return false;
    }
    if (!finishVolume()) {
        Abort();
        return false;
    }
    // Highest volume first, so that the first volume, which names the chain, changes last.
    for (size_t i = m_tempNames.size(); i-- > 0;) {
        if (::rename(m_tempNames[i].c_str(), m_finalNames[i].c_str()) != 0) {
            fail("Cannot rename " + m_tempNames[i] + " to " + m_finalNames[i] + ": " +
                 describeErrno(errno));
            // Volumes above i are already in place; the others are discarded.
            m_tempNames.resize(i + 1);
            Abort();
            return false;
        }
    }
    m_tempNames.clear();
    // Volumes of an earlier, longer chain with this name would be read as part of the new one.
    // Only a split chain owns the volume names: a single file written with splitting off (a
    // script "x.KBS") must not remove "x.K01" of a bank "x.KBB" beside it.
    if (m_split) {
        // The loop starts at the first index past the new chain. A name that does not exist
        // (ENOENT) is the usual case and is ignored. Another failure is recorded, but the loop
        // goes on; Close then returns false although the new volumes are already in place.
        for (unsigned i = static_cast<unsigned>(m_finalNames.size()); i < kMaxVolumeFiles; ++i) {
            const std::string stale = VolumeName(m_basePath, i);
            if (::unlink(stale.c_str()) != 0 && errno != ENOENT) {
                fail("Cannot remove old volume " + stale + ": " + describeErrno(errno));
            }
        }
    }
    SyncFolderOf(m_basePath);
    m_open = false;
    return !failed();
}

// A second call does nothing, because the descriptor is reset to -1 and the name list emptied.
void MySplitFileWriter::discardTemporaries() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    for (const std::string& name : m_tempNames) ::unlink(name.c_str());
    m_tempNames.clear();
    m_buffer.clear();
}

void MySplitFileWriter::Abort() {
    discardTemporaries();
    m_open = false;
}

// Only the first message is kept. After it, every Write returns false at once and Close aborts.
void MySplitFileWriter::fail(std::string message) {
    if (m_error.empty())
        m_error = std::move(message);
    // A failed chain is never completed: give the disk space back at once.
    discardTemporaries();
}

// ---------------------------------------------------------------------------------------------
// MySplitFileReader

struct MySplitFileReader::Volume {
    int fd = -1;
    uint64_t size = 0;
};

MySplitFileReader::MySplitFileReader(ui::Ui& ui) : m_ui(ui) {}

MySplitFileReader::~MySplitFileReader() {
    Close();
}

// m_cacheFile is reset to kNoCache, so no later read is served from old bytes; the cache memory
// itself is kept.
void MySplitFileReader::Close() {
    for (Volume& v : m_files) {
        if (v.fd >= 0)
            ::close(v.fd);
    }
    m_files.clear();
    m_total = 0;
    m_position = 0;
    m_positionInFile = 0;
    m_current = 0;
    m_cacheFile = kNoCache;
    m_cacheLength = 0;
}

// A name that cannot be opened or is not a regular file leaves its slot with fd -1 and size 0. The
// chain keeps its index positions, and Read passes over the gap as an empty file.
bool MySplitFileReader::Open(const std::string& path, bool volumes, const char* pattern) {
    Close();
    const unsigned count = volumes ? kMaxVolumeFiles : 1;
    m_files.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = VolumeName(path, i, pattern);
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        m_files[i].fd = fd;
        m_files[i].size = static_cast<uint64_t>(st.st_size);
        m_total += m_files[i].size;
    }
    return m_total != 0;
}

uint64_t MySplitFileReader::FileSize(unsigned index) const {
    return index < m_files.size() ? m_files[index].size : 0;
}

bool MySplitFileReader::FileExists(unsigned index) const {
    return index < m_files.size() && m_files[index].fd >= 0;
}

// Finds the volume by subtracting whole volume sizes. A file whose size equals the remainder is
// passed over, so a boundary position lands at offset 0 of the next nonempty file. With sizes 100,
// 0, 50, position 100 skips file 0 (100 <= 100) and file 1 (0 <= 0) and picks file 2 at offset 0.
bool MySplitFileReader::GoToPosition(uint64_t position) {
    if (position >= m_total) {
        m_ui.Error("Error", "Go to Position outside all files in MySplitFileReader_GoToPosition!");
        return false;
    }
    uint64_t remainder = position;
    unsigned index = 0;
    while (index < m_files.size() && m_files[index].size <= remainder) {
        remainder -= m_files[index].size;
        ++index;
    }
    if (index >= m_files.size()) {
        m_ui.Error("Error", "Invalid Position in MySplitFileReader_GoToPosition!");
        return false;
    }
    m_position = position;
    m_positionInFile = remainder;
    m_current = index;
    return true;
}

// Large reads bypass the cache. A small read is served from the cache only when its whole range
// lies in the cached block of the same file; otherwise the block is refilled starting at the
// requested offset.
size_t MySplitFileReader::readFromFile(unsigned index, uint64_t offset, uint8_t* out,
                                       size_t length) {
    const Volume& v = m_files[index];
    if (v.fd < 0)
        return 0;
    if (length >= kDirectReadThreshold)
        return preadAll(v.fd, out, length, offset);
    const bool cached = m_cacheFile == index && offset >= m_cacheOffset &&
                        offset + length <= m_cacheOffset + m_cacheLength;
    if (!cached) {
        if (m_cache.size() < kReadCacheSize)
            m_cache.resize(kReadCacheSize);
        m_cacheFile = index;
        m_cacheOffset = offset;
        m_cacheLength = preadAll(v.fd, m_cache.data(), kReadCacheSize, offset);
    }
    // offset >= m_cacheOffset holds here; the cache may end short of the request at end of file.
    const uint64_t cacheEnd = m_cacheOffset + m_cacheLength;
    const uint64_t available = cacheEnd > offset ? cacheEnd - offset : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, available));
    std::memcpy(out, m_cache.data() + (offset - m_cacheOffset), n);
    return n;
}

// Each later volume is read from offset 0, and missing or empty volumes have size 0, so the loop
// moves past them without reading.
size_t MySplitFileReader::Read(void* buffer, size_t length) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    unsigned index = m_current;
    uint64_t offset = m_positionInFile;
    while (done < length && index < m_files.size()) {
        const uint64_t size = m_files[index].size;
        if (offset < size) {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(length - done, size - offset));
            const size_t got = readFromFile(index, offset, out + done, want);
            done += got;
            // A file that shrank or failed to read ends the data here.
            if (got < want)
                break;
        }
        ++index;
        offset = 0;
    }
    // The position advances by the bytes actually read. When that reaches the total, GoToPosition
    // refuses it and m_position, m_current and m_positionInFile keep their old values.
    GoToPosition(m_position + done);
    if (done < length)
        m_ui.Error("Error", "Error 1 in MySplitFileReader!");
    return done;
}

bool CheckVolumeSizes(const MySplitFileReader& reader, const std::string& path,
                      uint64_t recordedTotal, uint64_t volumeLimit, ui::Ui& ui) {
    const uint64_t firstSize = reader.FileSize(0);
    if (recordedTotal < volumeLimit) {
        if (firstSize == recordedTotal)
            return true;
        ui.Error("Error",
                 "Bank is from only one file, but real bank file size is not equal to size "
                 "recorded inside "
                 "in bank file!");
        return false;
    }
    if (firstSize != volumeLimit) {
        ui.Error("Error", "KBB file size is not valid!");
        return false;
    }
    uint64_t sum = firstSize;
    uint64_t rest = recordedTotal - volumeLimit;
    for (unsigned i = 1; rest != 0; ++i) {
        const std::string name = VolumeName(path, i);
        // An index that reaches kMaxVolumeFiles is reported as a missing file as well.
        if (i >= kMaxVolumeFiles || !reader.FileExists(i)) {
            ui.Error("Error", "File " + name + " not exist!");
            return false;
        }
        const uint64_t size = reader.FileSize(i);
        sum += size;
        if (size != volumeLimit && size != rest) {
            ui.Error("Error", "File size of " + name + " not valid!");
            return false;
        }
        rest = rest < volumeLimit ? 0 : rest - volumeLimit;
    }
    if (sum == recordedTotal)
        return true;
    ui.Error("Error", "Sum of size of all bank files not equal to size recorded inside bank file!");
    return false;
}

}  // namespace kb::bank
