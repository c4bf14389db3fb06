/*
 * Copies presets and sounds from a second, manager bank into the working bank through an Edit.
 * Presets are copied byte for byte. A sound is copied whole, and then SoundCopier remaps each
 * zone's multisample number, either reusing a working-bank multisample with the same name or
 * filling a free one with the manager's name, comment and paths. One SoundCopier keeps its name
 * map and free list across a whole run, so a multisample brought over once is found by name for
 * later sounds. Runs stop before index 9998, and zones left without a multisample are reported
 * once at the end.
 */
#include "editing/manager_copy.h"

#include <algorithm>
#include <cstring>

namespace kb::editing {

namespace {

// Copying stops when either the target or the source position reaches this index.
constexpr size_t kLastCopyIndex = 9998;

// Free means every one of the multisample's paths is empty.
bool multisampleIsFree(const bank::Bank& b, size_t m) {
    for (const std::string& p : b.multisamplePaths(m)) {
        if (!bank::isEmptyPath(p)) return false;
    }
    return true;
}

}  // namespace

bool ConfirmSameBankInfo(const bank::Bank& working, const bank::Bank& manager, ui::Ui& ui) {
    // Equal info bytes pass without asking the user.
    if (std::memcmp(working.fileInfo().bytes, manager.fileInfo().bytes, bank::kBankFileInfoSize) == 0) return true;
    return ui.AskYesNo("WARNING!!!", "Both bank is not have the same bank info content!\n Continue ?");
}

void CopyPreset(Edit& edit, const bank::Bank& manager, size_t target, size_t source) {
    edit.preset(target) = manager.presetAt(source);
}

SoundCopier::SoundCopier(Edit& edit, const bank::Bank& manager) : m_edit(edit), m_manager(manager) {
    const bank::Bank& b = edit.bank();
    // Multisample 0 is never indexed or freed. Free numbers are pushed highest first, so back() is
    // the lowest free number.
    for (size_t m = bank::kMultisampleCount - 1; m >= 1; --m) {
        m_byName[b.multisampleAt(m).name()].insert(m);
        if (multisampleIsFree(b, m)) m_free.push_back(m);
    }
}

size_t SoundCopier::resolve(uint16_t source) {
    // 0 and numbers outside the list resolve to 0.
    if (source == 0 || source >= bank::kMultisampleCount) return 0;
    const bank::s3_multisample_in_bank_file_V1& from = m_manager.multisampleAt(source);
    const std::string name = from.name();
    // Any working multisample with the same name is reused, including one this copier filled
    // earlier.
    if (auto it = m_byName.find(name); it != m_byName.end()) return *it->second.begin();
    if (m_free.empty()) {
        ++m_missing;
        return 0;
    }
    const size_t m = m_free.back();
    m_free.pop_back();
    auto& to = m_edit.multisample(m);
    // The free multisample's old name leaves the map, so it is no longer found under that name.
    if (auto old = m_byName.find(to.name()); old != m_byName.end()) {
        old->second.erase(m);
        if (old->second.empty()) m_byName.erase(old);
    }
    // The name and the 240 bytes that follow it at offset 24 (the comment).
    std::memcpy(to.bytes + to.kNameOffset, from.bytes + from.kNameOffset, from.kNameSize);
    std::memcpy(to.bytes + to.kCommentOffset, from.bytes + from.kCommentOffset, from.kCommentSize);
    for (size_t k = 0; k < bank::kSlotsPerMultisample; ++k) {
        const std::string& path = m_manager.multisamplePath(source, k);
        // Only differing paths are written, so unchanged ones are not recorded by the edit.
        if (m_edit.bank().multisamplePath(m, k) != path) m_edit.multisamplePath(m, k) = path;
    }
    m_byName[name].insert(m);
    ++m_copied;
    return m;
}

void SoundCopier::copy(size_t target, size_t source) {
    bank::blend& sound = m_edit.sound(target);
    sound = m_manager.soundAt(source);
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        // resolve may fill a free multisample for each zone; a result of 0 leaves the zone with no
        // multisample.
        sound.zone(z).setMultisample(static_cast<uint16_t>(resolve(m_manager.soundAt(source).zone(z).multisample())));
    }
}

void SoundCopier::reportMissing(ui::Ui& ui) const {
    // One message sums the unresolved zones across every sound this copier handled.
    if (m_missing == 0) return;
    ui.Error("Error", "No free multisample in main bank!\n" + std::to_string(m_missing) +
                          " zone(s) set to \"No Multisample\".");
}

size_t CopyPresetsDown(Edit& edit, const bank::Bank& manager, size_t target, size_t source, int& count,
                       ui::Ui& ui) {
    size_t copied = 0;
    // count is decremented per copy, so afterwards it holds how many were not copied; e.g. target
    // 9996 with count 5 copies 9996 and 9997 and leaves 3.
    while (count >= 1) {
        if (target + copied >= kLastCopyIndex || source + copied >= kLastCopyIndex) {
            ui.Info("Bank Manager", "Not possible!\nThis is last preset position!");
            break;
        }
        CopyPreset(edit, manager, target + copied, source + copied);
        --count;
        ++copied;
    }
    return copied;
}

size_t CopySoundsDown(Edit& edit, const bank::Bank& manager, size_t target, size_t source, int& count,
                      ui::Ui& ui) {
    // One copier serves the whole run, so a multisample brought over for one sound is reused by
    // the sounds that follow.
    SoundCopier copier(edit, manager);
    size_t copied = 0;
    while (count >= 1) {
        if (target + copied >= kLastCopyIndex || source + copied >= kLastCopyIndex) {
            ui.Info("Bank Manager", "Not possible!\nThis is last program position!");
            break;
        }
        copier.copy(target + copied, source + copied);
        --count;
        ++copied;
    }
    copier.reportMissing(ui);
    return copied;
}

}  // namespace kb::editing
