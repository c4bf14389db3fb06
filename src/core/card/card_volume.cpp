/*
 * Describes the removable volumes the program can write to. `ListRemovableVolumes` reads
 * `/proc/self/mountinfo` through `ParseMountInfo`, keeps the mounts whose block device sysfs shows
 * as removable, and builds each one with `ReadCardVolume`. `ReadCardVolume` reads the mount table
 * again and fills one `CardVolume` in three steps: first from the mount entry, then from the FAT
 * boot sector or the udev database, then with space from statvfs or the FAT itself.
 * `CardRootIsEmpty` lists the mounted root and, when it is not empty, checks the on-disk root
 * directory through `FatVolumeReader`.
 */
#include "card/card_volume.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "card/fat_volume.h"

namespace kb::card {

namespace {

namespace fs = std::filesystem;

// An unopenable file yields an empty string, which callers read as "nothing known". For example, a
// missing `removable` file then counts as not removable.
std::string readTextFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first digit is limited to 0..3, so the value fits in one byte. For example, "\040" gives
// 0*64 + 4*8 + 0 = 32, a blank. A backslash without three valid digits after it is copied
// unchanged.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<MountEntry> readMountTable() {
    return ParseMountInfo(readTextFile("/proc/self/mountinfo"));
}

// If resolving fails (no such path, no permission), the input is returned as given, so the
// mount-table comparison still runs on it.
std::string canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::canonical(path, ec);
    return ec ? path : p.string();
}

// The udev properties of a block device ("ID_FS_TYPE" ...), readable by every user.
std::string udevProperty(unsigned major, unsigned minor, std::string_view key) {
    // When no udev record exists for the device, the stream is not open, the loop reads nothing
    // and the result is empty.
    std::ifstream in("/run/udev/data/b" + std::to_string(major) + ":" + std::to_string(minor));
    std::string line;
    const std::string prefix = "E:" + std::string(key) + "=";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return {};
}

// Major 0 has no block device behind it (tmpfs, proc, most FUSE mounts), so there is no sysfs
// entry to check.
bool isRemovableDevice(unsigned major, unsigned minor) {
    if (major == 0)
        return false;
    std::error_code ec;
    const fs::path dev =
        fs::canonical("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor), ec);
    if (ec)
        return false;
    // A partition has no removable flag of its own; its disk, one folder up, has.
    for (const fs::path& dir : {dev, dev.parent_path()}) {
        // The sysfs flag reads "1\n" when set. Testing only for a leading '1' ignores the newline.
        if (readTextFile((dir / "removable").string()).rfind('1', 0) == 0)
            return true;
    }
    const std::string path = dev.string();
    // Card readers often report the flag as 0, so a device that sysfs places under a USB or MMC
    // host also counts.
    return path.find("/usb") != std::string::npos || path.find("/mmc_host/") != std::string::npos;
}

// The file system name comes from the boot sector's kind. The label is taken only for the three
// FAT kinds; for any other recognized kind it stays empty.
void fillFromBootSector(CardVolume& v, FatVolumeReader& reader) {
    v.fileSystem = FileSystemName(reader.boot().kind);
    if (reader.boot().kind == FatKind::Fat12 || reader.boot().kind == FatKind::Fat16 ||
        reader.boot().kind == FatKind::Fat32)
        v.label = reader.label();
}

// For udev types not matched here, `fileSystem` keeps the mount's type set earlier. The label is
// always overwritten, with "" when udev has none.
void fillFromUdev(CardVolume& v, const MountEntry& m) {
    const std::string type = udevProperty(m.major, m.minor, "ID_FS_TYPE");
    const std::string version = udevProperty(m.major, m.minor, "ID_FS_VERSION");
    if (type == "vfat" && (version == "FAT32" || version == "FAT16" || version == "FAT12"))
        v.fileSystem = version;
    else if (type == "exfat")
        v.fileSystem = "exFAT";
    else if (type == "ntfs")
        v.fileSystem = "NTFS";
    v.label = udevProperty(m.major, m.minor, "ID_FS_LABEL");
}

}  // namespace

// Optional fields can be absent, so the "-" separator is searched from field 6 on. Example: "36 35
// 8:17 / /media/a\040b rw shared:1 - vfat /dev/sdb1 rw" has its dash at index 7, giving type
// "vfat", source "/dev/sdb1" and mount point "/media/a b". A line with no dash leaves `dash ==
// f.size()` and is skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string word; fields >> word;) f.push_back(word);
        // id parent major:minor root mount-point options [optional...] - type source super
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") ++dash;
        if (f.size() < 5 || dash + 2 >= f.size())
            continue;
        MountEntry e;
        // A line whose device field is not "major:minor" is skipped, not stored with zeros.
        if (std::sscanf(f[2].c_str(), "%u:%u", &e.major, &e.minor) != 2)
            continue;
        e.mountPoint = unescapeMountField(f[4]);
        e.fsType = unescapeMountField(f[dash + 1]);
        e.source = unescapeMountField(f[dash + 2]);
        entries.push_back(std::move(e));
    }
    return entries;
}

