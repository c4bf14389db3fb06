// The result lists of the search assistant: presets, sounds and multisamples whose name holds a
// text, and multisample sample paths that hold it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"

namespace kb::maintenance {

struct SearchScope {
    bool presets = true;
    bool sounds = true;
    bool multisamples = true;
    bool paths = false;
};

struct SearchLists {
    std::vector<std::string> presets;       // "%04u %s": number, name (first 24 characters)
    std::vector<std::string> sounds;        // "%04u %s"
    std::vector<std::string> multisamples;  // "%04u %s"
    std::vector<std::string> paths;         // "MS%04u - F%03u %s": multisample, slot, path
};

// Whether `text` occurs in `in`, letter case ignored (ASCII letters: paths and names are byte
// strings of unknown encoding, so other bytes must match exactly). An empty `text` occurs nowhere.
bool ContainsIgnoringCase(std::string_view in, std::string_view text);

// Every item 0-9999 of the kinds in `scope` whose name (or path in use) holds `text`, in number
// order.
SearchLists BuildSearchLists(const bank::Bank& bank, std::string_view text,
                             const SearchScope& scope);

}  // namespace kb::maintenance
