// Changes to the WAV paths of a bank: text replacement over a whole path list, and relinking the
// library to the folder where it lives now.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "editing/edit_history.h"

namespace kb::editing {

enum class PathList { Multisamples, Drums };

// Replaces every occurrence of `oldText` by `newText` (letter case exact) in every path of the
// list that is not empty; with either text empty nothing changes. Returns the paths changed.
size_t ReplaceInPaths(Edit& edit, PathList list, std::string_view oldText, std::string_view newText);

// The replace dialog's folder choice as replacement text: the folder followed by one "/".
std::string FolderReplacementText(std::string folder);

// `path` with `oldPrefix` at its start replaced by `newFolder`, one separator between them; for
// a folder of this system (starting with "/") the rest's "\" separators become "/". Paths that do
// not start with the prefix come back unchanged.
std::string RelinkedPath(const std::string& path, std::string_view oldPrefix, std::string_view newFolder);

struct RelinkCounts {
    size_t paths = 0;        // multisample paths that are not empty
    size_t existNow = 0;     // of them, naming a file that exists
    size_t existAfter = 0;   // naming a file that exists once relinked
    size_t changed = 0;      // paths the relink changes
};

// What a relink would do, without doing it. Each distinct path is looked at once.
RelinkCounts CountRelink(const bank::Bank& bank, std::string_view oldPrefix, std::string_view newFolder);

// Relinks every multisample path; returns how many changed.
size_t Relink(Edit& edit, std::string_view oldPrefix, std::string_view newFolder);

}  // namespace kb::editing
