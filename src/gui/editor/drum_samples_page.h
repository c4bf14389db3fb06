// The "Drum Samples" page: the drum sample grid with its pop-up menu, WAV files dropped onto it,
// and the wave view of the clicked drum sample.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "audio/preview.h"
#include "audio/preview_slot.h"
#include "bank/workspace.h"
#include "editor/drum_page_support.h"
#include "ui/ui.h"

class QLabel;
class QMenu;
class QSpinBox;

namespace kb::gui {

class WavePlot;

// Rows DS 00001..DS 32767: number, name, group, start offset, path.
class DrumSampleGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DrumSampleGridModel(const bank::Bank& bank, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void refreshAll();

private:
    const bank::Bank& m_bank;
};

// The grid takes WAV files dropped on it and hands them over with the row they fell on.
class DrumSampleGrid : public QTableView {
    Q_OBJECT
public:
    explicit DrumSampleGrid(QWidget* parent = nullptr);

signals:
    void filesDropped(size_t record, const std::vector<std::string>& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class DrumSamplesPage : public QWidget {
    Q_OBJECT
public:
    // `preview`: the Settings menu's choices for the wave view and its playback.
    DrumSamplesPage(bank::Workspace& ws, ui::Ui& ui, RefreshRequest refresh,
                    PreviewSettings preview = {}, QWidget* parent = nullptr);

    // Answers refresh::kDrumSamples (the grid and the wave view).
    void refresh(int mask);

    DrumSampleGrid* grid() const { return m_grid; }
    DrumSampleGridModel* model() const { return m_model; }
    QMenu* popupMenu() const { return m_popup; }
    WavePlot* wavePlot() const { return m_plot; }
    PreviewSlot* previewSlot() const { return m_preview; }

    // The pop-up commands, without their file dialogs.
    void removeSelected();
    void addOneFile(const std::string& path);
    size_t addFilesFrom(size_t record, const std::vector<std::string>& paths);
    void setGroupOfSelected(int group);
    void setStartOffsetOfSelected(int sectors);
    // Loads the current drum sample into the wave view (stopping what plays); played while the
    // left button is held on the view or, with Ctrl, on the sample's row.
    void showCurrentSample();

private:
    void buildPopup();

    bank::Workspace& m_ws;
    ui::Ui& m_ui;
    RefreshRequest m_refresh;
    DrumSampleGridModel* m_model = nullptr;
    DrumSampleGrid* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    WavePlot* m_plot = nullptr;
    QSpinBox* m_zoom = nullptr;
    QLabel* m_zoomLabel = nullptr;
    int m_lastZoom = 0;
    PreviewSlot* m_preview = nullptr;
};

}  // namespace kb::gui
