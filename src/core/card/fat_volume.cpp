/*
 * Reads FAT12, FAT16 and FAT32 volumes from a device or image file without writing to them. It
 * also recognises exFAT and NTFS boot sectors by name only. ParseBootSector classifies the first
 * sector by its count of data clusters, and FatVolumeReader::open stores that result in m_boot,
 * which every later reader call depends on. Directory and file reads follow cluster chains through
 * the first FAT using 32-bit entries, so only FAT32 gets them; the FAT12/16 root directory is read
 * from its fixed area instead. Read and chain failures return nullopt or false and leave a reason
 * in m_error.
 */
#include "card/fat_volume.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bank/bytes.h"

namespace kb::card {

namespace {

using bytes::loadU16;
using bytes::loadU32;

// Boot sector offsets shared by every FAT.
constexpr size_t kOemNameOffset = 3;
constexpr size_t kOemNameSize = 8;
constexpr size_t kBytesPerSectorOffset = 11;
constexpr size_t kSectorsPerClusterOffset = 13;
constexpr size_t kReservedSectorsOffset = 14;
constexpr size_t kFatCountOffset = 16;
constexpr size_t kRootEntryCountOffset = 17;
constexpr size_t kTotalSectors16Offset = 19;
constexpr size_t kSectorsPerFat16Offset = 22;
// Only consulted when the 16-bit total at offset 19 is zero.
constexpr size_t kTotalSectors32Offset = 32;
// FAT32 extended boot record.
constexpr size_t kSectorsPerFat32Offset = 36;
constexpr size_t kRootClusterOffset = 44;
constexpr size_t kFsInfoSectorOffset = 48;
constexpr size_t kFat32LabelOffset = 71;
// FAT12/16 extended boot record.
constexpr size_t kFat16LabelOffset = 43;
constexpr size_t kLabelSize = 11;
constexpr size_t kSignatureOffset = 510;

// FSInfo sector.
constexpr uint32_t kFsInfoLeadSignature = 0x41615252;
constexpr uint32_t kFsInfoStructSignature = 0x61417272;
constexpr size_t kFsInfoStructSignatureOffset = 484;
constexpr size_t kFsInfoFreeCountOffset = 488;
constexpr uint32_t kFsInfoUnknown = 0xFFFFFFFF;

// Directory entries.
constexpr size_t kDirEntrySize = 32;
constexpr size_t kAttrOffset = 11;
constexpr size_t kCaseOffset = 12;
constexpr size_t kClusterHighOffset = 20;
constexpr size_t kClusterLowOffset = 26;
constexpr size_t kFileSizeOffset = 28;
constexpr uint8_t kAttrLongName = 0x0F;
constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kLastLongPart = 0x40;

// The top four bits of a FAT32 entry are reserved, so entries are compared as 28-bit values.
constexpr uint32_t kFat32Mask = 0x0FFFFFFF;
// Any masked entry at or above this value ends a chain.
constexpr uint32_t kFat32EndOfChain = 0x0FFFFFF8;

// Counts of data clusters at which the next FAT type begins.
constexpr uint64_t kFat16MinClusters = 4085;
// Worked cases: 4084 data clusters is FAT12, 4085 is FAT16, 65524 is FAT16 and 65525 is FAT32.
constexpr uint64_t kFat32MinClusters = 65525;

// Zero is excluded, so a sectors-per-cluster byte of 0 fails validation; v & (v - 1) clears the
// lowest set bit, e.g. 8 & 7 = 0 but 12 & 11 = 8.
bool isPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Takes a fixed 11-byte field, strips trailing spaces and NULs, and maps the placeholder "NO NAME"
// to "". It also serves volume-label directory entries, whose name bytes 0–10 form one field.
std::string trimmedLabel(const uint8_t* field) {
    std::string text(reinterpret_cast<const char*>(field), kLabelSize);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text == "NO NAME" ? std::string() : text;
}

// Callers pass one char16_t unit at a time, so values stay below 0x10000 and need at most three
// bytes, e.g. 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Builds "BASE.EXT" from the 8-byte base and 3-byte extension with trailing spaces dropped; case
// bits 0x08 and 0x10 lower-case the base and extension, so "README  TXT" with 0x10 gives
// "README.txt", and an all-blank extension gives no dot.
std::string shortName(const uint8_t* e) {
    const uint8_t caseBits = e[kCaseOffset];
    auto part = [](const uint8_t* p, size_t n, bool lower) {
        std::string s(reinterpret_cast<const char*>(p), n);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        if (lower)
            for (char& c : s)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    std::string base = part(e, 8, (caseBits & 0x08) != 0);
    // A stored leading 0x05 stands for a real 0xE5, which would otherwise mark the entry as
    // deleted.
    if (!base.empty() && static_cast<uint8_t>(base[0]) == 0x05)
        base[0] = static_cast<char>(0xE5);
    const std::string ext = part(e + 8, 3, (caseBits & 0x10) != 0);
    return ext.empty() ? base : base + "." + ext;
}

// Rotates the sum right by one bit and adds each of the 11 short-name bytes; long-name parts carry
// this value at byte 13 to tie them to their short entry.
uint8_t shortNameChecksum(const uint8_t* e) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + e[i]);
    return sum;
}

}  // namespace

