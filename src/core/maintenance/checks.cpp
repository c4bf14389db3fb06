/*
 * Implements the scans that check_commands.h runs: each walks the bank's multisample paths, sounds
 * or presets in record order, builds the report lines with their headers, and counts findings in a
 * ScanResult. A Progress object opens the progress window when a scan starts and closes it when
 * the scan returns, and it lets window events run between steps. The three duplicate scans first
 * collect the records in use as text views, then group equal texts with GroupEqualTexts, and walk
 * those groups to pair each record with its equals. The path tests read eight bytes per step and
 * test each byte at once. RemoveUnusedMultisamples and CheckReverbDamping write through an
 * editing::Edit, while the other scans only read.
 */
#include "maintenance/checks.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "files/wav.h"
#include "maintenance/equal_groups.h"
#include "text/printf.h"

namespace kb::maintenance {

namespace {

using bank::Bank;
using bank::isEmptyPath;
using bank::kMultisampleCount;
using bank::kSlotsPerMultisample;
using bank::kSoundCount;
using text::Printf;

constexpr std::string_view kDuplicateHeader =
    "Dublicate Found! -------------------------------------------";
constexpr std::string_view kInvalidStringHeader =
    "Invalid String Found! -------------------------------------------";
constexpr std::string_view kDoubledDelimitersHeader =
    "Doubled Path Delimiters Found! -------------------------------------------";
constexpr std::string_view kInvalidNameHeader =
    "Invalid Multisample Name Found! -------------------------------------------";
constexpr char kOscillatorCaption[] = "Checking For SOUNDS with some OScillator Mode...";

// Appends `value` in decimal, zero-padded to `width` digits (as "%0*u" would).
void appendPadded(std::string& out, uint32_t value, int width) {
    // Digits are collected least significant first and written back in reverse; sixteen places
    // hold every uint32_t.
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // Example: value 7 at width 3 gives n = 1, so two zeros and then '7' make "007"; a value
    // longer than the width, such as 12345 at width 3, is written in full with no padding.
    for (int i = n; i < width; ++i) out.push_back('0');
    while (n > 0) out.push_back(digits[--n]);
}

// "Sample %03u from MS%04u: %s"
std::string sampleLine(uint32_t slot, uint32_t m, std::string_view path) {
    std::string line;
    // Reserves room for the fixed words and the padded numbers, so the line is allocated once.
    line.reserve(26 + path.size());
    line += "Sample ";
    appendPadded(line, slot, 3);
    line += " from MS";
    appendPadded(line, m, 4);
    line += ": ";
    line += path;
    return line;
}

// "Sound %04u [ %s ]"
std::string soundLine(const Bank& bank, size_t s) {
    return "Sound " + Printf("%04zu", s) + " [ " + bank::SoundNameToText(bank, s) + " ]";
}

// A sound counts as used when any zone names a multisample other than 0; a sound whose every zone
// holds 0 is skipped by the scans that look only at used sounds.
bool isSoundUsed(const bank::blend& sound) {
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        if (sound.zone(z).multisample() != 0)
            return true;
    }
    return false;
}

bool isSoundUsed(const Bank& bank, size_t s) {
    return isSoundUsed(bank.soundAt(s));
}

// The progress window of a scan: caption and optional second line, closed at the end.
class Progress {
public:
    // Opening in the constructor and closing in the destructor closes the window on every way out
    // of a scan; copies are deleted so that the window is closed only once.
    Progress(ui::Ui& ui, std::string_view caption) : m_ui(ui) {
        m_ui.ProgressOpen('c');
        m_ui.ProgressText(caption);
        m_ui.ProgressPercent(0);
    }
    ~Progress() { m_ui.ProgressClose(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void detail(std::string_view text) { m_ui.ProgressDetail(text); }
    // Position done * 100 / total; lets pending window events run.
    void at(size_t done, size_t total) {
        // A total of 0 shows 100 instead of dividing by zero; done 5000 of total 10000 shows 50.
        m_ui.ProgressPercent(total == 0 ? 100 : static_cast<int>(done * 100 / total));
        m_ui.ProcessEvents();
    }

private:
    ui::Ui& m_ui;
};

// Multisample slot paths in use, multisamples 1-9999, in slot order.
struct UsedSlots {
    // Example: multisample 2, slot 5 is 2 * 114 + 5 = 233; dividing by 114 gives back 2 and the
    // remainder gives 5.
    std::vector<uint32_t> slot;  // global slot index m * 114 + k
    std::vector<std::string_view> path;
    // Lets CheckDuplicatedSamples step its progress once per multisample that has paths, not once
    // for each of the 9999.
    std::vector<uint16_t> multisamples;  // multisamples with at least one, ascending
};

UsedSlots collectUsedSlots(std::span<const std::string> slotPaths) {
    UsedSlots used;
    // The division rounds down, so trailing slots that do not fill a whole multisample are never
    // read; m starts at 1, which leaves multisample 0 out.
    const size_t multisamples = slotPaths.size() / kSlotsPerMultisample;
    for (size_t m = 1; m < multisamples; ++m) {
        bool any = false;
        for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
            const std::string& path = slotPaths[m * kSlotsPerMultisample + k];
            if (isEmptyPath(path))
                continue;
            used.slot.push_back(static_cast<uint32_t>(m * kSlotsPerMultisample + k));
            // Views into slotPaths, so the result is valid only while that list lives.
            used.path.push_back(path);
            any = true;
        }
        if (any)
            used.multisamples.push_back(static_cast<uint16_t>(m));
    }
    return used;
}

// A path scan over multisamples 1-9999: lines "Sample %03u from MS%04u: %s" for each path in use
// that `bad` accepts, headed by `header` before the first.
template <typename Bad>
ScanResult scanPaths(const Bank& bank, ui::Ui& ui, std::string_view caption,
                     std::string_view header, Bad bad) {
    Progress progress(ui, caption);
    ScanResult result;
    for (size_t m = 1; m < kMultisampleCount; ++m) {
        for (size_t k = 0; k < kSlotsPerMultisample; ++k) {
            const std::string& path = bank.multisamplePath(m, k);
            if (isEmptyPath(path) || !bad(path))
                continue;
            // The header goes in once, before the first finding, so a clean scan returns no lines.
            if (result.count == 0)
                result.lines.emplace_back(header);
            result.lines.push_back(
                sampleLine(static_cast<uint32_t>(k), static_cast<uint32_t>(m), path));
            ++result.count;
        }
        // Progress moves once per multisample, after all of its slots.
        progress.at(m + 1, kMultisampleCount);
    }
    return result;
}

bool isPrintableAscii(unsigned char c) {
    // The unsigned wrap folds both bounds into one test: 0x1F becomes 0xFF and 0x7F becomes 0x5F,
    // and both exceed 0x5E, while 0x20 to 0x7E map to 0 through 0x5E.
    return static_cast<unsigned char>(c - 0x20) <= 0x7E - 0x20;
}

bool isDelimiter(char c) {
    return c == '\\' || c == '/';
}

// Multisamples that some zone of some sound refers to.
std::vector<bool> referencedMultisamples(const Bank& bank) {
    // Entry 0 is also set by every empty zone, but the scans that use this start at 1; zone
    // numbers at or past kMultisampleCount are ignored.
    std::vector<bool> used(kMultisampleCount, false);
    for (size_t s = 0; s < kSoundCount; ++s) {
        const bank::blend& sound = bank.soundAt(s);
        for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
            const uint16_t m = sound.zone(z).multisample();
            if (m < kMultisampleCount)
                used[m] = true;
        }
    }
    return used;
}

bool hasPathInUse(const Bank& bank, size_t m) {
    for (const std::string& path : bank.multisamplePaths(m)) {
        if (!isEmptyPath(path))
            return true;
    }
    return false;
}

// Shared by the check and the removal: with a null edit it only reports, and with an edit it also
// clears the records.
ScanResult unusedMultisamples(const Bank& bank, ui::Ui& ui, std::string_view caption,
                              std::string_view countPrefix, editing::Edit* edit) {
    Progress progress(ui, caption);
    const std::vector<bool> used = referencedMultisamples(bank);
    // A freshly initialised record, compared byte for byte with each unused one to tell which of
    // them are cleared already.
    bank::s3_multisample_in_bank_file_V1 cleared;
    cleared.initialise();
    ScanResult result;
    for (size_t m = 1; m < kMultisampleCount; ++m) {
        if (used[m])
            continue;
        // Only unused multisamples that still hold a path are reported, while the edit also clears
        // those that hold no path but some other data.
        const bool withPaths = hasPathInUse(bank, m);
        if (withPaths) {
            result.lines.push_back(Printf("MS%04zu  ", m) + bank::MultisampleNameToText(bank, m));
            ++result.count;
        }
        // A record that is cleared already is left alone, so that the edit records only changes.
        if (edit != nullptr && (withPaths || std::memcmp(bank.multisampleAt(m).bytes, cleared.bytes,
                                                         sizeof cleared.bytes) != 0)) {
            edit->clearMultisample(m);
            ++result.changed;
        }
        progress.at(m + 1, kMultisampleCount);
    }
    // The count line and a blank line go in front only after the walk, because the count is known
    // only at the end.
    if (result.count > 0) {
        result.lines.insert(result.lines.begin(),
                            {std::string(countPrefix) + std::to_string(result.count), ""});
    }
    return result;
}

}  // namespace

