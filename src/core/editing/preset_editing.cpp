/*
 * Applies preset-grid edits to one preset through the Edit: its name cell, and an upper's on/off
 * state and sound number.
 */
#include "editing/preset_editing.h"

namespace kb::editing {

void SetPresetName(Edit& edit, size_t p, std::string_view cell) {
    edit.preset(p).setName(cell.empty() ? kEmptyPresetName : cell);
}

bool SetUpper(Edit& edit, size_t p, size_t upper, bool on, int sound) {
    const bank::upper_parameters& current = edit.bank().presetAt(p).upper(upper);
    // The bank is compared before the Edit is asked for the preset, so an unchanged box writes
    // nothing and returns false.
    const bool soundChanges = sound >= 0 && current.soundNumber() != sound;
    if (current.isOn() == on && !soundChanges)
        return false;
    bank::upper_parameters& target = edit.preset(p).upper(upper);
    target.setOn(on);
    if (soundChanges)
        target.setSoundNumber(uint16_t(sound));
    return true;
}

}  // namespace kb::editing
