// The batch-removal dialogs: a range of multisamples, sounds or presets reset to defaults.
#pragma once

#include <QDialog>
#include <cstddef>
#include <functional>

#include "ui/ui.h"

class QPushButton;
class QSpinBox;

namespace kb::gui {

// Modal results of the batch dialogs.
inline constexpr int kDialogConfirmed = 6;
inline constexpr int kDialogCancelled = 2;

// From and To follow each other so that From <= To always holds. "Remove..." asks "Are You
// Sure ?" and on Yes removes records From .. To - 1 (To itself stays); the dialog then closes
// with 6 whatever the answer, "Cancel" closes with 2.
class RangeRemovalForm : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Multisamples, Sounds, Presets };
    using Remove = std::function<void(size_t from, size_t to)>;

    RangeRemovalForm(Kind kind, int current, ui::Ui& ui, Remove remove, QWidget* parent = nullptr);

    QSpinBox* fromBox() const { return m_from; }
    QSpinBox* toBox() const { return m_to; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void onRemove();

    Kind m_kind;
    ui::Ui& m_ui;
    Remove m_removeRange;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_cancel = nullptr;
};

class TDeleteMultipleMultisampleForm : public RangeRemovalForm {
    Q_OBJECT
public:
    TDeleteMultipleMultisampleForm(int currentMultisample, ui::Ui& ui, Remove remove,
                                   QWidget* parent = nullptr)
        : RangeRemovalForm(Kind::Multisamples, currentMultisample, ui, std::move(remove), parent) {}
};

class TDeleteMultiProgramForm : public RangeRemovalForm {
    Q_OBJECT
public:
    TDeleteMultiProgramForm(int currentSound, ui::Ui& ui, Remove remove, QWidget* parent = nullptr)
        : RangeRemovalForm(Kind::Sounds, currentSound, ui, std::move(remove), parent) {}
};

class TDeleteMultiPresetForm : public RangeRemovalForm {
    Q_OBJECT
public:
    TDeleteMultiPresetForm(ui::Ui& ui, Remove remove, QWidget* parent = nullptr)
        : RangeRemovalForm(Kind::Presets, 0, ui, std::move(remove), parent) {}
};

// Shows `dialog` modally and returns its result, or 2 without showing it while another dialog
// of the same guard is open.
int ExecOnce(QDialog& dialog, bool& openGuard);

}  // namespace kb::gui