ScanResult CheckDuplicatedSamples(const Bank& bank, ui::Ui& ui) {
    return CheckDuplicatedSamples(bank.allMultisamplePaths(), ui);
}

ScanResult CheckDuplicatedSamples(std::span<const std::string> slotPaths, ui::Ui& ui) {
    Progress progress(ui, "Checking For Duplicated Samples...");
    progress.detail(kPreparing);
    // Only slots that hold a path take part, so empty slots never pair up with each other.
    const UsedSlots used = collectUsedSlots(slotPaths);
    progress.detail(kStarting);
    const EqualGroups groups = GroupEqualTexts(used.path);

    // The matches of a slot: the members of its group after it that lie in a later multisample
    // (members come in slot order, so those are exactly the matches of the slot-by-slot
    // comparison, in its order). They are counted first so that the report is allocated once.
    const auto firstMatch = [&](size_t item) -> size_t {
        const std::span<const uint32_t> members = groups.group(groups.groupOf[item]);
        const uint32_t m = used.slot[item] / kSlotsPerMultisample;
        size_t p = groups.positionInGroup[item] + 1;
        while (p < members.size() && used.slot[members[p]] / kSlotsPerMultisample == m) ++p;
        return p;
    };
    // With the example above, the three members give 1, 1 and 0 matches: two pairs in all, and 10
    // report lines reserved.
    size_t pairs = 0;
    for (size_t item = 0; item < used.slot.size(); ++item) {
        if (groups.groupOf[item] != EqualGroups::kAlone)
            pairs += groups.group(groups.groupOf[item]).size() - firstMatch(item);
    }

    ScanResult result;
    // Each pair takes five lines: the header, the first slot, "and", the second slot and a blank
    // line.
    result.lines.reserve(5 * pairs);
    size_t item = 0;
    size_t done = 0;
    // `item` carries over from one multisample to the next: slots come in slot order and
    // used.multisamples is ascending, so each inner loop takes exactly that multisample's slots.
    for (const uint16_t m : used.multisamples) {
        for (; item < used.slot.size() && used.slot[item] / kSlotsPerMultisample == m; ++item) {
            const uint32_t g = groups.groupOf[item];
            if (g == EqualGroups::kAlone)
                continue;
            const std::span<const uint32_t> members = groups.group(g);
            for (size_t p = firstMatch(item); p < members.size(); ++p) {
                const uint32_t other = members[p];
                result.lines.emplace_back(kDuplicateHeader);
                result.lines.push_back(
                    sampleLine(used.slot[item] % kSlotsPerMultisample, m, used.path[item]));
                result.lines.emplace_back("and");
                result.lines.push_back(sampleLine(used.slot[other] % kSlotsPerMultisample,
                                                  used.slot[other] / kSlotsPerMultisample,
                                                  used.path[other]));
                result.lines.emplace_back();
                ++result.count;
            }
        }
        ++done;
        progress.detail(Printf("Checking Multisample: MS%04u", static_cast<unsigned>(m)));
        progress.at(done, used.multisamples.size());
    }
    return result;
}

