/*
 * Implements the multisample editor's operations on one multisample m: note naming, placing WAV
 * files into key slots by a text key found in their file names, filling and emptying slot ranges,
 * twelve-slot octave shifts, names and comments, and the folder to open for a selected file.
 * Placement has two stages: PlanPlacement only computes keys and matches, and ApplyPlacement
 * writes each slot's winner through the Edit. The command functions each wrap this work in one
 * ws.edit step and ask the user through ui before or during it. FillSlots and ApplyPlacement
 * compare with edit.bank() before writing, while the octave moves and the name setters write
 * unconditionally.
 */
#include "editing/multisample_editing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "bank/bank.h"
#include "bank/workspace.h"

namespace kb::editing {

namespace {

// The blank table pads natural notes to two characters, so every name has the same width, as in "C
// 1" and "C#1".
constexpr std::array<std::string_view, 12> kNamesBlank = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                          "F#", "G ", "G#", "A ", "A#", "H "};
constexpr std::array<std::string_view, 12> kNamesUpper = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "H"};
constexpr std::array<std::string_view, 12> kNamesLower = {"c",  "c#", "d",  "d#", "e",  "f",
                                                          "f#", "g",  "g#", "a",  "a#", "b"};
// E and H, the white keys with no black key above them, get WhiteEdge.
constexpr std::array<KeyPicture, 12> kKeyPictures = {
    KeyPicture::White,     KeyPicture::Black, KeyPicture::White, KeyPicture::Black,
    KeyPicture::WhiteEdge, KeyPicture::White, KeyPicture::Black, KeyPicture::White,
    KeyPicture::Black,     KeyPicture::White, KeyPicture::Black, KeyPicture::WhiteEdge};

constexpr unsigned kNotesPerOctave = 12;
constexpr size_t kOctaveSlots = 12;
// With T = 0, slot s looks for note s - 36, three octaves below the T = 48 case.
constexpr unsigned kPlacementNoteOffset = 36;  // T = 48 places every file on its own note
constexpr int kMaxTransposeSemitones = 48;

// The file name without its folder; both separators count (paths of banks made on Windows).
std::string_view fileNamePart(std::string_view path) {
    // With neither separator the whole path is the name; a path ending in a separator gives an
    // empty name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

const std::array<std::string_view, 12>& namesFor(NoteNameStyle style) {
    // Any value outside the three named styles also falls through to the blank table.
    switch (style) {
        case NoteNameStyle::Upper:
            return kNamesUpper;
        case NoteNameStyle::Lower:
            return kNamesLower;
        case NoteNameStyle::Blank:
            break;
    }
    return kNamesBlank;
}

}  // namespace

// Note 61 with Lower gives "c#5", and note 12 with Blank gives "C 1".
std::string NoteName(NoteNameStyle style, unsigned note) {
    return std::string(namesFor(style)[note % kNotesPerOctave]) +
           std::to_string(note / kNotesPerOctave);
}

KeyPicture KeyPictureForNote(unsigned note) {
    return kKeyPictures[note % kNotesPerOctave];
}

// Only whole octaves from -48 to +48 pass: -48 gives 0, +12 gives 60, and 13 gives nullopt because
// 13 % 12 is 1.
std::optional<uint8_t> PlacementTransposition(int semitones) {
    if (semitones < -kMaxTransposeSemitones || semitones > kMaxTransposeSemitones ||
        semitones % int{kNotesPerOctave} != 0)
        return std::nullopt;
    return static_cast<uint8_t>(semitones + kMaxTransposeSemitones);
}

unsigned PlacementNote(size_t slot, uint8_t transposition) {
    // The sum is taken in size_t and then masked to its low byte, so a note below zero wraps: slot
    // 0 with T = 0 gives 220.
    return static_cast<unsigned>(slot + transposition - kPlacementNoteOffset) & 0xFFu;
}

std::string PlacementKey(PlacementCriterion criterion, unsigned note) {
    switch (criterion) {
        case PlacementCriterion::NoteNumber: {
            char key[8];
            // Notes from PlacementNote are at most 255, so the key is a blank and three digits,
            // such as " 012" for note 12, and it fits the buffer.
            std::snprintf(key, sizeof key, " %03u", note);
            return key;
        }
        case PlacementCriterion::NoteNameBlank:
            return NoteName(NoteNameStyle::Blank, note);
        case PlacementCriterion::NoteName:
            return NoteName(NoteNameStyle::Upper, note);
        case PlacementCriterion::NoteNameLower:
            return NoteName(NoteNameStyle::Lower, note);
    }
    return {};
}

