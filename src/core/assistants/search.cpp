#include "assistants/search.h"

#include <cstdint>

#include "bank/bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kb::assistants {

namespace {

// How the bytes of a text are characters: record names are Latin-1 fields, paths and the
// search text are UTF-8.
enum class Encoding { Latin1, Utf8 };

constexpr uint8_t kCaseBit = 0x20;
constexpr uint8_t kUtf8Latin1Lead = 0xC3;  // lead byte of U+00C0..U+00FF

bool isLowerAscii(uint8_t c) {
    return c >= 'a' && c <= 'z';
}
// à..þ without ÷: as a Latin-1 byte, or as the second byte of its UTF-8 pair (after 0xC3).
bool isLowerLatin1(uint8_t c) {
    return c >= 0xE0 && c <= 0xFE && c != 0xF7;
}
bool isLowerLatin1Utf8Tail(uint8_t c) {
    return c >= 0xA0 && c <= 0xBE && c != 0xB7;
}

// Byte `at` of `text` upper-cased. Every lower-case letter differs from its capital only in
// kCaseBit, so a folded byte always equals the original with kCaseBit perhaps cleared.
template <Encoding kEncoding>
uint8_t foldedAt(const uint8_t* text, size_t at) {
    const uint8_t c = text[at];
    if (isLowerAscii(c))
        return uint8_t(c - kCaseBit);
    if constexpr (kEncoding == Encoding::Latin1) {
        return isLowerLatin1(c) ? uint8_t(c - kCaseBit) : c;
    } else {
        return at > 0 && text[at - 1] == kUtf8Latin1Lead && isLowerLatin1Utf8Tail(c)
                   ? uint8_t(c - kCaseBit)
                   : c;
    }
}

// One search text, folded once, looked for in many texts of one encoding.
template <Encoding kEncoding>
class Matcher {
public:
    explicit Matcher(std::string_view text) {
        const auto* t = reinterpret_cast<const uint8_t*>(text.data());
        for (size_t i = 0; i < text.size(); ++i) m_text.push_back(foldedAt<kEncoding>(t, i));
    }

    bool in(std::string_view haystack) const {
        const size_t n = haystack.size();
        const size_t m = m_text.size();
        if (m == 0 || n < m)
            return false;
        const auto* h = reinterpret_cast<const uint8_t*>(haystack.data());
        // Candidates are the places where the first and the last byte of the text match with
        // kCaseBit set on both sides, a superset of the folded matches; each is then checked.
        const uint8_t first = m_text.front() | kCaseBit;
        const uint8_t last = m_text.back() | kCaseBit;
#if defined(__SSE2__)
        constexpr size_t kBlock = 16;
        if (n >= m + kBlock - 1) {
            const __m128i caseBit = _mm_set1_epi8(char(kCaseBit));
            const __m128i firsts = _mm_set1_epi8(char(first));
            const __m128i lasts = _mm_set1_epi8(char(last));
            // The last block starts where its 16 candidate places end the text exactly; it may
            // overlap the one before.
            const size_t lastBlock = n - m - (kBlock - 1);
            for (size_t at = 0;; at += kBlock) {
                if (at > lastBlock)
                    at = lastBlock;
                const __m128i a = _mm_or_si128(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at)), caseBit);
                const __m128i b = _mm_or_si128(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at + m - 1)), caseBit);
                auto mask = unsigned(_mm_movemask_epi8(
                    _mm_and_si128(_mm_cmpeq_epi8(a, firsts), _mm_cmpeq_epi8(b, lasts))));
                for (; mask != 0; mask &= mask - 1) {
                    if (matchesAt(h, at + size_t(__builtin_ctz(mask))))
                        return true;
                }
                if (at == lastBlock)
                    return false;
            }
        }
#endif
        for (size_t at = 0; at + m <= n; ++at) {
            if ((h[at] | kCaseBit) == first && (h[at + m - 1] | kCaseBit) == last &&
                matchesAt(h, at))
                return true;
        }
        return false;
    }

private:
    bool matchesAt(const uint8_t* h, size_t at) const {
        for (size_t j = 0; j < m_text.size(); ++j) {
            if (foldedAt<kEncoding>(h, at + j) != m_text[j])
                return false;
        }
        return true;
    }

    std::vector<uint8_t> m_text;
};

// `text` (UTF-8) as Latin-1 bytes; nothing when it holds a character beyond Latin-1. Text that
// is no valid UTF-8 is taken as Latin-1 already.
std::optional<std::string> toLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = uint8_t(text[i]);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size() &&
                   (uint8_t(text[i + 1]) & 0xC0) == 0x80 && c >= 0xC2) {
            const unsigned code = (unsigned(c & 0x1F) << 6) | (uint8_t(text[i + 1]) & 0x3F);
            if (code > 0xFF)
                return std::nullopt;
            out.push_back(char(code));
            ++i;
        } else if (c >= 0xE0 && c <= 0xF4 && i + 1 < text.size() &&
                   (uint8_t(text[i + 1]) & 0xC0) == 0x80) {
            return std::nullopt;  // a character of three or four bytes: beyond Latin-1
        } else {
            return std::string(text);
        }
    }
    return out;
}