ScanResult CheckDuplicatedDrumSamples(const Bank& bank, ui::Ui& ui) {
    return CheckDuplicatedDrumSamples(bank.drumPaths(), ui);
}

ScanResult CheckDuplicatedDrumSamples(std::span<const std::string> drumPaths, ui::Ui& ui) {
    Progress progress(ui, "Checking For Duplicated Drum Samples...");
    progress.detail(kPreparing);
    std::vector<uint32_t> drum;
    std::vector<std::string_view> path;
    // Drum paths are grouped the same way as slot paths, and d is kept to print the drum number.
    for (size_t d = 0; d < drumPaths.size(); ++d) {
        if (isEmptyPath(drumPaths[d]))
            continue;
        drum.push_back(static_cast<uint32_t>(d));
        path.push_back(drumPaths[d]);
    }
    progress.detail(kStarting);
    const EqualGroups groups = GroupEqualTexts(path);

    ScanResult result;
    // Every member of a group is paired with every other one, in both directions: if drums 3 and 9
    // are equal, the report shows 3 with 9 and then 9 with 3, which counts 2.
    for (size_t item = 0; item < drum.size(); ++item) {
        const uint32_t i = drum[item];
        const uint32_t g = groups.groupOf[item];
        if (g != EqualGroups::kAlone) {
            for (const uint32_t other : groups.group(g)) {
                if (other == item)
                    continue;
                result.lines.emplace_back(kDuplicateHeader);
                result.lines.push_back(Printf("Drum Sample %03u from ", i) +
                                       std::string(path[item]));
                result.lines.emplace_back("and");
                result.lines.push_back(Printf("Drum Sample %03u from ", drum[other]) +
                                       std::string(path[other]));
                result.lines.emplace_back();
                ++result.count;
            }
        }
        progress.detail(Printf("Checking Drum Sample: DS%04u", i));
        // The position is the drum number, so the last drum still sits below 100; the at(1, 1)
        // after the loop brings it to full.
        progress.at(i, drumPaths.size());
    }
    progress.at(1, 1);
    return result;
}

