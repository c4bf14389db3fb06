// The "Drum Instruments" page: the drum instrument grid with editable names and the property box
// of the current instrument, each control writing its field at once.
#pragma once

#include <QAbstractListModel>
#include <QWidget>
#include <array>

#include "bank/workspace.h"
#include "editing/drum_editing.h"
#include "editor/drum_page_support.h"
#include "ui/ui.h"

class QComboBox;
class QMenu;
class QPushButton;
class QSlider;
class QTableView;

namespace kb::gui {

class DrumRecordGridModel;

// Item 0 "No Multisample", item k "DMS %04d %s": shared by the three drum multisample lists.
class DrumMultisampleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DrumMultisampleListModel(const bank::Bank& bank, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void refreshAll();

private:
    const bank::Bank& m_bank;
};

class DrumInstrumentsPage : public QWidget {
    Q_OBJECT
public:
    DrumInstrumentsPage(bank::Workspace& ws, ui::Ui& ui, RefreshRequest refresh,
                        QWidget* parent = nullptr);

    // Answers refresh::kDrumInstrumentLists (the drum multisample lists) and
    // kDrumInstrumentProperties (the grid and the property box).
    void refresh(int mask);

    QTableView* grid() const { return m_grid; }
    DrumRecordGridModel* model() const { return m_model; }
    QMenu* popupMenu() const { return m_popup; }
    size_t currentInstrument() const;
    // The control of a field: a QComboBox or a QSlider.
    QWidget* control(editing::DrumInstrumentField f) const { return m_controls[size_t(f)]; }
    QComboBox* multisampleList(size_t n) const { return m_lists[n]; }
    QPushButton* deleteButton(size_t n) const { return m_delete[n]; }
    QPushButton* nextButton(size_t n) const { return m_next[n]; }  // n = 1, 2
    QPushButton* nameButton() const { return m_nameButton; }

    void setField(editing::DrumInstrumentField f, int value);
    void removeSelected();
    void nameFromFirstMultisample();

private:
    void showProperties();

    bank::Workspace& m_ws;
    ui::Ui& m_ui;
    RefreshRequest m_refresh;
    DrumRecordGridModel* m_model = nullptr;
    DrumMultisampleListModel* m_listModel = nullptr;
    QTableView* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    std::array<QWidget*, 18> m_controls{};
    std::array<QComboBox*, 3> m_lists{};
    std::array<QPushButton*, 3> m_delete{};
    std::array<QPushButton*, 3> m_next{};
    QPushButton* m_nameButton = nullptr;
    int m_updating = 0;
};

}  // namespace kb::gui
