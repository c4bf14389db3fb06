// TPlacementPreviewForm: shows, before anything changes, which key slot each chosen WAV file
// would take under a naming criterion and transposition, the files that match no slot and the
// slots several files compete for. Apply accepts the dialog; the caller then places the files.
#pragma once

#include <QDialog>
#include <QStringList>

#include "editing/multisample_editing.h"

class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace kb::gui {

class TPlacementPreviewForm : public QDialog {
    Q_OBJECT
public:
    enum Column { kSlotColumn = 0, kNoteColumn, kKeyColumn, kFileColumn, kColumnCount };

    TPlacementPreviewForm(QStringList files, editing::PlacementCriterion criterion,
                          uint8_t transposition, QWidget* parent = nullptr);

    editing::PlacementCriterion criterion() const;
    uint8_t transposition() const;
    const editing::PlacementPlan& plan() const { return m_plan; }

    QTableWidget* slotTable() const { return m_slots; }
    QListWidget* unmatchedList() const { return m_unmatched; }
    QLabel* summary() const { return m_summary; }
    QComboBox* criterionList() const { return m_criterion; }
    QComboBox* transpositionList() const { return m_transposition; }

private:
    void recompute();

    QStringList m_files;
    std::vector<std::string> m_paths;
    editing::PlacementPlan m_plan;
    QComboBox* m_criterion = nullptr;
    QComboBox* m_transposition = nullptr;
    QTableWidget* m_slots = nullptr;
    QListWidget* m_unmatched = nullptr;
    QLabel* m_summary = nullptr;
};

}  // namespace kb::gui