ScanResult CheckDuplicatedSounds(const Bank& bank, ui::Ui& ui) {
    return CheckDuplicatedSounds(std::span<const bank::blend>(&bank.soundAt(0), kSoundCount), ui);
}

ScanResult CheckDuplicatedSounds(std::span<const bank::blend> sounds, ui::Ui& ui) {
    Progress progress(ui, "Checking For Duplicated SOUNDS...");
    progress.detail(kPreparing);
    std::vector<uint32_t> sound;
    std::vector<std::string_view> bytes;
    for (size_t s = 0; s < sounds.size(); ++s) {
        if (!isSoundUsed(sounds[s]))
            continue;
        sound.push_back(static_cast<uint32_t>(s));
        // Each used sound's whole record is viewed as text, so two sounds are equal only when
        // every byte matches, names included.
        bytes.emplace_back(reinterpret_cast<const char*>(sounds[s].bytes), bank::kBlendSize);
    }
    progress.detail(kStarting);
    const EqualGroups groups = GroupEqualTexts(bytes);

    ScanResult result;
    for (size_t item = 0; item < sound.size(); ++item) {
        const uint32_t s = sound[item];
        const uint32_t g = groups.groupOf[item];
        if (g != EqualGroups::kAlone) {
            const std::span<const uint32_t> members = groups.group(g);
            // Only the members after this one are listed, so three equal sounds give 2 + 1 = 3
            // findings and one block headed by the first.
            const size_t next = groups.positionInGroup[item] + 1;
            if (next < members.size()) {
                result.lines.emplace_back();
                result.lines.emplace_back(kDuplicateHeader);
                result.lines.push_back(Printf("Sound %04u [ ", s) + sounds[s].name() +
                                       " ] is duplicated with sounds:");
            }
            for (size_t p = next; p < members.size(); ++p) {
                const uint32_t t = sound[members[p]];
                result.lines.push_back(Printf(" - %04u [ ", t) + sounds[t].name() + " ]");
                ++result.count;
            }
        }
        progress.detail(Printf("Checking SOUND: %04u", s));
        progress.at(s + 1, sounds.size());
    }
    progress.at(1, 1);
    return result;
}

