// Free space of the file system that holds a folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kb::bank {

// Bytes an unprivileged writer may still use on the file system holding `folder` (an empty
// folder means the current one), or nothing when that cannot be learned.
std::optional<uint64_t> FreeSpaceBytes(const std::string& folder);

}  // namespace kb::bank
