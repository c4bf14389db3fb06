/*
 * Rearranges preset and sound records through an Edit, so every write is recorded, and renumbers
 * sounds to close gaps. The Records traits choose the Edit accessor for writes and the Bank
 * accessor for reads of one record type, so apply serves both lists. Emptiness is a bytewise
 * comparison with a record built once by initialise(). ReorganizeSounds first maps each old sound
 * number to its new one, then rewrites preset uppers through that map, and finally moves the
 * sounds and resets the leftovers.
 */
#include "editing/list_operations.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kb::editing {

namespace {

using bank::blend;
using bank::preset;

// The records of one list, read and written through the edit.
template <typename Record>
struct Records;

// Preset writes go through Edit::preset, which saves the record before handing it out.
template <>
struct Records<preset> {
    static preset& at(Edit& e, size_t i) { return e.preset(i); }
    static const preset& read(const bank::Bank& b, size_t i) { return b.presetAt(i); }
};

template <>
struct Records<blend> {
    static blend& at(Edit& e, size_t i) { return e.sound(i); }
    static const blend& read(const bank::Bank& b, size_t i) { return b.soundAt(i); }
};

// Reads go through e.bank() and see the writes already made in this edit.
template <typename Record>
void apply(Edit& e, size_t from, size_t to, ListOperation op) {
    using R = Records<Record>;
    switch (op) {
        case ListOperation::Move: {
            // A copy of `from` is kept aside, since the shift overwrites it.
            const Record kept = R::read(e.bank(), from);
            if (from > to) {
                // Moving up, e.g. from 5 to 2: records 4, 3 and 2 go to 5, 4 and 3 in that order,
                // each read before it is overwritten, and then the kept record goes to 2.
                for (size_t k = from; k > to; --k) R::at(e, k) = R::read(e.bank(), k - 1);
            } else {
                // Moving down, e.g. from 2 to 5: records 3, 4 and 5 go to 2, 3 and 4, and then the
                // kept record goes to 5.
                for (size_t k = from; k < to; ++k) R::at(e, k) = R::read(e.bank(), k + 1);
            }
            R::at(e, to) = kept;
            break;
        }
        case ListOperation::Swap: {
            const Record a = R::read(e.bank(), from);
            R::at(e, from) = R::read(e.bank(), to);
            R::at(e, to) = a;
            break;
        }
        case ListOperation::Copy:
            R::at(e, to) = R::read(e.bank(), from);
            break;
        case ListOperation::Cancel:
            break;
    }
}

// For a SelectorText this is the bracketed number, e.g. "[0012]" for record 12.
std::string firstSix(const std::string& text) { return text.substr(0, 6); }

// Built once on first use; this is what an empty sound looks like byte for byte.
const blend& defaultSound() {
    static const blend fresh = [] {
        blend b;
        b.initialise();
        return b;
    }();
    return fresh;
}

const preset& defaultPreset() {
    static const preset fresh = [] {
        preset p;
        p.initialise();
        return p;
    }();
    return fresh;
}

}  // namespace

// Any list other than Presets is treated as sounds.
void ApplyListOperation(Edit& edit, RecordList list, size_t from, size_t to, ListOperation op) {
    if (from == to) return;
    if (list == RecordList::Presets) {
        apply<preset>(edit, from, to, op);
    } else {
        apply<blend>(edit, from, to, op);
    }
}

std::string SelectorText(const bank::Bank& bank, RecordList list, size_t record) {
    char number[16];
    // Numbers below 10000 are padded to four digits; a larger number is wider, so the first six
    // characters no longer end at the closing bracket.
    std::snprintf(number, sizeof number, "[%04zu] - ", record);
    return number + (list == RecordList::Presets ? bank.presetAt(record).name() : bank.soundAt(record).name());
}

std::string MoveCaption(const std::string& from, const std::string& to) {
    return "Move:   " + firstSix(from) + "  to  " + firstSix(to);
}
std::string SwapCaption(const std::string& from, const std::string& to) {
    return "Swap:   " + firstSix(from) + "  with  " + firstSix(to);
}
std::string CopyCaption(const std::string& from, const std::string& to) {
    return "Copy:   " + firstSix(from) + "  to  " + firstSix(to);
}