namespace {

// Eight path bytes at a time: paths run to a hundred bytes, and a scan reads a million of them.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// memcpy reads eight bytes at any alignment.
uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// 0x80 in each byte of `w` that equals `c`, 0 in the others (exact, no carries between bytes).
uint64_t bytesEqual(uint64_t w, unsigned char c) {
    // t holds a zero byte where w held c. Adding 0x7F to the low seven bits sets the high bit of
    // every nonzero byte, OR t covers bytes whose own high bit is set, and the complement leaves
    // 0x80 only in zero bytes. Byte 0x00 gives 0x7F and then 0x80; byte 0x01 gives 0x80 and then
    // 0.
    const uint64_t t = w ^ (kOnes * c);
    return ~(((t & ~kHighBits) + ~kHighBits) | t) & kHighBits;
}

}  // namespace

bool HasNonLatinChar(std::string_view path) {
    size_t i = 0;
    for (; i + 8 <= path.size(); i += 8) {
        const uint64_t w = load8(path.data() + i);
        // A byte from 0x80 up, below 0x20, or 0x7F.
        const uint64_t below20 = (w - kOnes * 0x20) & ~w;
        if (((w | below20) & kHighBits) != 0 || bytesEqual(w, 0x7F) != 0)
            return true;
    }
    // The last bytes, fewer than eight, are tested one at a time with the same rule.
    for (; i < path.size(); ++i) {
        if (!isPrintableAscii(static_cast<unsigned char>(path[i])))
            return true;
    }
    return false;
}

bool HasDoubledDelimiter(std::string_view path) {
    bool previous = false;  // whether the byte before the current word is a delimiter
    size_t i = 0;
    for (; i + 8 <= path.size(); i += 8) {
        const uint64_t w = load8(path.data() + i);
        const uint64_t d = bytesEqual(w, '/') | bytesEqual(w, '\\');
        // Bytes are little-endian in the word: byte k + 1 sits 8 bits above byte k.
        if ((d & (d << 8)) != 0 || (previous && (d & 0x80) != 0))
            return true;
        // Bit 63 is the mark of byte 7, carried into the next word or into the byte loop below.
        previous = (d >> 63) != 0;
    }
    for (; i < path.size(); ++i) {
        const bool delimiter = isDelimiter(path[i]);
        if (delimiter && previous)
            return true;
        previous = delimiter;
    }
    return false;
}

ScanResult CheckNonLatinChars(const Bank& bank, ui::Ui& ui) {
    return scanPaths(bank, ui, "Checking for Not Latin Chars...", kInvalidStringHeader,
                     [](const std::string& path) { return HasNonLatinChar(path); });
}

ScanResult CheckDoubledPathDelimiters(const Bank& bank, ui::Ui& ui) {
    return scanPaths(bank, ui, "Checking for Doubled Path Delimiters...", kDoubledDelimitersHeader,
                     [](const std::string& path) { return HasDoubledDelimiter(path); });
}

