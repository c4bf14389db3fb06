#include "maintenance/search_lists.h"

#include <algorithm>
#include <functional>

#include "text/printf.h"

namespace kb::maintenance {

namespace {

unsigned char upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

struct UpperHash {
    size_t operator()(char c) const { return upper(c); }
};
struct EqualIgnoringCase {
    bool operator()(char a, char b) const { return upper(a) == upper(b); }
};

// One search text, prepared once for many haystacks.
class Matcher {
public:
    explicit Matcher(std::string_view text) : m_text(text), m_searcher(m_text.begin(), m_text.end()) {}
    bool in(std::string_view haystack) const {
        if (m_text.empty() || haystack.size() < m_text.size())
            return false;
        return std::search(haystack.begin(), haystack.end(), m_searcher) != haystack.end();
    }

private:
    std::string m_text;
    std::boyer_moore_horspool_searcher<std::string::const_iterator, UpperHash, EqualIgnoringCase> m_searcher;
};

}  // namespace

bool ContainsIgnoringCase(std::string_view in, std::string_view text) { return Matcher(text).in(in); }

SearchLists BuildSearchLists(const bank::Bank& bank, std::string_view text, const SearchScope& scope) {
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
    names(scope.presets, bank::kPresetCount, lists.presets, [&](size_t i) { return bank::PresetNameToText(bank, i); });
    names(scope.sounds, bank::kSoundCount, lists.sounds, [&](size_t i) { return bank::SoundNameToText(bank, i); });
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