size_t RemovePresets(Edit& edit, size_t from, size_t to) {
    size_t n = 0;
    // Stops at `to` or at the end of the list, whichever comes first, so an oversized `to` is cut
    // short.
    for (size_t p = from; p < to && p < bank::kPresetCount; ++p, ++n) edit.preset(p).initialise();
    return n;
}

size_t RemoveSounds(Edit& edit, size_t from, size_t to) {
    size_t n = 0;
    for (size_t s = from; s < to && s < bank::kSoundCount; ++s, ++n) edit.sound(s).initialise();
    return n;
}

size_t RemoveMultisamples(Edit& edit, size_t from, size_t to) {
    size_t n = 0;
    for (size_t m = from; m < to && m < bank::kMultisampleCount; ++m, ++n) edit.clearMultisample(m);
    return n;
}

bool IsEmptySound(const bank::Bank& bank, size_t s) {
    return std::memcmp(bank.soundAt(s).bytes, defaultSound().bytes, sizeof(blend)) == 0;
}

size_t ReorganizeSounds(Edit& edit) {
    const bank::Bank& b = edit.bank();
    std::vector<uint16_t> newNumber(bank::kSoundCount);
    std::vector<size_t> used;
    used.reserve(bank::kSoundCount);
    for (size_t s = 0; s < bank::kSoundCount; ++s) {
        if (!IsEmptySound(b, s)) used.push_back(s);
    }
    // Used sounds will occupy 0..firstEmpty-1, so firstEmpty is the first position left empty
    // after the move.
    const size_t firstEmpty = used.size();
    // Empty sounds below firstEmpty will hold used ones; their uppers go to the first empty
    // position left (when there is none, every sound is used and none of this arises).
    for (size_t s = 0; s < bank::kSoundCount; ++s) {
        // Example: sounds 0 and 2 are used and 1 is empty, so firstEmpty is 2 and sound 1 maps to
        // 2, which is reset to default below; the next loop then maps used sound 2 to 1.
        newNumber[s] = static_cast<uint16_t>(s < firstEmpty && firstEmpty < bank::kSoundCount ? firstEmpty : s);
    }
    size_t moved = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        newNumber[used[i]] = static_cast<uint16_t>(i);
        if (used[i] != i) ++moved;
    }
    // Zero means the used sounds already are 0..n-1, and nothing has been touched.
    if (moved == 0) return 0;

    for (size_t p = 0; p < bank::kPresetCount; ++p) {
        const preset& current = b.presetAt(p);
        // Presets equal to a default record are skipped, and a preset is recorded only when one of
        // its uppers is rewritten.
        if (std::memcmp(current.bytes, defaultPreset().bytes, sizeof(preset)) == 0) continue;
        for (size_t u = 0; u < bank::kUppersPerPreset; ++u) {
            const uint16_t sound = current.upper(u).soundNumber();
            // Numbers outside the sound list and numbers that stay the same are left as they are.
            if (sound >= bank::kSoundCount || newNumber[sound] == sound) continue;
            edit.preset(p).upper(u).setSoundNumber(newNumber[sound]);
        }
    }
    // Used sounds only move toward lower numbers, so ascending order reads each before it is
    // overwritten.
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i] != i) edit.sound(i) = b.soundAt(used[i]);
    }
    // A used sound at or past firstEmpty has already been copied down, so anything still non-empty
    // there is a leftover and is reset.
    for (size_t s = firstEmpty; s < bank::kSoundCount; ++s) {
        if (!IsEmptySound(b, s)) edit.sound(s).initialise();
    }
    return moved;
}

size_t ReorganizeSoundsCommand(Edit& edit, ui::Ui& ui) {
    // Declining returns 0 before anything is touched.
    if (!ui.AskYesNo("Auto REORDER SOUNDS!",
                     "WARNING!!!\nFunction with Long Time Execution!\n\nAre You Sure to continue?")) {
        return 0;
    }
    const size_t moved = ReorganizeSounds(edit);
    if (moved == 0) {
        ui.Info("Auto SOUND reorder Info...", "No reordered SOUNDS found!");
    } else {
        ui.Info("Auto SOUND reorder Info...",
                std::to_string(moved) + " SOUNDS reordered!\nPRESETS updated to follow their SOUNDS.");
    }
    return moved;
}

}  // namespace kb::editing