bool IsValidNameChar(unsigned char c) {
    // The printable test comes first, which rejects byte 0 before strchr could match the string's
    // terminator.
    return isPrintableAscii(c) && std::strchr("<>:\"/\\|?*", c) == nullptr;
}

ScanResult CheckMultisampleNames(const Bank& bank, ui::Ui& ui) {
    Progress progress(ui, "Checking Multisample Names for Invalid Chars...");
    ScanResult result;
    for (size_t m = 1; m < kMultisampleCount; ++m) {
        const std::string name = bank::MultisampleNameToText(bank, m);
        bool valid = true;
        // Every character is tested, so the empty name of an unused multisample counts as valid.
        for (const char c : name) valid = valid && IsValidNameChar(static_cast<unsigned char>(c));
        if (!valid) {
            if (result.count == 0)
                result.lines.emplace_back(kInvalidNameHeader);
            result.lines.push_back(Printf("Multisample MS%04zu: ", m) + name);
            ++result.count;
        }
        progress.at(m + 1, kMultisampleCount);
    }
    return result;
}

ScanResult CheckUnusedMultisamples(const Bank& bank, ui::Ui& ui) {
    return unusedMultisamples(bank, ui, "Check For UNUSED Multisamples...",
                              "Unused multisamples: ", nullptr);
}

// The scan reads the bank that the edit changes, so its clears and the report come from the same
// state.
ScanResult RemoveUnusedMultisamples(editing::Edit& edit, ui::Ui& ui) {
    return unusedMultisamples(edit.bank(), ui, "Remove UNUSED Multisamples...",
                              "Removed multisamples: ", &edit);
}

ScanResult ReportMultisampleUse(const Bank& bank, size_t m) {
    ScanResult result;
    for (size_t s = 0; s < kSoundCount; ++s) {
        const bank::blend& sound = bank.soundAt(s);
        for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
            const uint16_t zm = sound.zone(z).multisample();
            // Zone number 0 means "no multisample": it refers to none, not to MS0000.
            if (zm != 0 && zm == m) {
                result.lines.push_back(Printf("Sound: %04zu: ", s) +
                                       bank::SoundNameToText(bank, s));
                ++result.count;
                // One line per sound, even when several of its zones use m.
                break;
            }
        }
    }
    if (result.count > 0) {
        result.lines.insert(result.lines.begin(),
                            Printf("Multisample [%04zu] is used in %u sounds:", m, result.count));
    }
    return result;
}

ScanResult ReportSoundUse(const Bank& bank, size_t s) {
    ScanResult result;
    uint32_t on = 0;
    uint32_t off = 0;
    // Two passes put all the ON lines before all the OFF lines. A preset with one upper switched
    // on and another switched off for sound s appears in both lists and is counted twice.
    for (const bool wantOn : {true, false}) {
        for (size_t p = 0; p < bank::kPresetCount; ++p) {
            const bank::preset& preset = bank.presetAt(p);
            for (size_t u = 0; u < bank::kUppersPerPreset; ++u) {
                const bank::upper_parameters& upper = preset.upper(u);
                if (upper.soundNumber() != s || upper.isOn() != wantOn)
                    continue;
                result.lines.push_back(
                    Printf(wantOn ? "ON in Preset: %04zu: " : "OFF in Preset: %04zu: ", p) +
                    bank::PresetNameToText(bank, p));
                ++(wantOn ? on : off);
                // Within a pass, a preset is listed once, for its first matching upper.
                break;
            }
        }
    }
    result.count = on + off;
    if (result.count > 0) {
        result.lines.insert(
            result.lines.begin(),
            Printf(
                "Sound [%04zu] is used and Switch ON in %u presets and Switch OFF in %u presets.",
                s, on, off));
    }
    return result;
}

ScanResult CheckSoundsWithoutGroup(const Bank& bank, ui::Ui& ui) {
    Progress progress(ui, "Checking For SOUNDS without GROUP...");
    progress.detail(kPreparing);
    progress.detail(kStarting);
    ScanResult result;
    for (size_t s = 0; s < kSoundCount; ++s) {
        if (isSoundUsed(bank, s) && bank.soundAt(s).groups() == 0) {
            result.lines.push_back(soundLine(bank, s));
            ++result.count;
        }
        progress.detail(Printf("Checking SOUND: %04zu", s));
        progress.at(s + 1, kSoundCount);
    }
    return result;
}