const char* FileSystemName(FatKind kind) {
    switch (kind) {
        case FatKind::Fat12:
            return "FAT12";
        case FatKind::Fat16:
            return "FAT16";
        case FatKind::Fat32:
            return "FAT32";
        case FatKind::ExFat:
            return "exFAT";
        case FatKind::Ntfs:
            return "NTFS";
        case FatKind::Unknown:
            break;
    }
    return "";
}

// exFAT and NTFS are detected by OEM name before the 0x55 0xAA signature check and return with
// only kind set. Any field failing validation returns a fresh default BootSector, so no partly
// filled fields reach the caller.
BootSector ParseBootSector(const uint8_t* s, size_t size) {
    BootSector b;
    if (size < kBootSectorSize)
        return b;
    const std::string oem(reinterpret_cast<const char*>(s + kOemNameOffset), kOemNameSize);
    if (oem == "EXFAT   ") {
        b.kind = FatKind::ExFat;
        return b;
    }
    if (oem == "NTFS    ") {
        b.kind = FatKind::Ntfs;
        return b;
    }
    if (s[kSignatureOffset] != 0x55 || s[kSignatureOffset + 1] != 0xAA)
        return b;

    b.bytesPerSector = loadU16(s + kBytesPerSectorOffset);
    b.sectorsPerCluster = s[kSectorsPerClusterOffset];
    b.reservedSectors = loadU16(s + kReservedSectorsOffset);
    b.fatCount = s[kFatCountOffset];
    b.rootEntryCount = loadU16(s + kRootEntryCountOffset);
    const uint32_t total16 = loadU16(s + kTotalSectors16Offset);
    b.totalSectors = total16 != 0 ? total16 : loadU32(s + kTotalSectors32Offset);
    const uint32_t fat16Size = loadU16(s + kSectorsPerFat16Offset);
    // fat16Size is kept separately because a FAT32 volume must have it zero.
    b.sectorsPerFat = fat16Size != 0 ? fat16Size : loadU32(s + kSectorsPerFat32Offset);

    if (b.bytesPerSector < 512 || b.bytesPerSector > 4096 || !isPowerOfTwo(b.bytesPerSector) ||
        !isPowerOfTwo(b.sectorsPerCluster) || b.reservedSectors == 0 || b.fatCount == 0 ||
        b.sectorsPerFat == 0 || b.totalSectors == 0) {
        return BootSector{};
    }
    // Fixed root area rounded up to whole sectors, e.g. 512 entries × 32 bytes / 512 = 32 sectors;
    // FAT32 has 0 entries and so 0 sectors.
    const uint64_t rootDirSectors =
        (uint64_t{b.rootEntryCount} * kDirEntrySize + b.bytesPerSector - 1) / b.bytesPerSector;
    const uint64_t metaSectors =
        b.reservedSectors + uint64_t{b.fatCount} * b.sectorsPerFat + rootDirSectors;
    if (metaSectors >= b.totalSectors)
        return BootSector{};
    // Example: 2,000,000 sectors, 32 reserved, 2 FATs of 1950 and no root area give 3932 meta
    // sectors; (2,000,000 − 3932) / 8 = 249,508 clusters, which is FAT32.
    b.clusterCount = (b.totalSectors - metaSectors) / b.sectorsPerCluster;

    if (b.clusterCount < kFat16MinClusters) {
        b.kind = FatKind::Fat12;
    } else if (b.clusterCount < kFat32MinClusters) {
        b.kind = FatKind::Fat16;
    } else {
        // A FAT32 volume has no fixed root area and keeps its FAT size in the 32-bit field.
        if (b.rootEntryCount != 0 || fat16Size != 0)
            return BootSector{};
        b.kind = FatKind::Fat32;
        b.rootCluster = loadU32(s + kRootClusterOffset);
        b.fsInfoSector = loadU16(s + kFsInfoSectorOffset);
        b.label = trimmedLabel(s + kFat32LabelOffset);
        return b;
    }
    b.label = trimmedLabel(s + kFat16LabelOffset);
    return b;
}

