// The files grid of the multisample page: one row per key slot of the current multisample,
// no header. Column 0 the slot's note, column 1 a key picture, column 2 the slot's WAV path.
#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <array>

#include "bank/bank.h"

namespace kb::gui {

class FilesGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNoteColumn = 0, kKeyColumn, kPathColumn, kColumnCount };

    // `bank` must outlive the model.
    explicit FilesGridModel(const bank::Bank& bank, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows multisample m (1..9999).
    void setMultisample(int m);
    int multisample() const { return m_multisample; }
    // Column 0: note names ("C 5") when on, note numbers ("60") when off.
    void setShowNoteNames(bool on);
    bool showNoteNames() const { return m_showNoteNames; }
    // Every row may have changed.
    void refreshAll();

private:
    const bank::Bank& m_bank;
    int m_multisample = 1;
    bool m_showNoteNames = false;
    std::array<QPixmap, 3> m_keys;
};

}  // namespace kb::gui
