// Consistency checks: scans of the in-memory bank for what a growing bank gets wrong (samples used
// twice, multisamples no sound uses, paths the instrument cannot handle, sounds outside every
// group, missing WAV files), each giving the lines of its report and the number of findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "editing/edit_history.h"
#include "ui/ui.h"

namespace kb::maintenance {

// What a scan found: the report lines exactly as the report window shows them (header lines
// included) and the number of findings. The two scans that fix the bank also say how many records
// they changed.
struct ScanResult {
    uint32_t count = 0;
    uint32_t changed = 0;
    std::vector<std::string> lines;
};

// Progress captions and second lines of the scans.
inline constexpr std::string_view kPreparing = "Preparing...";
inline constexpr std::string_view kStarting = "Starting...";

// The scans. Each shows the progress window where it has one (opened and closed by itself) and
// nothing else: the menu command (check_commands.h) shows the report or the none-found message.
// Multisample 0 is left out of the duplicate, character, delimiter, name and unused scans.

// Paths used in more than one multisample (equal texts, letter case counts); one finding per pair,
// in the order of a comparison of every slot of each multisample with the slots of the later ones.
ScanResult CheckDuplicatedSamples(const bank::Bank& bank, ui::Ui& ui);
// The same over a slot path list laid out as the bank's: 114 paths per multisample, multisample 0
// first (and left out); a list of fewer multisamples is a bank with fewer of them.
ScanResult CheckDuplicatedSamples(std::span<const std::string> slotPaths, ui::Ui& ui);
// Drum samples with equal paths; each pair is found from both sides.
ScanResult CheckDuplicatedDrumSamples(const bank::Bank& bank, ui::Ui& ui);
ScanResult CheckDuplicatedDrumSamples(std::span<const std::string> drumPaths, ui::Ui& ui);
// Used sounds whose 512 bytes are equal (the name included); one finding per later equal sound.
ScanResult CheckDuplicatedSounds(const bank::Bank& bank, ui::Ui& ui);
ScanResult CheckDuplicatedSounds(std::span<const bank::blend> sounds, ui::Ui& ui);
// Paths holding a character outside printable ASCII (0x20-0x7E).
ScanResult CheckNonLatinChars(const bank::Bank& bank, ui::Ui& ui);
// Paths holding two path delimiters in a row.
ScanResult CheckDoubledPathDelimiters(const bank::Bank& bank, ui::Ui& ui);
// Multisample names (1-9999, used or not) with a character outside printable ASCII or one that
// a file name cannot hold.
ScanResult CheckMultisampleNames(const bank::Bank& bank, ui::Ui& ui);
// Multisamples with at least one path that no sound zone refers to.
ScanResult CheckUnusedMultisamples(const bank::Bank& bank, ui::Ui& ui);
// As CheckUnusedMultisamples, then clears every multisample no zone refers to (with or without
// paths) through `edit`; `changed` counts the records that were not cleared already.
ScanResult RemoveUnusedMultisamples(editing::Edit& edit, ui::Ui& ui);
// The sounds whose zones refer to multisample m; with any, the first line counts them.
ScanResult ReportMultisampleUse(const bank::Bank& bank, size_t m);
// The presets whose uppers use sound s, switched on, then switched off.
ScanResult ReportSoundUse(const bank::Bank& bank, size_t s);
// Used sounds whose group word is 0.
ScanResult CheckSoundsWithoutGroup(const bank::Bank& bank, ui::Ui& ui);
enum class GroupMatch { Equal, Common };
// Used sounds whose group word equals (or shares a bit with) that of sound `current`.
ScanResult CheckSoundsByGroup(const bank::Bank& bank, size_t current, GroupMatch match, ui::Ui& ui);
// Every sound, used or not, with the oscillator mode of sound `current` (itself included).
ScanResult CheckSameOscillatorMode(const bank::Bank& bank, size_t current, ui::Ui& ui);
// Presets with reverb STEREO REVERB or KS REAL REVERB and damping up to 100: known old dampings
// are rewritten through `edit` (counted in `changed`), the others reported.
ScanResult CheckReverbDamping(editing::Edit& edit, ui::Ui& ui);
// Paths (multisamples 0-9999) whose file is missing or cannot be opened for reading, grouped by
// multisample. The count line that heads the report once the user asks for it is the command's.
ScanResult CheckWavFilesExist(const bank::Bank& bank, ui::Ui& ui);

// The damping that CheckReverbDamping writes in place of `damping`, or -1 when it reports it.
int NewReverbDamping(uint8_t damping);

// Whether a path holds a character outside printable ASCII (0x20-0x7E); bytes from 0x80 up count.
bool HasNonLatinChar(std::string_view path);
// Whether a path holds two path delimiters in a row. Paths made on Windows separate with "\",
// paths made here with "/": either counts, and so does a mixed pair.
bool HasDoubledDelimiter(std::string_view path);

// Whether a multisample name character is one a name may hold.
bool IsValidNameChar(unsigned char c);

}  // namespace kb::maintenance
