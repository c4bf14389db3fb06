// The "Presets" page: the preset grid with name editing, the "Uppers" box of the current preset
// (eight on/off boxes and sound lists) and the inner page "Preset manager", which copies presets
// from the manager bank. Every change is one step of the edit history.
#pragma once

#include <QWidget>
#include <array>

#include "bank/layout.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace kb::gui {

class PresetGridModel;
class RecordGridView;
class SoundListModel;
class TForm1;

class PresetsPage : public QWidget {
    Q_OBJECT
public:
    PresetsPage(TForm1& form, PresetGridModel* presets, PresetGridModel* managerPresets,
                SoundListModel* sounds, QWidget* parent = nullptr);

    // The eight upper boxes of the current preset.
    void showUppers();

    RecordGridView* presetGrid() const { return m_grid; }
    RecordGridView* managerGrid() const { return m_managerGrid; }
    QCheckBox* upperOnBox(size_t upper) const { return m_upperOn[upper]; }
    QComboBox* upperSoundList(size_t upper) const { return m_upperSound[upper]; }
    QPushButton* executeButton() const { return m_execute; }
    QPushButton* executeDownButton() const { return m_executeDown; }
    QPushButton* executeXDownButton() const { return m_executeXDown; }
    QSpinBox* counter() const { return m_counter; }

    // The three copy buttons: current manager preset to current preset.
    void copyOne();
    void copyOneAndMoveDown();
    void copyXAndMoveDown();

private:
    void onUpperChanged(size_t upper);
    // Puts both grids on these preset indices (no refresh of their own).
    void moveGridsTo(size_t target, size_t source);

    TForm1& m_form;
    RecordGridView* m_grid = nullptr;
    RecordGridView* m_managerGrid = nullptr;
    std::array<QCheckBox*, bank::kUppersPerPreset> m_upperOn{};
    std::array<QComboBox*, bank::kUppersPerPreset> m_upperSound{};
    QPushButton* m_execute = nullptr;
    QPushButton* m_executeDown = nullptr;
    QPushButton* m_executeXDown = nullptr;
    QSpinBox* m_counter = nullptr;
};

}  // namespace kb::gui
