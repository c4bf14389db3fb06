// The menu commands around the consistency checks, shared by the desktop and kbank: confirmation,
// the scan, then its report or its none-found message. Those that fix the bank run as one step of
// the workspace's edit history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bank/workspace.h"
#include "maintenance/checks.h"
#include "ui/ui.h"

namespace kb::maintenance {

enum class CheckId {
    DuplicatedSamples,
    DuplicatedDrumSamples,
    DuplicatedSounds,
    NonLatinChars,
    DoubledPathDelimiters,
    MultisampleNames,
    UnusedMultisamples,
    RemoveUnusedMultisamples,
    MultisampleUse,
    SoundUse,
    SoundsWithoutGroup,
    SoundsEqualGroups,
    SoundsCommonGroups,
    SameOscillatorMode,
    ReverbDamping,
    WavFilesExist,
    FreeSounds,
    FixDuplicatedSounds,
    FixStereoGroup,
};

// What a check needs beyond the bank.
enum class CheckTarget { None, CurrentSound, CurrentMultisample };

struct CheckInfo {
    CheckId id;
    std::string_view name;  // kbank check NAME
    std::string_view menuCaption;
    std::string_view confirmTitle;  // empty: runs without a question
    std::string_view confirmText;
    std::string_view reportCaption;
    std::string_view noneFoundText;
    std::string_view noneFoundTitle;
    CheckTarget target;
    bool changesBank;
};

inline constexpr std::string_view kLongTimeQuestion =
    "WARNING!!!\nFunction with Long Time Execution!\n\nAre You Sure to continue?";

// Every check; kbank lists them in this order.
std::span<const CheckInfo> CheckTable();
const CheckInfo& InfoOf(CheckId id);
// The check that kbank calls `name`, or null.
const CheckInfo* FindCheck(std::string_view name);

// The current items of the main window (sound and multisample record numbers).
struct CurrentItems {
    size_t sound = 0;
    size_t multisample = 0;
};

struct CheckOutcome {
    bool ran = false;    // false when the user said No to the first question
    uint32_t count = 0;  // findings
};

// Runs the menu command of `id` on the working bank: asks first where the check asks (No ends it),
// runs the scan, then shows its report, or its none-found message when it found nothing.
CheckOutcome RunCheckCommand(bank::Workspace& ws, CheckId id, const CurrentItems& current,
                             ui::Ui& ui);

}  // namespace kb::maintenance
