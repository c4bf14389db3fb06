// FAT volumes read straight from their device or image: which FAT (or exFAT/NTFS) a boot sector
// describes, the FAT32 free-cluster figures and the directory entries in their on-disk order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kb::card {

enum class FatKind { Unknown, Fat12, Fat16, Fat32, ExFat, Ntfs };

// "FAT12", "FAT16", "FAT32", "exFAT", "NTFS", or "" for Unknown: the names the card check
// compares with.
const char* FileSystemName(FatKind kind);

inline constexpr size_t kBootSectorSize = 512;

// The fields of a boot sector that the card check and the directory reader use. For exFAT and
// NTFS only `kind` is filled.
struct BootSector {
    FatKind kind = FatKind::Unknown;
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fatCount = 0;
    uint32_t sectorsPerFat = 0;
    uint32_t rootEntryCount = 0;  // FAT12/16 fixed root directory; 0 on FAT32
    uint64_t totalSectors = 0;
    uint64_t clusterCount = 0;  // data clusters, numbered 2 .. clusterCount + 1
    uint32_t rootCluster = 0;   // FAT32 only
    uint32_t fsInfoSector = 0;  // FAT32 only; 0 when absent
    std::string label;          // boot sector label, blanks trimmed; "" for "NO NAME"

    uint64_t clusterBytes() const { return uint64_t{bytesPerSector} * sectorsPerCluster; }
};

// Classifies the first sector of a volume. FAT12/16/32 are told apart by their count of data
// clusters, the only rule that decides it (the type text in the sector is informative only).
// Unknown for anything that is not a consistent FAT, exFAT or NTFS boot sector.
BootSector ParseBootSector(const uint8_t* sector, size_t size);

// One directory entry, long name assembled when present.
struct FatDirEntry {
    std::string name;  // long name (UTF-8) or the 8.3 name "NAME.EXT"
    uint8_t attributes = 0;
    uint32_t firstCluster = 0;
    uint32_t sizeBytes = 0;

    bool isDirectory() const { return (attributes & 0x10) != 0; }
    bool isVolumeLabel() const { return (attributes & 0x08) != 0; }
};

// Reads a FAT volume from a device or image file with positioned reads; never writes.
class FatVolumeReader {
public:
    FatVolumeReader() = default;
    ~FatVolumeReader();
    FatVolumeReader(const FatVolumeReader&) = delete;
    FatVolumeReader& operator=(const FatVolumeReader&) = delete;

    // Opens `path` read-only and parses its boot sector. False with a reason in error() when
    // the file cannot be read; a readable sector of another kind opens with kind Unknown.
    bool open(const std::string& path);
    const BootSector& boot() const { return m_boot; }
    const std::string& error() const { return m_error; }

    // FAT32 only. The free-cluster count of the FSInfo sector; nullopt when it is missing,
    // unset (0xFFFFFFFF) or larger than the volume.
    std::optional<uint64_t> fsInfoFreeClusters();
    // FAT12/16/32: the free clusters counted in the first FAT; nullopt on a read error.
    std::optional<uint64_t> countFreeClusters();

    // Entries of the root directory (FAT32: from the root cluster; FAT12/16: the fixed root
    // area), deleted entries left out, in on-disk order. nullopt on a read error or a broken
    // cluster chain.
    std::optional<std::vector<FatDirEntry>> rootDirectory();
    // Entries of the directory starting at `firstCluster` (FAT32), "." and ".." left out.
    std::optional<std::vector<FatDirEntry>> directory(uint32_t firstCluster);
    // The bytes of a file entry, read along its cluster chain.
    std::optional<std::vector<uint8_t>> fileContents(const FatDirEntry& entry);
    // The label stored in the root directory's volume-label entry ("" when none), else the
    // boot sector's.
    std::string label();

private:
    bool readAt(uint64_t offset, void* data, size_t size);
    std::optional<uint32_t> fatEntry(uint32_t cluster);
    std::optional<std::vector<uint32_t>> clusterChain(uint32_t first);
    std::optional<std::vector<uint8_t>> readChain(uint32_t first);
    uint64_t clusterOffset(uint32_t cluster) const;

    int m_fd = -1;
    BootSector m_boot;
    std::string m_error;
};

// Parses a run of 32-byte directory entries (stops at the end marker), assembling long names
// whose checksum matches their short entry. Deleted entries and "."/".." are left out.
std::vector<FatDirEntry> ParseDirectoryEntries(const uint8_t* data, size_t size);

}  // namespace kb::card
