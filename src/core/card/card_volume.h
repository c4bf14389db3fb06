// The card drives: mounted removable volumes from the mount table and the block devices'
// removable flags, their label, file system and space, and whether a card's root is empty.
//
// Detection reads /proc/self/mountinfo and /sys rather than asking UDisks2 over D-Bus: it needs
// no running daemon or bus (the command line, containers and minimal desktops have none), no
// D-Bus library in a core that links nothing but the standard library, and it sees FUSE and
// loop mounts as well. What UDisks2 would add, the file system version of a device that an
// ordinary user may not read, comes from the same place UDisks2 gets it: the udev database.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kb::card {

// One line of the mount table.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string fsType;
    std::string source;  // device, image (FUSE fsname) or a word such as "tmpfs"
};

// Parses /proc/self/mountinfo text; octal escapes (\040 for a blank) are decoded.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// What the assistant shows and checks for one drive.
struct CardVolume {
    std::string mountPoint;
    std::string source;
    bool ready = false;       // the mount point is a mounted volume
    std::string label;        // volume name, "" when it has none
    std::string fileSystem;   // "FAT32", "FAT16", "FAT12", "exFAT", "NTFS", else the mount's type
    bool spaceKnown = false;  // false: total and free are 0
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
};

// The volume mounted exactly at `mountPoint` (after resolving links). File system and label
// come from the boot sector of the backing device or image where it can be read, else from
// the udev database, else the mount's type stands as the file system name. Space comes from
// statvfs; where the file system reports none (some FUSE file systems), from the FAT32 FSInfo
// sector or, when that is unset, by counting the free clusters of the FAT.
CardVolume ReadCardVolume(const std::string& mountPoint);

// Mounted volumes on removable block devices (removable flag, or an SD/MMC or USB device),
// in mount-table order.
std::vector<CardVolume> ListRemovableVolumes();

// Whether the root of the card holds no entry at all, hidden ones included. A volume-label
// entry does not count: where a FUSE driver lists the label as a file, the root directory
// read from the backing image decides. False with `error` set when the root cannot be read.
bool CardRootIsEmpty(const CardVolume& volume, std::string& error);

}  // namespace kb::card
