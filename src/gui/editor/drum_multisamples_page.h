// The "Drum Multisamples" page: the drum multisample grid with its editable names and the grid of
// the 32 velocity zones of the current one, edited with the mouse, the keypad and pop-up menus.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <string>

#include "bank/workspace.h"
#include "editing/drum_editing.h"
#include "editor/drum_page_support.h"
#include "editor/drum_sample_picker.h"
#include "ui/ui.h"

class QMenu;
class QPushButton;

namespace kb::gui {

// Rows DM0001..DM9999 (or DI0001..DI9999): number, group, editable name. The name is written
// through `rename`, which the page turns into one history step.
class DrumRecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Multisamples, Instruments };
    using Rename = std::function<void(size_t record, const std::string& name)>;

    DrumRecordGridModel(const bank::Bank& bank, Kind kind, Rename rename,
                        QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void refreshAll();

private:
    const bank::Bank& m_bank;
    Kind m_kind;
    Rename m_rename;
};

// The 32 zones of one drum multisample.
class DrumZoneModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kZone = 0, kSample, kBar, kVelo, kVolume, kTune, kPath, kColumnCount };

    explicit DrumZoneModel(const bank::Bank& bank, QObject* parent = nullptr);
    void setMultisample(size_t dm);
    size_t multisample() const { return m_dm; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void refreshAll();

private:
    const bank::Bank& m_bank;
    size_t m_dm = 1;
};

class DrumMultisamplesPage;

// The zone grid: double-clicks, right-button drags and keys go to the page.
class DrumZoneGrid : public QTableView {
    Q_OBJECT
public:
    explicit DrumZoneGrid(DrumMultisamplesPage& page, QWidget* parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    DrumMultisamplesPage& m_page;
    // The right-button drag: its zone and field, the height it started at, and the edit that
    // collects it as one step.
    bool m_dragging = false;
    bool m_dragMoved = false;
    size_t m_dragZone = 0;
    editing::ZoneField m_dragField = editing::ZoneField::Velocity;
    int m_dragStartY = 0;
    std::unique_ptr<editing::Edit> m_dragEdit;
    // Keypad digits typed with Ctrl held in the Velo column.
    std::string m_digits;
};

class DrumMultisamplesPage : public QWidget {
    Q_OBJECT
public:
    DrumMultisamplesPage(bank::Workspace& ws, ui::Ui& ui, RefreshRequest refresh,
                         QWidget* parent = nullptr);

    // Answers refresh::kDrumMultisamples (both grids) and kDrumSamples (the zone grid).
    void refresh(int mask);

    QTableView* grid() const { return m_grid; }
    DrumZoneGrid* zoneGrid() const { return m_zoneGrid; }
    DrumRecordGridModel* model() const { return m_model; }
    DrumZoneModel* zoneModel() const { return m_zoneModel; }
    QMenu* popupMenu() const { return m_popup; }
    QMenu* zonePopupMenu() const { return m_zonePopup; }
    QPushButton* nameFromSampleButton() const { return m_nameFromSample; }
    size_t currentMultisample() const;
    size_t currentZone() const;  // 0..31
    TFormSelectDrumSample::Memory& pickerMemory() { return m_pickerMemory; }
    // Runs the picker for a zone; by default a modal TFormSelectDrumSample. Tests replace it.
    using PickerRunner = std::function<size_t(std::vector<std::string> entries)>;
    void setPickerRunner(PickerRunner runner) { m_picker = std::move(runner); }

    // Commands of the pop-up menus and the zone grid.
    void removeSelected();
    void nameFromCurrentSample();
    void setGroup(int group);
    void velocitiesFromZoneNames();
    void deleteZone(size_t z);
    void deleteZoneMoveUp(size_t z);
    void insertZone(size_t z);
    void autoAssign(size_t z);
    void pickSample(size_t z);
    void resetField(size_t z, editing::ZoneField field);
    void stepField(size_t z, editing::ZoneField field, int delta);
    void setVelocity(size_t z, uint64_t value);

    bank::Workspace& workspace() { return m_ws; }
    void zonesChanged();

private:
    bank::Workspace& m_ws;
    ui::Ui& m_ui;
    RefreshRequest m_refresh;
    DrumRecordGridModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    DrumZoneModel* m_zoneModel = nullptr;
    DrumZoneGrid* m_zoneGrid = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_zonePopup = nullptr;
    QPushButton* m_nameFromSample = nullptr;
    TFormSelectDrumSample::Memory m_pickerMemory;
    PickerRunner m_picker;
};

// The zone field a column edits, or false for the other columns.
bool ZoneFieldOfColumn(int column, editing::ZoneField& field);

}  // namespace kb::gui
