// Copies from the manager bank into the working bank: presets as they are, and sounds with the
// multisamples their zones use (found by name or copied into a free multisample).
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "editing/edit_history.h"
#include "ui/ui.h"

namespace kb::editing {

// Preset copies: asks "Both bank is not have the same bank info content!\n Continue ?" (caption
// "WARNING!!!") when the two banks' bank_file_info differ; false on No.
bool ConfirmSameBankInfo(const bank::Bank& working, const bank::Bank& manager, ui::Ui& ui);

// Copies manager preset `source` over working preset `target`; the uppers keep their sound
// numbers, so the preset then plays the working bank's sounds of those numbers.
void CopyPreset(Edit& edit, const bank::Bank& manager, size_t target, size_t source);

// Copies sounds from the manager bank with their multisamples. One copier serves one command, so
// that a command of many copies finds names and free multisamples through indexes built once.
class SoundCopier {
public:
    SoundCopier(Edit& edit, const bank::Bank& manager);

    // Copies manager sound `source` over working sound `target` and gives each zone the working
    // bank's multisample of the same name, copying the manager's multisample into the first
    // free one when none has it. A zone for which neither is possible gets 0 ("No Multisample").
    void copy(size_t target, size_t source);

    // Zones left at 0 because no multisample was free, over every copy so far.
    size_t zonesWithoutMultisample() const { return m_missing; }
    size_t multisamplesCopied() const { return m_copied; }

    // Shows "No free multisample in main bank!" (caption "Error") once, with the number of zones
    // that were left at "No Multisample", when any were. Call at the end of the command.
    void reportMissing(ui::Ui& ui) const;

private:
    size_t resolve(uint16_t managerMultisample);

    Edit& m_edit;
    const bank::Bank& m_manager;
    std::unordered_map<std::string, std::set<size_t>> m_byName;  // working bank: name -> numbers
    std::vector<size_t> m_free;                         // free working multisamples, highest first
    size_t m_missing = 0;
    size_t m_copied = 0;
};

// The +X commands: copies pairs (target + i, source + i) while `count` is at least 1, counting it
// down; stops with "Not possible!\nThis is last preset position!" (or "...program position!",
// caption "Bank Manager") when either index reaches 9998. Returns the pairs copied.
size_t CopyPresetsDown(Edit& edit, const bank::Bank& manager, size_t target, size_t source, int& count,
                       ui::Ui& ui);
size_t CopySoundsDown(Edit& edit, const bank::Bank& manager, size_t target, size_t source, int& count,
                      ui::Ui& ui);

}  // namespace kb::editing
