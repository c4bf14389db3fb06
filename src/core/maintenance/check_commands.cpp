/*
 * Runs the maintenance checks and fixes from one constant table with one entry per CheckId. The
 * entry holds the command name, menu caption, confirmation texts, report caption, none-found texts
 * and the item the check works on. RunCheckCommand looks up the entry, asks for confirmation when
 * the entry has a confirmation title, and runs the scan through runScan. It then shows either the
 * none-found message or the report lines. Read-only checks receive the working bank directly. The
 * four that change it run inside ws.edit under the entry's menu caption. The table's order must
 * equal the CheckId values, which a static_assert checks at compile time.
 */
#include "maintenance/check_commands.h"

#include <array>

#include "maintenance/sound_fixes.h"
#include "text/printf.h"

namespace kb::maintenance {

namespace {

// Title of the extra question asked before the missing-files report is shown.
constexpr std::string_view kWavFilesTitle = "Info";

// Entries must stay in CheckId order. An empty confirmation title makes RunCheckCommand run the
// check without asking. Each entry whose CheckTarget is not None is one whose scan in runScan
// reads current.sound or current.multisample.
constexpr std::array kChecks = {
    CheckInfo{CheckId::DuplicatedSamples, "duplicated-samples", "Check for duplicated samples...",
              "Checking for DUPLICATED samples!", kLongTimeQuestion,
              "Report: Check for DUPLICATED samples!", "No DUPLICATED samples found!",
              "Checking for DUPLICATED samples...", CheckTarget::None, false},
    CheckInfo{CheckId::DuplicatedDrumSamples, "duplicated-drum-samples",
              "Test for duplicated DRUM Samples...", "Checking for DUPLICATED DRUM Samples!",
              kLongTimeQuestion, "Report: Check for DUPLICATED Drum Samples!",
              "No DUPLICATED Drum Samples found!", "Checking for DUPLICATED DRUM Samples...",
              CheckTarget::None, false},
    CheckInfo{CheckId::DuplicatedSounds, "duplicated-sounds", "Check for duplicated SOUNDS", "", "",
              "Report: Check for DUPLICATED SOUNDS!", "No DUPLICATED SOUNDS found!",
              "Checking for DUPLICATED SOUNDS...", CheckTarget::None, false},
    CheckInfo{CheckId::NonLatinChars, "non-latin",
              "Check For Not Latin Chars In File Path And Names", "", "",
              "Report: Check for Non Latin Chars in sample File Path And File Names!",
              "All Chars Are Valid Latins Chars!", "Checking for NOT LATIN chars...",
              CheckTarget::None, false},
    CheckInfo{CheckId::DoubledPathDelimiters, "doubled-delimiters",
              R"(Check for doubled char "\\" in file path)", "", "",
              "Report: Check for Doubled Path Delimiters in sample File Path And File Names!",
              "No Doubled Path Delimiters Found!", "Checking for Doubled Path Delimiters ...",
              CheckTarget::None, false},
    CheckInfo{CheckId::MultisampleNames, "multisample-names",
              "Check Multisample Names For Invalid Chars", "", "",
              "Report: Check Multisample Names for Invalid Chars!",
              "No Multisample Names Invalid Chars Found!",
              "Checking for Multisample Name Invalid Chars ...", CheckTarget::None, false},
    CheckInfo{CheckId::UnusedMultisamples, "unused-multisamples",
              "Check For UNUSED Multisamples...", "", "", "Report: Unused Multisamples Names",
              "No UNUSED multisamples found!", "Check For UNUSED Multisamples...",
              CheckTarget::None, false},
    CheckInfo{CheckId::RemoveUnusedMultisamples, "remove-unused-multisamples",
              "Remove UNUSED Multisamples...", "Remove UNUSED Multisamples", "Are You Sure ?",
              "Report: Removed Multisamples Names", "No UNUSED multisamples found!",
              "Remove UNUSED Multisamples...", CheckTarget::None, true},
    CheckInfo{CheckId::MultisampleUse, "multisample-use", "Where is used this multisample ?", "",
              "", "Report: Multisample in sounds", "This multisample is not used in any sound!",
              "Info", CheckTarget::CurrentMultisample, false},
    CheckInfo{CheckId::SoundUse, "sound-use", "Where is used this sound?", "", "",
              "Report: Where Is Used This Sound?", "This SOUND is not used in any PRESET!", "Info",
              CheckTarget::CurrentSound, false},
    CheckInfo{CheckId::SoundsWithoutGroup, "sounds-without-group",
              "Check for SOUNDS, not assigned to any group", "", "",
              "Report: Check for SOUNDS NOT ASSIGNED TO ANY GROUP!", "No SOUNDS without GROUP!",
              "Check for SOUNDS without GROUP...", CheckTarget::None, false},
    CheckInfo{CheckId::SoundsEqualGroups, "sounds-equal-groups",
              "Check for SOUNDS, assigned to GROUPS - EQUAL to current sound", "", "",
              "Report: Check for SOUNDS with ABSOLUTLY EQUAL GROUPS!",
              "No SOUNDS without the same GROUP!", "Check for SOUNDS without GROUP...",
              CheckTarget::CurrentSound, false},
    CheckInfo{CheckId::SoundsCommonGroups, "sounds-common-groups",
              "Check for SOUNDS, assigned to GROUPS - COMMON with current sound", "", "",
              "Report: Check for SOUNDS with COMMON GROUPS!", "No SOUNDS without the same GROUP!",
              "Check for SOUNDS without GROUP...", CheckTarget::CurrentSound, false},
    CheckInfo{CheckId::SameOscillatorMode, "same-oscillator-mode",
              "Report All sounds with the same oscillator mode", "", "",
              "Report: Check for SOUNDS with the some oscillator mode!",
              "No another SOUNDS with the same oscillator mode!",
              "Check for SOUNDS oscillator mode...", CheckTarget::CurrentSound, false},
    CheckInfo{CheckId::ReverbDamping, "reverb-damping",
              "Check for reverbs STEREO REVERB or KS REAL REVERB", "", "",
              "Report: CHECK PRESETS for reverbs STEREO REVERB or KS REAL REVERB!",
              "Not find preset with this reverbs!",
              "Check for reverbs STEREO REVERB and KS REAL REVERB...", CheckTarget::None, true},
    CheckInfo{CheckId::WavFilesExist, "wav-files", "Check all WAV files for existing", "", "",
              "Report: Missing Files", "No missing WAV files !", "Sample Editor", CheckTarget::None,
              false},
    CheckInfo{CheckId::FreeSounds, "free-sounds", "Check for FREE sounds, not used in any preset",
              "", "", "Report: FREE Sounds, not used in any preset",
              "No FREE Sounds, whu not used in any preset!", "Check For Sounds, not used in preset...",
              CheckTarget::None, false},
    CheckInfo{CheckId::FixDuplicatedSounds, "fix-duplicated-sounds",
              "Automatic Fix Duplicated Sounds...", "Automatic Fix DUPLICATED SOUNDS!",
              "Are You Sure ?", "Report: Automatic fix DUPLICATED SOUNDS!",
              "No DUPLICATED SOUNDS found!", "Automatic fix DUPLICATED SOUNDS...",
              CheckTarget::None, true},
    CheckInfo{CheckId::FixStereoGroup, "fix-stereo-group",
              "Check and auto fix sounds STEREO GROUP assignment...",
              "Automatic fix SOUNDS Stereo Group Assignment!!!", kLongTimeQuestion,
              "Report: Automatic sounds STEREO GROUP checker",
              "No change in sounds STEREO GROUP status.\nStereo group assignment of all sounds are "
              "OK!",
              "Automatic sounds STEREO GROUP checker...", CheckTarget::None, true},
};

// Evaluated at compile time: entry i must carry the id whose value is i, so reordering entries or
// adding a CheckId without appending its entry in place stops the build.
constexpr bool tableFollowsIds() {
    for (size_t i = 0; i < kChecks.size(); ++i) {
        if (static_cast<size_t>(kChecks[i].id) != i)
            return false;
    }
    return true;
}
static_assert(tableFollowsIds(), "InfoOf indexes the table by CheckId");

// Maps the entry's id to its scan. The result's count drives RunCheckCommand's choice between the
// none-found message and the report.
ScanResult runScan(bank::Workspace& ws, const CheckInfo& info, const CurrentItems& current,
                   ui::Ui& ui) {
    // Read-only checks get the working bank as const; only the ws.edit cases receive an
    // editing::Edit.
    const bank::Bank& bank = ws.working();
    switch (info.id) {
        case CheckId::DuplicatedSamples:
            return CheckDuplicatedSamples(bank, ui);
        case CheckId::DuplicatedDrumSamples:
            return CheckDuplicatedDrumSamples(bank, ui);
        case CheckId::DuplicatedSounds:
            return CheckDuplicatedSounds(bank, ui);
        case CheckId::NonLatinChars:
            return CheckNonLatinChars(bank, ui);
        case CheckId::DoubledPathDelimiters:
            return CheckDoubledPathDelimiters(bank, ui);
        case CheckId::MultisampleNames:
            return CheckMultisampleNames(bank, ui);
        case CheckId::UnusedMultisamples:
            return CheckUnusedMultisamples(bank, ui);
        case CheckId::RemoveUnusedMultisamples:
            // ws.edit is named with the menu caption and returns the lambda's ScanResult; the
            // lambda holds ui by reference and is used only during this call.
            return ws.edit(std::string(info.menuCaption),
                           [&](editing::Edit& e) { return RemoveUnusedMultisamples(e, ui); });
        case CheckId::MultisampleUse:
            return ReportMultisampleUse(bank, current.multisample);
        case CheckId::SoundUse:
            return ReportSoundUse(bank, current.sound);
        case CheckId::SoundsWithoutGroup:
            return CheckSoundsWithoutGroup(bank, ui);
        case CheckId::SoundsEqualGroups:
            return CheckSoundsByGroup(bank, current.sound, GroupMatch::Equal, ui);
        case CheckId::SoundsCommonGroups:
            return CheckSoundsByGroup(bank, current.sound, GroupMatch::Common, ui);
        case CheckId::SameOscillatorMode:
            return CheckSameOscillatorMode(bank, current.sound, ui);
        case CheckId::ReverbDamping:
            return ws.edit(std::string(info.menuCaption),
                           [&](editing::Edit& e) { return CheckReverbDamping(e, ui); });
        case CheckId::WavFilesExist:
            return CheckWavFilesExist(bank, ui);
        case CheckId::FreeSounds:
            return CheckFreeSounds(bank, ui);
        case CheckId::FixDuplicatedSounds:
            return ws.edit(std::string(info.menuCaption),
                           [&](editing::Edit& e) { return FixDuplicatedSounds(e, ui); });
        case CheckId::FixStereoGroup:
            return ws.edit(std::string(info.menuCaption),
                           [&](editing::Edit& e) { return FixStereoGroup(e, ui); });
    }
    // Reached only for a value outside the listed enumerators; the empty result then counts as
    // nothing found.
    return {};
}

}  // namespace

std::span<const CheckInfo> CheckTable() {
    return kChecks;
}

const CheckInfo& InfoOf(CheckId id) {
    // Indexes the table without a search, relying on the order the static_assert enforces; `id`
    // must be one of the listed enumerators.
    return kChecks[static_cast<size_t>(id)];
}

// Linear search by command name, for example "wav-files". It returns the first exact match, or
// null when no entry has that name.
const CheckInfo* FindCheck(std::string_view name) {
    for (const CheckInfo& info : kChecks) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

CheckOutcome RunCheckCommand(bank::Workspace& ws, CheckId id, const CurrentItems& current,
                             ui::Ui& ui) {
    const CheckInfo& info = InfoOf(id);
    // When the user declines, the scan never runs and a default outcome is returned.
    if (!info.confirmTitle.empty() && !ui.AskYesNo(info.confirmTitle, info.confirmText))
        return {};
    ScanResult result = runScan(ws, info, current, ui);
    // The same outcome, marked as run and carrying the found count, is returned on every path
    // after the scan, whether or not the report is shown.
    const CheckOutcome outcome{true, result.count};
    // Nothing found shows the entry's none-found message instead of an empty report.
    if (result.count == 0) {
        ui.Info(info.noneFoundTitle, info.noneFoundText);
        return outcome;
    }
    // Missing WAV files get one more question first. For 3 files it reads "Missing 3 WAV
    // files!!!", and declining returns without a report. Accepting puts that line at the top of
    // the report.
    if (id == CheckId::WavFilesExist) {
        const std::string missing = text::Printf("Missing %u WAV files!!!", result.count);
        if (!ui.AskYesNo(kWavFilesTitle, missing + "\n\nShow missing files ?"))
            return outcome;
        result.lines.insert(result.lines.begin(), missing);
    }
    // The report is closed right after it is shown, for every check.
    ui.ShowReport(info.reportCaption, result.lines);
    ui.CloseReport();
    return outcome;
}

}  // namespace kb::maintenance