// The table is read afresh on every call, so a volume unmounted since listing comes back with
// `ready` false and everything else empty apart from `mountPoint`.
CardVolume ReadCardVolume(const std::string& mountPoint) {
    CardVolume v;
    v.mountPoint = canonical(mountPoint);
    const MountEntry* mount = nullptr;
    const std::vector<MountEntry> table = readMountTable();
    for (const MountEntry& m : table)
        if (m.mountPoint == v.mountPoint)
            mount = &m;  // the last one mounted on a point hides the earlier ones
    if (mount == nullptr)
        return v;
    // `ready` means only that the point is mounted; label and space may still stay unknown below.
    v.ready = true;
    v.source = mount->source;
    v.fileSystem = mount->fsType;

    FatVolumeReader reader;
    struct stat st {};
    // Only an absolute path naming a block device or a regular image file is opened. Words such as
    // "tmpfs" fail the first test, and a device the user may not read fails `reader.open`; both
    // fall back to udev.
    const bool sourceReadable =
        !v.source.empty() && v.source[0] == '/' && ::stat(v.source.c_str(), &st) == 0 &&
        (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode)) && reader.open(v.source);
    if (sourceReadable && reader.boot().kind != FatKind::Unknown)
        fillFromBootSector(v, reader);
    else
        fillFromUdev(v, *mount);

    struct statvfs sv {};
    // `f_blocks` of 0 is how a file system says it reports no size, so that case falls through to
    // the FAT count.
    if (::statvfs(v.mountPoint.c_str(), &sv) == 0 && sv.f_blocks != 0) {
        v.spaceKnown = true;
        v.totalBytes = uint64_t{sv.f_blocks} * sv.f_frsize;
        v.freeBytes = uint64_t{sv.f_bavail} * sv.f_frsize;
    } else if (sourceReadable && reader.boot().kind == FatKind::Fat32) {
        std::optional<uint64_t> free = reader.fsInfoFreeClusters();
        if (!free)
            free = reader.countFreeClusters();
        if (free) {
            v.spaceKnown = true;
            // Total is `clusterCount * clusterBytes`. Free clusters come from FSInfo first and
            // from a full FAT scan only when FSInfo gives none.
            v.totalBytes = reader.boot().clusterCount * reader.boot().clusterBytes();
            v.freeBytes = *free * reader.boot().clusterBytes();
        }
    }
    return v;
}

std::vector<CardVolume> ListRemovableVolumes() {
    std::vector<CardVolume> volumes;
    for (const MountEntry& m : readMountTable()) {
        if (!isRemovableDevice(m.major, m.minor))
            continue;
        CardVolume v = ReadCardVolume(m.mountPoint);
        if (v.ready)
            volumes.push_back(std::move(v));
    }
    return volumes;
}

// `error` is set only when the directory cannot be opened or read. False with an empty `error`
// means "not empty".
bool CardRootIsEmpty(const CardVolume& volume, std::string& error) {
    DIR* dir = ::opendir(volume.mountPoint.c_str());
    if (dir == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    // `readdir` returns null both at the end and on failure. Clearing errno first lets the value
    // kept after the loop tell the two apart.
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        error = std::strerror(readError);
        return false;
    }
    if (names.empty())
        return true;

    // Some FUSE drivers list the volume label as an empty file: believe the on-disk root when
    // it holds nothing but the label and the listing shows nothing but a name equal to it.
    FatVolumeReader reader;
    // If the source cannot be read as FAT, there is no way to explain the listed names, so the
    // root counts as not empty.
    if (!reader.open(volume.source) || reader.boot().kind == FatKind::Unknown)
        return false;
    const std::optional<std::vector<FatDirEntry>> root = reader.rootDirectory();
    if (!root)
        return false;
    std::string label;
    // Any real file or folder in the on-disk root makes it non-empty. If there are several label
    // entries, the last one's name is kept.
    for (const FatDirEntry& e : *root) {
        if (!e.isVolumeLabel())
            return false;
        label = e.name;
    }
    // Every listed name must equal the label. With no label entry on disk, `label` stays "" and
    // any listed name makes the root non-empty.
    for (const std::string& name : names)
        if (label.empty() || name != label)
            return false;
    return true;
}

}  // namespace kb::card