// "MS%04u - F%03u ": the part of a path line before the path.
constexpr size_t kPathLineHeadSize = 14;

// How many paths ahead of the one searched the next one's text is fetched.
constexpr size_t kPrefetchDistance = 8;

// Writes `value` as `digits` decimal digits (zero-padded) at the end of `out`.
void appendDigits(std::string& out, size_t value, size_t digits) {
    out.resize(out.size() + digits);
    for (size_t i = 0; i < digits; ++i, value /= 10)
        out[out.size() - 1 - i] = char('0' + value % 10);
}

template <typename NameOf>
void searchNames(const Matcher<Encoding::Latin1>& matcher, size_t count, NameOf nameOf,
                 TextLines& out) {
    std::string head;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name = nameOf(i);
        if (!matcher.in(name))
            continue;
        head.clear();
        appendDigits(head, i, 4);
        head.push_back(' ');
        out.append(head, name);
    }
}

bool parseDigits(std::string_view text, size_t& value) {
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + size_t(c - '0');
    }
    return !text.empty();
}

}  // namespace

std::vector<std::string> TextLines::toStrings() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (size_t i = 0; i < size(); ++i) lines.emplace_back((*this)[i]);
    return lines;
}

bool ContainsIgnoringCase(std::string_view in, std::string_view text) {
    return Matcher<Encoding::Utf8>(text).in(in);
}

SearchResults Search(const bank::Bank& bank, std::string_view text, const SearchScope& scope) {
    SearchResults results;
    if (text.empty())
        return results;

    const std::optional<std::string> latin1 = toLatin1(text);
    if (latin1) {
        const Matcher<Encoding::Latin1> names(*latin1);
        if (scope.presets) {
            searchNames(
                names, bank::kPresetCount,
                [&](size_t p) {
                    using Record = bank::preset;
                    return bytes::fieldText(bank.presetAt(p).bytes + Record::kNameOffset,
                                            Record::kNameSize);
                },
                results.presets);
        }
        if (scope.sounds) {
            searchNames(
                names, bank::kSoundCount,
                [&](size_t s) {
                    using Record = bank::blend;
                    return bytes::fieldText(bank.soundAt(s).bytes + Record::kNameOffset,
                                            Record::kNameSize);
                },
                results.sounds);
        }
        if (scope.multisamples) {
            searchNames(
                names, bank::kMultisampleCount,
                [&](size_t m) {
                    using Record = std::remove_cvref_t<decltype(bank.multisampleAt(m))>;
                    return bytes::fieldText(bank.multisampleAt(m).bytes + Record::kNameOffset,
                                            Record::kNameSize);
                },
                results.multisamples);
        }
    }

    if (scope.paths) {
        // The slots found first, then their lines in a buffer of the exact size: a text in
        // every path gives over 100 MB of lines, which a growing buffer would copy again and
        // again.
        const Matcher<Encoding::Utf8> paths(text);
        const auto all = bank.allMultisamplePaths();
        std::vector<uint32_t> found;
        size_t textSize = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            // Each path's text is a separate heap block: ask for a later one while this one is
            // searched, as the scan otherwise waits on memory.
            if (i + kPrefetchDistance < all.size())
                __builtin_prefetch(all[i + kPrefetchDistance].data());
            const std::string& path = all[i];
            // The empty-slot marker is no path: "- -" must not list every empty slot.
            if (paths.in(path) && !bank::isEmptyPath(path)) {
                found.push_back(uint32_t(i));
                textSize += kPathLineHeadSize + path.size();
            }
        }
        results.paths.reserve(found.size(), textSize);
        std::string head;
        for (const uint32_t i : found) {
            head.assign("MS");
            appendDigits(head, i / bank::kSlotsPerMultisample, 4);
            head.append(" - F");
            appendDigits(head, i % bank::kSlotsPerMultisample, 3);
            head.push_back(' ');
            results.paths.append(head, all[i]);
        }
    }
    return results;
}

unsigned SearchLineItem(std::string_view line) {
    size_t value = 0;
    return line.size() >= 4 && parseDigits(line.substr(0, 4), value) ? unsigned(value)
                                                                     : kNoSearchItem;
}

std::optional<SearchPathSlot> SearchLinePathSlot(std::string_view line) {
    // "MS" 4 digits " - F" 3 digits
    constexpr size_t kHeadSize = 13;
    SearchPathSlot slot;
    if (line.size() < kHeadSize || line.substr(0, 2) != "MS" || line.substr(6, 4) != " - F" ||
        !parseDigits(line.substr(2, 4), slot.multisample) ||
        !parseDigits(line.substr(10, 3), slot.slot) ||
        slot.multisample >= bank::kMultisampleCount || slot.slot >= bank::kSlotsPerMultisample)
        return std::nullopt;
    return slot;
}

}  // namespace kb::assistants