// Only the sound `current` itself is read to take the group word, so it must be a valid sound
// number.
ScanResult CheckSoundsByGroup(const Bank& bank, size_t current, GroupMatch match, ui::Ui& ui) {
    Progress progress(ui, "Checking For SOUNDS in GROUP...");
    progress.detail(kPreparing);
    const uint32_t groups = bank.soundAt(current).groups();
    progress.detail(kStarting);
    ScanResult result;
    for (size_t s = 0; s < kSoundCount; ++s) {
        const uint32_t g = bank.soundAt(s).groups();
        // Example: current groups 0b0110. A sound with 0b0100 matches Common but not Equal. With a
        // current word of 0, Common matches nothing, and Equal matches every used sound without a
        // group.
        const bool matches = match == GroupMatch::Equal ? g == groups : (g & groups) != 0;
        if (matches && isSoundUsed(bank, s)) {
            result.lines.push_back(soundLine(bank, s));
            ++result.count;
        }
        progress.detail(Printf("Checking SOUND: %04zu", s));
        progress.at(s + 1, kSoundCount);
    }
    if (result.count > 0) {
        result.lines.insert(result.lines.begin(), {Printf("Found %u sounds:", result.count),
                                                   "------------------------------"});
    }
    return result;
}

ScanResult CheckSameOscillatorMode(const Bank& bank, size_t current, ui::Ui& ui) {
    Progress progress(ui, kOscillatorCaption);
    progress.detail(kPreparing);
    // Unlike the group scans, this one does not skip unused sounds.
    const uint8_t mode = bank.soundAt(current).oscillatorMode();
    ScanResult result;
    for (size_t s = 0; s < kSoundCount; ++s) {
        if (bank.soundAt(s).oscillatorMode() == mode) {
            result.lines.push_back(soundLine(bank, s));
            ++result.count;
        }
        progress.at(s + 1, kSoundCount);
    }
    return result;
}

// Example: 58 and 59 both become 107, and 48 is not listed, so it returns -1 and the preset is
// reported, not changed.
int NewReverbDamping(uint8_t damping) {
    switch (damping) {
        case 47:
            return 99;
        case 56:
            return 105;
        case 58:
        case 59:
            return 107;
        case 61:
            return 108;
        case 62:
            return 109;
        case 64:
            return 110;
        case 67:
            return 111;
        case 70:
            return 113;
        case 71:
            return 114;
        case 73:
        case 74:
            return 115;
        case 75:
            return 116;
        case 83:
            return 120;
        case 100:
            return 127;
        default:
            return -1;
    }
}

ScanResult CheckReverbDamping(editing::Edit& edit, ui::Ui& ui) {
    Progress progress(ui, "Checking For Presets with STEREO REVERB and KS REAL REVERB");
    progress.detail(kStarting);
    const Bank& bank = edit.bank();
    ScanResult result;
    for (size_t p = 0; p < bank::kPresetCount; ++p) {
        const bank::preset& preset = bank.presetAt(p);
        const uint8_t type = preset.reverbType();
        const uint8_t damping = preset.reverbDamping();
        // Dampings above 100 are skipped without a report.
        if ((type == bank::preset::kReverbStereo || type == bank::preset::kReverbKsReal) &&
            damping <= 100) {
            const int replacement = NewReverbDamping(damping);
            if (replacement >= 0) {
                // Type and damping are read before this write, and a rewritten preset is counted
                // in changed, not in count.
                edit.preset(p).setReverbDamping(static_cast<uint8_t>(replacement));
                ++result.changed;
            } else {
                result.lines.push_back(Printf("Preset %04zu [ ", p) +
                                       bank::PresetNameToText(bank, p) +
                                       Printf(" ] - reverb %02u  Damping: %03u!", type, damping));
                ++result.count;
            }
        }
        progress.detail(Printf("Checking PRESET: %04zu", p));
        progress.at(p + 1, bank::kPresetCount);
    }
    if (result.count > 0) {
        result.lines.insert(
            result.lines.begin(),
            {Printf("Fonded [ %u ] presets with reverbs STEREO REVERB or KS REAL REVERB",
                    result.count),
             ""});
    }
    return result;
}

