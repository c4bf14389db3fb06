/*
 * Edits the WAV paths of a bank: text replacement over the multisample or drum path list, and
 * relinking multisample paths from an old prefix to a new folder. RelinkedPath computes one path's
 * new form. CountRelink previews that form over the whole bank with file-existence checks, and
 * Relink writes it. Every pass skips empty-path entries.
 */
#include "editing/path_edits.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>

#include "text/replace.h"

namespace kb::editing {

namespace {

// Only regular files count; a folder or a failed stat gives false.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

size_t ReplaceInPaths(Edit& edit, PathList list, std::string_view oldText, std::string_view newText) {
    if (oldText.empty() || newText.empty()) return 0;
    size_t changed = 0;
    // `target` is called only after a match, so the Edit's write accessor is reached only for
    // paths that contain oldText. The count is per path, not per occurrence.
    const auto replaceIn = [&](const std::string& now, auto&& target) {
        if (bank::isEmptyPath(now) || now.find(oldText) == std::string::npos) return;
        text::ReplaceAll(target(), oldText, newText);
        ++changed;
    };
    if (list == PathList::Multisamples) {
        for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
            for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                replaceIn(edit.bank().multisamplePath(m, k), [&]() -> std::string& { return edit.multisamplePath(m, k); });
            }
        }
    } else {
        for (size_t d = 0; d < bank::kDrumSampleCount; ++d) {
            replaceIn(edit.bank().drumPath(d), [&]() -> std::string& { return edit.drumPath(d); });
        }
    }
    return changed;
}

std::string FolderReplacementText(std::string folder) {
    // "/lib" gives "/lib/"; "/lib/" first becomes "/lib//", and the replace turns it back into
    // "/lib/".
    folder += '/';
    text::ReplaceAll(folder, "//", "/");
    return folder;
}

std::string RelinkedPath(const std::string& path, std::string_view oldPrefix, std::string_view newFolder) {
    // The prefix match is case-exact, and an empty prefix relinks nothing.
    if (oldPrefix.empty() || path.compare(0, oldPrefix.size(), oldPrefix) != 0) return path;
    std::string rest = path.substr(oldPrefix.size());
    const bool linuxFolder = !newFolder.empty() && newFolder.front() == '/';
    // Example: with prefix "D:\Lib", folder "/mnt/lib" and path "D:\Lib\piano\a.wav", the rest
    // "\piano\a.wav" becomes "/piano/a.wav".
    if (linuxFolder) std::replace(rest.begin(), rest.end(), '\\', '/');
    std::string out(newFolder);
    const bool folderEnds = !out.empty() && isSeparator(out.back());
    const bool restStarts = !rest.empty() && isSeparator(rest.front());
    // Exactly one separator joins folder and rest: two are cut to one, and a missing one is added,
    // so the example ends as "/mnt/lib/piano/a.wav". An empty rest gets no separator.
    if (folderEnds && restStarts) {
        out.pop_back();
    } else if (!folderEnds && !restStarts && !rest.empty()) {
        out += linuxFolder ? '/' : '\\';
    }
    return out + rest;
}

RelinkCounts CountRelink(const bank::Bank& bank, std::string_view oldPrefix, std::string_view newFolder) {
    RelinkCounts c;
    std::unordered_map<std::string, bool> existence;  // one look at each distinct path
    const auto exists = [&](const std::string& path) {
        // Only the first look at a path calls stat; later looks, including an `after` that equals
        // an earlier path, read the cached result.
        auto [it, fresh] = existence.try_emplace(path, false);
        if (fresh) it->second = fileExists(path);
        return it->second;
    };
    for (const std::string& path : bank.allMultisamplePaths()) {
        if (bank::isEmptyPath(path)) continue;
        ++c.paths;
        // An unchanged path counts in both existNow and existAfter from the same lookup.
        if (exists(path)) ++c.existNow;
        const std::string after = RelinkedPath(path, oldPrefix, newFolder);
        if (after != path) ++c.changed;
        if (exists(after)) ++c.existAfter;
    }
    return c;
}

size_t Relink(Edit& edit, std::string_view oldPrefix, std::string_view newFolder) {
    size_t changed = 0;
    for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
        for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
            const std::string& now = edit.bank().multisamplePath(m, k);
            if (bank::isEmptyPath(now)) continue;
            std::string after = RelinkedPath(now, oldPrefix, newFolder);
            // Unchanged paths, including those outside the prefix, are not written through the
            // Edit.
            if (after == now) continue;
            edit.multisamplePath(m, k) = std::move(after);
            ++changed;
        }
    }
    return changed;
}

}  // namespace kb::editing
