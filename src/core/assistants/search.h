// The search assistant: presets, sounds and multisamples whose name holds a text, and multisample
// WAV paths that hold it, as the result lines its window and `kbank search` show.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"

namespace kb::assistants {

// What a search looks at; the defaults are the window's check boxes at start.
struct SearchScope {
    bool presets = true;
    bool sounds = true;
    bool multisamples = true;
    bool paths = false;
};

// Lines of text kept in one buffer: a search over a full bank may list all of its 1,140,000
// paths, and an allocation per line would cost more than the search itself.
class TextLines {
public:
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](size_t i) const {
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text).substr(begin, m_ends[i] - begin);
    }
    // Adds the line `head` + `tail`.
    void append(std::string_view head, std::string_view tail) {
        m_text.append(head);
        m_text.append(tail);
        m_ends.push_back(m_text.size());
    }
    void reserve(size_t lines, size_t textSize) {
        m_ends.reserve(lines);
        m_text.reserve(textSize);
    }
    std::vector<std::string> toStrings() const;

private:
    std::string m_text;
    std::vector<size_t> m_ends;  // end of line i in m_text
};

// The result lists of one search, each in item number order.
struct SearchResults {
    TextLines presets;       // "%04u %s": preset number, name (all 32 characters)
    TextLines sounds;        // "%04u %s"
    TextLines multisamples;  // "%04u %s"
    TextLines paths;         // "MS%04u - F%03u %s": multisample, slot 0-113, the full path
};

// Whether `text` occurs in `in`, both UTF-8, letter case ignored: ASCII letters and the
// accented letters of Latin-1 (à-þ) match their capitals; every other character matches only
// itself. An empty `text` occurs nowhere.
bool ContainsIgnoringCase(std::string_view in, std::string_view text);

// Every item 0-9999 of the kinds in `scope` whose name holds `text` (UTF-8; record names are
// Latin-1 bytes, so a text with characters beyond Latin-1 is in no name), and every multisample
// slot whose path holds it; empty slots ("- - -") hold no path. An empty text finds nothing.
SearchResults Search(const bank::Bank& bank, std::string_view text, const SearchScope& scope);

// The item number a result line starts with (its first four characters as a decimal number),
// or kNoSearchItem when they are not one.
inline constexpr unsigned kNoSearchItem = 10000;
unsigned SearchLineItem(std::string_view line);

// The multisample and slot a path result line names ("MS%04u - F%03u ..."), if it is one.
struct SearchPathSlot {
    size_t multisample = 0;
    size_t slot = 0;
};
std::optional<SearchPathSlot> SearchLinePathSlot(std::string_view line);

}  // namespace kb::assistants