// Each slot's key is searched as a plain, case-exact substring of every file name. A file can
// match several slots and a slot can match several files, and each pair adds one to matchCount.
// Example: with NoteName, "pianoC1.wav" and "padC1.wav" both match the slot for note 12, that slot
// lists both in file order, lands in contested, and the second one wins.
PlacementPlan PlanPlacement(const std::vector<std::string>& files, PlacementCriterion criterion,
                            uint8_t transposition) {
    PlacementPlan plan;
    std::vector<std::string_view> names;
    names.reserve(files.size());
    // Only the file part is searched, so a key inside a folder name never causes a match.
    for (const std::string& f : files) names.push_back(fileNamePart(f));
    // Marks files matched by any slot; the unmatched list is built from this after the slot loop.
    std::vector<bool> matched(files.size(), false);
    for (size_t s = 0; s < bank::kSlotsPerMultisample; ++s) {
        plan.keys[s] = PlacementKey(criterion, PlacementNote(s, transposition));
        const std::string& key = plan.keys[s];
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].find(key) == std::string_view::npos)
                continue;
            plan.matches[s].push_back(i);
            matched[i] = true;
            ++plan.matchCount;
        }
        if (plan.matches[s].size() > 1)
            plan.contested.push_back(s);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!matched[i])
            plan.unmatched.push_back(i);
    }
    return plan;
}

size_t ApplyPlacement(Edit& edit, size_t m, const std::vector<std::string>& files,
                      const PlacementPlan& plan) {
    for (size_t s = 0; s < bank::kSlotsPerMultisample; ++s) {
        if (plan.matches[s].empty())
            continue;
        // The last matching index wins because PlanPlacement appended indices in `files` order.
        const std::string& winner = files[plan.matches[s].back()];
        if (edit.bank().multisamplePath(m, s) != winner)
            edit.multisamplePath(m, s) = winner;
    }
    // This is every match the plan counted, including the overwritten ones in contested slots, not
    // the number of slots written.
    return plan.matchCount;
}

std::string FindMultisampleNameFile(const std::string& file) {
    const std::string_view name = fileNamePart(file);
    // A bare file name has no folder part, so the current directory is searched; otherwise the
    // folder keeps its trailing separator.
    const std::filesystem::path folder =
        name.size() == file.size()
            ? std::filesystem::path(".")
            : std::filesystem::path(file.substr(0, file.size() - name.size()));
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    std::string first;
    // The error_code overloads end the scan on an unreadable folder or entry instead of throwing,
    // so a missing folder gives an empty result.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        std::string ext = p.extension().string();
        // The extension is compared in lower case, so ".MSN" and ".Msn" files qualify too.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (ext != ".msn" || !it->is_regular_file(ec))
            continue;
        const std::string candidate = p.string();
        // Keeps the smallest full path by string comparison, so the result does not depend on the
        // order of directory iteration.
        if (first.empty() || candidate < first)
            first = candidate;
    }
    return first;
}

std::string MultisampleNameFromFile(const std::string& msnPath) {
    std::string_view name = fileNamePart(msnPath);
    // Only the last dot is cut: "Grand.Piano.msn" gives "Grand.Piano", and a name with no dot is
    // kept whole.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return NameFromCell(name);
}

size_t PlaceByNameCommand(bank::Workspace& ws, size_t m, const std::vector<std::string>& files,
                          std::optional<PlacementCriterion> criterion, uint8_t transposition,
                          ui::Ui& ui, const std::function<void()>& refresh) {
    // Without a criterion no edit step is opened, so the history is untouched.
    if (!criterion) {
        ui.Info("Info", "Invalid Criteria!");
        return 0;
    }
    // An empty list also returns without opening a step; files.front() below depends on this
    // check.
    if (files.empty())
        return 0;
    // The plan is built before the step opens, and the step only applies it.
    const PlacementPlan plan = PlanPlacement(files, *criterion, transposition);
    return ws.edit("Automatic placement by name", [&](Edit& e) {
        const size_t count = ApplyPlacement(e, m, files, plan);
        if (refresh)
            refresh();
        // The reported count is the match count, which can exceed the number of slots written, and
        // even the number of files when one file matches several slots.
        ui.Info("Info", "Added " + std::to_string(count) + " from " + std::to_string(files.size()) +
                            " files.");
        // Only the first file's folder is searched, and an accepted name is written inside the
        // same step as the placement.
        const std::string msn = FindMultisampleNameFile(files.front());
        if (!msn.empty()) {
            const std::string name = MultisampleNameFromFile(msn);
            if (ui.AskYesNo("Question", "Use multisample name: \"" + name + "\" ?"))
                e.multisample(m).setName(name);
            if (refresh)
                refresh();
        }
        return count;
    });
}

