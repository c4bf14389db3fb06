// WAV access: the canonical-form check, the chunk walk and the shared sample-file test.
#include "files/wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "bank/bytes.h"

namespace kb::bank {

// seek() and position() pass every offset through off_t with fseeko and ftello, so each position
// below kMaxWavFileSize must fit in it.
static_assert(sizeof(off_t) == 8, "WAV files up to 4 GiB need 64-bit file offsets");

namespace {

// 4 bytes of id, 4 bytes of size and 16 bytes of content give the 24 bytes compared in one memcmp.
constexpr size_t kFmtChunkBytes = 24;  // id, size 16, and the 16 bytes of the PCM format

// "fmt ", 16, PCM, channels, 48000 Hz, bytes per second, block align, 16 bits.
constexpr uint8_t kMonoFmt[kFmtChunkBytes] = {'f',  'm',  't',  ' ', 16,   0,    0,  0,
                                              1,    0,    1,    0,   0x80, 0xBB, 0,  0,
                                              0x00, 0x77, 0x01, 0,   2,    0,    16, 0};
constexpr uint8_t kStereoFmt[kFmtChunkBytes] = {'f',  'm',  't',  ' ', 16,   0,    0,  0,
                                                1,    0,    2,    0,   0x80, 0xBB, 0,  0,
                                                0x00, 0xEE, 0x02, 0,   4,    0,    16, 0};

// Files of 4 GiB or more cannot be described by the 32-bit RIFF size.
constexpr uint64_t kMaxWavFileSize = uint64_t{1} << 32;

// A short read counts as failure whether it hit the end of the file or an error. FileInputStream
// callers tell the two apart afterwards through hasError().
bool readExact(InputStream& stream, uint8_t* out, size_t n) {
    return stream.read(out, n) == n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Streams

std::unique_ptr<FileInputStream> FileInputStream::open(const std::string& path) {
    // The errno value is dropped; callers that need the reason use the two-argument overload.
    int error = 0;
    return open(path, error);
}

std::unique_ptr<FileInputStream> FileInputStream::open(const std::string& path, int& error) {
    // O_NONBLOCK: opening a FIFO that happens to carry a sample's name must not wait for a
    // writer; anything but a regular file is refused right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    // The size is taken once from fstat here and kept as m_size, so size() does not follow later
    // growth of the file.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    // Any non-regular file, a FIFO or device as well as a folder, is reported as EISDIR.
    if (!S_ISREG(st.st_mode)) {
        error = EISDIR;
        ::close(fd);
        return nullptr;
    }
    // The flag is cleared so that later fread calls block as usual; if F_GETFL fails the
    // descriptor keeps O_NONBLOCK.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Once fdopen succeeds the FILE owns the descriptor and the destructor's fclose closes it; on
    // failure it must be closed by hand.
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<FileInputStream>(
        new FileInputStream(f, static_cast<uint64_t>(st.st_size)));
}

FileInputStream::~FileInputStream() {
    std::fclose(m_file);
}

size_t FileInputStream::read(void* buffer, size_t length) {
    const size_t n = std::fread(buffer, 1, length, m_file);
    // A short read alone is the end of the file; only with ferror is it a failure. clearerr resets
    // the FILE's flags, while m_error stays set for hasError().
    if (n < length && std::ferror(m_file)) {
        m_error = true;
        std::clearerr(m_file);
    }
    return n;
}

bool FileInputStream::seek(uint64_t position) {
    // A position above off_t's maximum is refused before the cast, which would otherwise wrap to a
    // negative offset.
    if (position > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
        ::fseeko(m_file, static_cast<off_t>(position), SEEK_SET) != 0) {
        m_error = true;
        return false;
    }
    return true;
}

uint64_t FileInputStream::position() const {
    const off_t at = ::ftello(m_file);
    // An ftello failure reads as position 0.
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

size_t MemoryInputStream::read(void* buffer, size_t length) {
    // Reads at or past the end, allowed by the unchecked seek, return 0 instead of copying.
    if (m_position >= m_size)
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, m_size - m_position));
    std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// The three operations

int ProbeWavFormat(InputStream& stream) {
    // Sized for the largest read, the 24-byte format chunk; the 4-byte fields reuse its start.
    uint8_t field[kFmtChunkBytes];
    if (!stream.seek(0))
        return 0;
    if (!readExact(stream, field, 4) || std::memcmp(field, "RIFF", 4) != 0)
        return 0;
    if (!readExact(stream, field, 4))
        return 0;
    // Held in 64 bits so that riffSize + 8 cannot wrap: a 1044-byte file must carry 1036, and
    // 0xFFFFFFFF + 8 stays exact.
    const uint64_t riffSize = bytes::loadU32(field);
    if (stream.size() >= kMaxWavFileSize || stream.size() != riffSize + 8)
        return 0;
    if (!readExact(stream, field, 4) || std::memcmp(field, "WAVE", 4) != 0)
        return 0;
    // The format chunk must directly follow "WAVE" and equal one of the two tables byte for byte;
    // any other rate, depth or chunk order gives 0.
    if (!readExact(stream, field, kFmtChunkBytes))
        return 0;
    if (std::memcmp(field, kMonoFmt, kFmtChunkBytes) == 0)
        return 1;
    if (std::memcmp(field, kStereoFmt, kFmtChunkBytes) == 0)
        return 2;
    return 0;
}

// The walk starts wherever the stream stands, after ProbeWavFormat at byte 36, just past the
// format chunk.
bool FindDataChunk(InputStream& stream) {
    const uint64_t size = stream.size();
    uint8_t field[4];
    while (stream.position() < size) {
        if (!readExact(stream, field, 4))
            return false;
        if (std::memcmp(field, "data", 4) == 0)
            return true;
        if (!readExact(stream, field, 4))
            return false;
        // Chunks are not padded to even sizes here: the next id follows the content directly.
        const uint64_t next = stream.position() + bytes::loadU32(field);
        // A size pointing past the end stops the walk, so a corrupt size cannot send seek outside
        // the file.
        if (next > size || !stream.seek(next))
            return false;
    }
    return false;
}

uint32_t ReadChunkSize(InputStream& stream) {
    uint8_t field[4];
    // A short read returns 0, the same as a real empty chunk; ProbeSampleFile checks hasError
    // right after to tell them apart.
    if (!readExact(stream, field, 4))
        return 0;
    return bytes::loadU32(field);
}

// ---------------------------------------------------------------------------------------------

SampleFileInfo ProbeSampleFile(const std::string& path, std::unique_ptr<FileInputStream>* opened) {
    SampleFileInfo info;
    int error = 0;
    auto stream = FileInputStream::open(path, error);
    if (!stream) {
        // These errors mean no file stands at the path; every other open failure makes the file
        // Unreadable.
        const bool absent = error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
        info.status = absent ? SampleFileStatus::Missing : SampleFileStatus::Unreadable;
        return info;
    }
    // A read error seen anywhere during the checks turns any rejection into Unreadable, so an I/O
    // failure is never reported as a bad format.
    const auto fail = [&](SampleFileStatus status) {
        info.status = stream->hasError() ? SampleFileStatus::Unreadable : status;
        return info;
    };
    const int channels = ProbeWavFormat(*stream);
    if (channels == 0)
        return fail(SampleFileStatus::NoWav);
    if (!FindDataChunk(*stream))
        return fail(SampleFileStatus::InvalidFormat);
    // A "data" id in the last bytes of the file, without room for its size field.
    if (stream->position() + 4 > stream->size())
        return fail(SampleFileStatus::InvalidFormat);
    const uint32_t dataSize = ReadChunkSize(*stream);
    if (stream->hasError())
        return fail(SampleFileStatus::Unreadable);
    const uint64_t dataOffset = stream->position();
    if (dataSize == 0)
        return fail(SampleFileStatus::NullSize);
    // Audio that the file does not hold would be copied short or from past its end.
    if (dataOffset + dataSize > stream->size())
        return fail(SampleFileStatus::InvalidFormat);
    info.status = SampleFileStatus::Ok;
    info.channels = channels;
    info.dataOffset = dataOffset;
    info.dataSizeBytes = dataSize;
    // The stream is handed over only on Ok; on every other path it is closed when `stream` goes
    // out of scope.
    if (opened != nullptr)
        *opened = std::move(stream);
    return info;
}

void MakeCanonicalWavHeader(uint8_t (&header)[kCanonicalHeaderBytes], int channels,
                            uint32_t dataSizeBytes) {
    constexpr size_t kFmtAt = 12;
    constexpr size_t kDataIdAt = kFmtAt + kFmtChunkBytes;
    std::memcpy(header, "RIFF", 4);
    // 44 - 8 = 36 plus the audio: 1000 data bytes give a RIFF size of 1036 in a 1044-byte file,
    // which is exactly what ProbeWavFormat accepts.
    bytes::storeU32(header + 4, static_cast<uint32_t>(kCanonicalHeaderBytes - 8) + dataSizeBytes);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + kFmtAt, channels == 2 ? kStereoFmt : kMonoFmt, kFmtChunkBytes);
    std::memcpy(header + kDataIdAt, "data", 4);
    bytes::storeU32(header + kDataIdAt + 4, dataSizeBytes);
}

}  // namespace kb::bank
