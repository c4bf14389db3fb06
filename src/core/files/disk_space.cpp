/*
 * Asks statvfs about the folder and multiplies the blocks free to unprivileged users by the
 * fragment size.
 */
#include "files/disk_space.h"

#include <sys/statvfs.h>

namespace kb::bank {

std::optional<uint64_t> FreeSpaceBytes(const std::string& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0)
        return std::nullopt;
    return uint64_t{fs.f_bavail} * uint64_t{fs.f_frsize};
}

}  // namespace kb::bank