namespace {

// Only Present skips a path; the other two give report lines with different wording.
enum class FileState { Present, Missing, Unreadable };

// Tells present, missing and unreadable sample files apart. A file counts as present only when it
// is a regular file that opens for reading (its own open decides, not its mode bits). Folders are
// looked at once each: every file of a folder that does not exist is missing without a look.
class FileChecker {
public:
    FileState check(const std::string& path) {
        const size_t slash = path.find_last_of('/');
        // A path with no slash, or whose only slash is the first byte, skips the folder test and
        // goes straight to the open.
        if (slash != std::string::npos && slash > 0) {
            const std::string_view folder(path.data(), slash);
            // The slots of a multisample mostly share one folder.
            if (folder != m_lastFolder) {
                auto it = m_folders.find(folder);
                if (it == m_folders.end()) {
                    struct stat st {};
                    const bool exists =
                        ::stat(std::string(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                    it = m_folders.emplace(folder, exists).first;
                }
                m_lastFolder = folder;
                m_lastFolderExists = it->second;
            }
            if (!m_lastFolderExists)
                return FileState::Missing;
        }
        int error = 0;
        // Whether the path opens for reading decides Present; when the open fails, the error it
        // gives sorts the path into Missing or Unreadable.
        if (bank::FileInputStream::open(path, error))
            return FileState::Present;
        // Errors that mean the path leads nowhere make it Missing; any other failure, such as a
        // denied permission, makes it Unreadable.
        return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG ? FileState::Missing
                                                                            : FileState::Unreadable;
    }

private:
    // Keys view into the bank's paths, so a checker must not outlive the bank it reads.
    std::unordered_map<std::string_view, bool> m_folders;  // views into the bank's paths
    std::string_view m_lastFolder;
    bool m_lastFolderExists = false;
};

}  // namespace

ScanResult CheckWavFilesExist(const Bank& bank, ui::Ui& ui) {
    Progress progress(ui, "Checking WAV Files...");
    size_t total = 0;
    // This scan starts at multisample 0, unlike the other path scans; the first pass only counts
    // paths so that the percent can follow each path.
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        for (const std::string& path : bank.multisamplePaths(m)) total += isEmptyPath(path) ? 0 : 1;
    }
    // With no paths, a total of 1 keeps the divisions in step until the final at(1, 1).
    if (total == 0)
        total = 1;

    FileChecker checker;
    ScanResult result;
    size_t checked = 0;
    for (size_t m = 0; m < kMultisampleCount; ++m) {
        // A multisample gets its heading line only before its first bad path, so multisamples with
        // all files present add no lines.
        bool headed = false;
        for (const std::string& path : bank.multisamplePaths(m)) {
            if (isEmptyPath(path))
                continue;
            ++checked;
            const FileState state = checker.check(path);
            if (state == FileState::Present)
                continue;
            if (!headed) {
                result.lines.push_back(Printf("Multisample Num: %zu - ", m) +
                                       bank::MultisampleNameToText(bank, m));
                headed = true;
            }
            ++result.count;
            // result.count numbers the bad files through the whole report, not within each
            // multisample.
            std::string line = std::to_string(result.count);
            line.reserve(line.size() + 18 + path.size());
            line += state == FileState::Missing ? ". Missing file: " : ". Unreadable file: ";
            line += path;
            result.lines.push_back(std::move(line));
        }
        progress.at(checked, total);
    }
    progress.at(1, 1);
    return result;
}

}  // namespace kb::maintenance