void FillSlots(Edit& edit, size_t m, size_t first, size_t last, const std::string& path) {
    // Only `last` is clamped: first 120 with last 200 clamps last to 113 and writes nothing,
    // because first is then greater than last.
    last = std::min(last, bank::kSlotsPerMultisample - 1);
    for (size_t s = first; s <= last; ++s) {
        if (edit.bank().multisamplePath(m, s) != path)
            edit.multisamplePath(m, s) = path;
    }
}

void EmptySlots(Edit& edit, size_t m, size_t first, size_t last) {
    // Emptying means filling with the empty-path marker, so empty slots hold that marker and not
    // an empty string.
    FillSlots(edit, m, first, last, std::string(bank::kEmptyPathMarker));
}

void MoveOctaveDown(Edit& edit, size_t m) {
    // Ascending order reads slot s + 12 before its own turn overwrites it; a descending loop would
    // copy paths that were already shifted.
    for (size_t s = 0; s + kOctaveSlots < bank::kSlotsPerMultisample; ++s)
        edit.multisamplePath(m, s) = edit.bank().multisamplePath(m, s + kOctaveSlots);
    EmptySlots(edit, m, bank::kSlotsPerMultisample - kOctaveSlots, bank::kSlotsPerMultisample - 1);
}

void MoveOctaveUp(Edit& edit, size_t m) {
    // `s-- > 0` runs s from 101 down to 0, so slot s is read before iteration s - 12 overwrites
    // it.
    for (size_t s = bank::kSlotsPerMultisample - kOctaveSlots; s-- > 0;)
        edit.multisamplePath(m, s + kOctaveSlots) = edit.bank().multisamplePath(m, s);
    EmptySlots(edit, m, 0, kOctaveSlots - 1);
}

bool MoveOctaveDownCommand(bank::Workspace& ws, size_t m, ui::Ui& ui) {
    // On No, this returns false before any edit step opens.
    if (!ui.AskYesNo("Move 1 Octave Down?", "Are You Sure?"))
        return false;
    ws.edit("Move 1 octave down", [&](Edit& e) { MoveOctaveDown(e, m); });
    return true;
}

bool MoveOctaveUpCommand(bank::Workspace& ws, size_t m, ui::Ui& ui) {
    if (!ui.AskYesNo("Move 1 Octave Up?", "Are You Sure?"))
        return false;
    ws.edit("Move 1 octave up", [&](Edit& e) { MoveOctaveUp(e, m); });
    return true;
}

std::string NameFromCell(std::string_view cell) {
    constexpr size_t kNameSize = 16;
    if (cell.empty())
        return std::string(bank::kEmptyPathMarker);
    return std::string(cell.substr(0, kNameSize));
}

void SetMultisampleName(Edit& edit, size_t m, std::string_view cell) {
    edit.multisample(m).setName(NameFromCell(cell));
}

void SetMultisampleComment(Edit& edit, size_t m, std::string_view text) {
    edit.multisample(m).setComment(text);
}

std::optional<std::string> FileLocationToOpen(const std::vector<std::string>& selectedPaths,
                                              ui::Ui& ui) {
    // Zero selected paths also lands here, not only several.
    if (selectedPaths.size() != 1) {
        ui.Info("Info", "Please select only one file!");
        return std::nullopt;
    }
    const std::string& path = selectedPaths.front();
    // The marker is checked before the file system, so an emptied slot is never looked up.
    if (bank::isEmptyPath(path)) {
        ui.Info("Info", "This is empty file");
        return std::nullopt;
    }
    std::error_code ec;
    // Any error from the check counts as a missing file, and so does a path that names a folder.
    if (!std::filesystem::is_regular_file(path, ec)) {
        ui.Info("Info", "File Not Exist!");
        return std::nullopt;
    }
    const std::string_view name = fileNamePart(path);
    // The folder keeps its trailing separator; a bare file name gives "." instead of an empty
    // string.
    std::string folder = path.substr(0, path.size() - name.size());
    if (folder.empty())
        folder = ".";
    return folder;
}

}  // namespace kb::editing