// Long-name parts precede their short entry in reverse order: the part flagged 0x40 carries the
// highest sequence number, and each following part must be one lower, down to 1. expectedPart and
// longChecksum carry that state across iterations, and any deleted entry, gap or checksum change
// discards the pending name.
std::vector<FatDirEntry> ParseDirectoryEntries(const uint8_t* data, size_t size) {
    std::vector<FatDirEntry> entries;
    std::u16string longName;  // assembled from the long-name parts seen so far
    int expectedPart = 0;     // the sequence number the next long-name part must have
    uint8_t longChecksum = 0;
    for (size_t off = 0; off + kDirEntrySize <= size; off += kDirEntrySize) {
        const uint8_t* e = data + off;
        // A first byte of 0x00 marks the end of the directory; nothing after it is read.
        if (e[0] == 0x00)
            break;
        if (e[0] == kDeleted) {
            longName.clear();
            expectedPart = 0;
            continue;
        }
        const uint8_t attr = e[kAttrOffset];
        // The top two attribute bits are ignored when testing for the long-name pattern 0x0F.
        if ((attr & 0x3F) == kAttrLongName) {
            const int sequence = e[0] & 0x1F;
            if ((e[0] & kLastLongPart) != 0) {
                // The highest part sizes the buffer: a 20-character name comes as parts 0x42 and
                // 0x01, giving 26 slots. Part 2 fills slots 13–25 and part 1 fills slots 0–12.
                longName.assign(size_t{13} * sequence, u'\0');
                longChecksum = e[13];
            } else if (sequence != expectedPart || e[13] != longChecksum) {
                longName.clear();
                expectedPart = 0;
                continue;
            }
            if (sequence == 0 || longName.empty()) {
                longName.clear();
                expectedPart = 0;
                continue;
            }
            // Offsets of the 13 UTF-16 characters in a long-name part: five at bytes 1–10, six at
            // 14–25 and two at 28–31. The gaps hold the attribute, type, checksum and zero cluster
            // field.
            static constexpr size_t kCharOffsets[13] = {1,  3,  5,  7,  9,  14, 16,
                                                        18, 20, 22, 24, 28, 30};
            for (size_t i = 0; i < 13; ++i)
                longName[size_t{13} * (sequence - 1) + i] =
                    static_cast<char16_t>(loadU16(e + kCharOffsets[i]));
            expectedPart = sequence - 1;
            continue;
        }
        FatDirEntry entry;
        entry.attributes = attr;
        // The high cluster word is only non-zero on FAT32.
        entry.firstCluster =
            (uint32_t{loadU16(e + kClusterHighOffset)} << 16) | loadU16(e + kClusterLowOffset);
        entry.sizeBytes = loadU32(e + kFileSizeOffset);
        // The long name is used only when every part down to 1 arrived and the checksum matches
        // this short entry; the name ends at the first NUL or 0xFFFF padding unit.
        if (!longName.empty() && expectedPart == 0 && longChecksum == shortNameChecksum(e)) {
            for (char16_t c : longName) {
                if (c == u'\0' || c == 0xFFFF)
                    break;
                appendUtf8(entry.name, c);
            }
        } else if ((attr & 0x08) != 0) {
            entry.name = trimmedLabel(e);
        } else {
            entry.name = shortName(e);
        }
        // Pending long-name state is reset after every short entry, including the skipped "." and
        // "..".
        longName.clear();
        expectedPart = 0;
        if (entry.name == "." || entry.name == "..")
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

FatVolumeReader::~FatVolumeReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The previous descriptor is closed and m_boot reset first, so a failed open leaves kind Unknown.
// A sector of an unrecognised kind still returns true.
bool FatVolumeReader::open(const std::string& path) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_boot = BootSector{};
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    uint8_t sector[kBootSectorSize];
    if (!readAt(0, sector, sizeof sector))
        return false;
    m_boot = ParseBootSector(sector, sizeof sector);
    return true;
}

// Loops because pread may return fewer bytes than asked; EINTR is retried, and a zero return means
// the volume ended before size bytes were read.
bool FatVolumeReader::readAt(uint64_t offset, void* data, size_t size) {
    auto* out = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? std::strerror(errno) : "unexpected end of the volume";
            return false;
        }
        out += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// The FSInfo sector must lie inside the reserved area and cannot be sector 0, the boot sector
// itself. Both signatures must match before the stored free count is trusted as a figure.
std::optional<uint64_t> FatVolumeReader::fsInfoFreeClusters() {
    if (m_boot.kind != FatKind::Fat32 || m_boot.fsInfoSector == 0 ||
        m_boot.fsInfoSector >= m_boot.reservedSectors)
        return std::nullopt;
    uint8_t sector[kBootSectorSize];
    if (!readAt(uint64_t{m_boot.fsInfoSector} * m_boot.bytesPerSector, sector, sizeof sector))
        return std::nullopt;
    if (loadU32(sector) != kFsInfoLeadSignature ||
        loadU32(sector + kFsInfoStructSignatureOffset) != kFsInfoStructSignature)
        return std::nullopt;
    const uint32_t free = loadU32(sector + kFsInfoFreeCountOffset);
    if (free == kFsInfoUnknown || free > m_boot.clusterCount)
        return std::nullopt;
    return free;
}

// Loads the entire first FAT, sectorsPerFat × bytesPerSector bytes, and counts zero entries for
// clusters 2 to clusterCount + 1. A FAT too short for that cluster count yields nullopt rather
// than a partial count.
std::optional<uint64_t> FatVolumeReader::countFreeClusters() {
    const FatKind kind = m_boot.kind;
    if (kind != FatKind::Fat12 && kind != FatKind::Fat16 && kind != FatKind::Fat32)
        return std::nullopt;
    std::vector<uint8_t> fat(size_t{m_boot.sectorsPerFat} * m_boot.bytesPerSector);
    if (!readAt(uint64_t{m_boot.reservedSectors} * m_boot.bytesPerSector, fat.data(), fat.size()))
        return std::nullopt;
    uint64_t free = 0;
    for (uint64_t c = 2; c < m_boot.clusterCount + 2; ++c) {
        uint32_t value = 0;
        if (kind == FatKind::Fat32) {
            if (c * 4 + 4 > fat.size())
                return std::nullopt;
            value = loadU32(fat.data() + c * 4) & kFat32Mask;
        } else if (kind == FatKind::Fat16) {
            if (c * 2 + 2 > fat.size())
                return std::nullopt;
            value = loadU16(fat.data() + c * 2);
        } else {
            // FAT12 entries are 12 bits packed in 1.5 bytes: cluster 2 sits at byte 3 and takes
            // the low 12 bits of the 16-bit value there; cluster 3 sits at byte 4 and takes the
            // high 12 bits.
            const uint64_t at = c + c / 2;
            if (at + 2 > fat.size())
                return std::nullopt;
            const uint16_t pair = loadU16(fat.data() + at);
            value = (c & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
        }
        if (value == 0)
            ++free;
    }
    return free;
}

// Clusters start at 2 right after the reserved sectors and FATs, with no fixed root area added (0
// on FAT32). Example: 32 reserved, 2 FATs of 1950 and 8 × 512-byte sectors put cluster 5 at (3932
// + 24) × 512 = 2,025,472.
uint64_t FatVolumeReader::clusterOffset(uint32_t cluster) const {
    const uint64_t firstDataSector =
        m_boot.reservedSectors + uint64_t{m_boot.fatCount} * m_boot.sectorsPerFat;
    return (firstDataSector + uint64_t{cluster - 2} * m_boot.sectorsPerCluster) *
           m_boot.bytesPerSector;
}

// One 4-byte read from the first FAT per entry, masked to 28 bits; this is the FAT32 entry layout.
std::optional<uint32_t> FatVolumeReader::fatEntry(uint32_t cluster) {
    uint8_t raw[4];
    const uint64_t offset =
        uint64_t{m_boot.reservedSectors} * m_boot.bytesPerSector + uint64_t{cluster} * 4;
    if (!readAt(offset, raw, sizeof raw))
        return std::nullopt;
    return loadU32(raw) & kFat32Mask;
}

std::optional<std::vector<uint32_t>> FatVolumeReader::clusterChain(uint32_t first) {
    std::vector<uint32_t> chain;
    uint32_t cluster = first;
    // Walks the chain until an end-of-chain value appears. A first cluster or next entry below 2,
    // including a free 0, fails the range check.
    while (cluster < kFat32EndOfChain) {
        // A chain longer than the volume loops; a cluster outside the data area is broken.
        if (cluster < 2 || cluster >= m_boot.clusterCount + 2 ||
            chain.size() > m_boot.clusterCount) {
            m_error = "broken cluster chain";
            return std::nullopt;
        }
        chain.push_back(cluster);
        const std::optional<uint32_t> next = fatEntry(cluster);
        if (!next)
            return std::nullopt;
        cluster = *next;
    }
    return chain;
}

// Only FAT32 is read, since fatEntry assumes 4-byte entries. Each cluster is read separately
// because a chain need not be contiguous, and the result is a whole number of clusters long.
std::optional<std::vector<uint8_t>> FatVolumeReader::readChain(uint32_t first) {
    if (m_boot.kind != FatKind::Fat32)
        return std::nullopt;
    const std::optional<std::vector<uint32_t>> chain = clusterChain(first);
    if (!chain)
        return std::nullopt;
    const uint64_t clusterBytes = m_boot.clusterBytes();
    std::vector<uint8_t> data(chain->size() * clusterBytes);
    for (size_t i = 0; i < chain->size(); ++i)
        if (!readAt(clusterOffset((*chain)[i]), data.data() + i * clusterBytes, clusterBytes))
            return std::nullopt;
    return data;
}

std::optional<std::vector<FatDirEntry>> FatVolumeReader::rootDirectory() {
    if (m_boot.kind == FatKind::Fat32)
        return directory(m_boot.rootCluster);
    if (m_boot.kind != FatKind::Fat12 && m_boot.kind != FatKind::Fat16)
        return std::nullopt;
    // The FAT12/16 root area directly follows the FATs and holds exactly rootEntryCount 32-byte
    // entries.
    std::vector<uint8_t> area(size_t{m_boot.rootEntryCount} * kDirEntrySize);
    const uint64_t offset =
        (m_boot.reservedSectors + uint64_t{m_boot.fatCount} * m_boot.sectorsPerFat) *
        m_boot.bytesPerSector;
    if (!readAt(offset, area.data(), area.size()))
        return std::nullopt;
    return ParseDirectoryEntries(area.data(), area.size());
}

std::optional<std::vector<FatDirEntry>> FatVolumeReader::directory(uint32_t firstCluster) {
    const std::optional<std::vector<uint8_t>> data = readChain(firstCluster);
    if (!data)
        return std::nullopt;
    return ParseDirectoryEntries(data->data(), data->size());
}

std::optional<std::vector<uint8_t>> FatVolumeReader::fileContents(const FatDirEntry& entry) {
    // Size zero returns early; the cluster field of such an entry would otherwise fail the chain's
    // range check.
    if (entry.sizeBytes == 0)
        return std::vector<uint8_t>{};
    std::optional<std::vector<uint8_t>> data = readChain(entry.firstCluster);
    if (!data || data->size() < entry.sizeBytes)
        return std::nullopt;
    // Cuts the cluster-rounded data down to the recorded file size; a chain shorter than that size
    // fails instead.
    data->resize(entry.sizeBytes);
    return data;
}

// A volume-label entry in the root directory wins; when the root cannot be read or has no such
// entry, the boot sector label is returned.
std::string FatVolumeReader::label() {
    if (const auto root = rootDirectory()) {
        for (const FatDirEntry& e : *root)
            if (e.isVolumeLabel())
                return e.name;
    }
    return m_boot.label;
}

}  // namespace kb::card
