/*
 * Replaces each match in one left-to-right pass, building the result in a new string that is moved
 * into text only when at least one match was found.
 */
#include "text/replace.h"

namespace kb::text {

bool ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return false;
    size_t at = text.find(from);
    if (at == std::string::npos) return false;
    std::string result;
    result.reserve(text.size() + (to.size() > from.size() ? to.size() - from.size() : 0));
    size_t start = 0;
    while (at != std::string::npos) {
        result.append(text, start, at - start);
        result.append(to);
        // The search resumes after the replaced match and always scans the original text, so
        // overlaps are skipped: "aa" in "aaa" is replaced once.
        start = at + from.size();
        at = text.find(from, start);
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
    return true;
}

}  // namespace kb::text
