/*
 * Builds the search assistant's result lists by scanning preset, sound and multisample names and
 * multisample slot paths for a text. The check uses a Horspool matcher that folds letters to upper
 * case. BuildSearchLists prepares one Matcher and reuses it for every name and path, while
 * ContainsIgnoringCase builds a fresh one for each call. Each hit is prefixed with its zero-padded
 * numbers, in index order.
 */
#include "maintenance/search_lists.h"

#include <array>

#include "text/printf.h"

namespace kb::maintenance {

namespace {

// Folds only ASCII a-z; every other byte is returned unchanged.
unsigned char upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// One search text, prepared once for many haystacks: Horspool's search over letters folded to
// upper case.
class Matcher {
public:
    explicit Matcher(std::string_view text) {
        m_text.reserve(text.size());
        for (const char c : text) m_text.push_back(upper(static_cast<unsigned char>(c)));
        m_skip.fill(m_text.size());
        // The last character is left out of the table, so it never gives a zero shift. For "ABCA":
        // A gets 3, B gets 2, C gets 1, and any other byte keeps the full length 4.
        for (size_t i = 0; i + 1 < m_text.size(); ++i) m_skip[m_text[i]] = m_text.size() - 1 - i;
    }
    bool in(std::string_view haystack) const {
        const size_t m = m_text.size();
        // An empty text would give a zero skip and loop forever, so it matches nothing.
        if (m == 0 || haystack.size() < m)
            return false;
        const auto* h = reinterpret_cast<const unsigned char*>(haystack.data());
        // The window is compared right to left, then moves by the skip of the folded byte under
        // its last position.
        for (size_t at = 0; at + m <= haystack.size(); at += m_skip[upper(h[at + m - 1])]) {
            size_t j = m;
            while (j > 0 && upper(h[at + j - 1]) == m_text[j - 1]) --j;
            if (j == 0)
                return true;
        }
        return false;
    }

private:
    std::vector<unsigned char> m_text;
    std::array<size_t, 256> m_skip{};
};

}  // namespace

bool ContainsIgnoringCase(std::string_view in, std::string_view text) {
    return Matcher(text).in(in);
}

SearchLists BuildSearchLists(const bank::Bank& bank, std::string_view text,
                             const SearchScope& scope) {
    SearchLists lists;
    if (text.empty())
        return lists;
    const Matcher matcher(text);
    const auto names = [&](bool wanted, size_t count, std::vector<std::string>& out, auto nameOf) {
        if (!wanted)
            return;
        for (size_t i = 0; i < count; ++i) {
            const std::string name = nameOf(i);
            if (matcher.in(name))
                out.push_back(text::Printf("%04zu ", i) + name);
        }
    };
    names(scope.presets, bank::kPresetCount, lists.presets,
          [&](size_t i) { return bank::PresetNameToText(bank, i); });
    names(scope.sounds, bank::kSoundCount, lists.sounds,
          [&](size_t i) { return bank::SoundNameToText(bank, i); });
    names(scope.multisamples, bank::kMultisampleCount, lists.multisamples,
          [&](size_t i) { return bank::MultisampleNameToText(bank, i); });
    if (scope.paths) {
        for (size_t m = 0; m < bank::kMultisampleCount; ++m) {
            for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
                const std::string& path = bank.multisamplePath(m, k);
                // The empty-slot marker is no path: "- -" must not list every empty slot.
                if (!bank::isEmptyPath(path) && matcher.in(path))
                    lists.paths.push_back(text::Printf("MS%04zu - F%03zu ", m, k) + path);
            }
        }
    }
    return lists;
}

}  // namespace kb::maintenance
