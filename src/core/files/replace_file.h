// Replacing the contents of an existing file safely: the new bytes go to a temporary file beside
// it, which is flushed to disk and renamed over the old name only when complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kb::bank {

// The names under which one file is replaced. `names` are canonical paths (symbolic links
// resolved) of one file on disk; more than one when the file has several hard links that the
// caller uses. The first name is where the new file is written.
struct ReplaceTarget {
    std::vector<std::string> names;
};

// Writes `pieces` one after the other as the new contents of the file named by `target`. The
// new file keeps the old file's permission bits (and, where allowed, its owner and group); every
// name in `target` ends up naming the same new file. Refuses (like an in-place rewrite would) a
// file the process may not write. On failure nothing at any name has changed, any temporary
// file is removed, and `error` holds a one-line reason. A process killed at any point leaves
// every name with either its old or its new contents (and possibly a stray "NAME.tmp-XXXXXX").
bool ReplaceFileContents(const ReplaceTarget& target,
                         std::span<const std::span<const uint8_t>> pieces, std::string& error);

// The canonical name of `path` (symbolic links and "." / ".." resolved); `path` itself when it
// cannot be resolved.
std::string CanonicalPath(const std::string& path);

}  // namespace kb::bank
