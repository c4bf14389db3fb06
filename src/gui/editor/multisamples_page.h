// The "Multisamples" page: the multisample grid with name editing, the files grid of the current
// multisample (key slots, rectangular row selection, pop-up commands, WAV files dropped from
// the file manager) and the comment of the current multisample.
#pragma once

#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <optional>

#include "audio/preview.h"
#include "editing/multisample_editing.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace kb::gui {

class FilesGridModel;
class MultisampleGridModel;
class PreviewPlayer;
class PreviewSlot;
class TForm1;
class WavePlot;

// The files grid's view: takes WAV files dropped from the file manager.
class FilesGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

signals:
    // Local WAV files dropped onto `row` (-1 below the last row).
    void wavFilesDropped(const QStringList& files, int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Local WAV files of a drop, or nothing when it holds anything else.
QStringList DroppedWavFiles(const class QMimeData* mime);

class MultisamplesPage : public QWidget {
    Q_OBJECT
public:
    MultisamplesPage(TForm1& form, MultisampleGridModel* gridModel, QWidget* parent = nullptr);

    // Answers the refresh bits the page shows (names and comment 4, files grid 8).
    void refresh(int mask);

    QTableView* multisampleGrid() const { return m_grid; }
    FilesGridView* filesGrid() const { return m_files; }
    FilesGridModel* filesModel() const { return m_filesModel; }
    QPlainTextEdit* comment() const { return m_comment; }
    QMenu* filesPopupMenu() const { return m_filesPopup; }

    // The placement settings of the pop-up menu's radio items.
    std::optional<editing::PlacementCriterion> criterion() const;
    uint8_t transposition() const;
    void setShowNoteNames(bool on);

    // Slots [first, last] of the files grid's selection (the current row when none).
    std::pair<size_t, size_t> selectedSlots() const;

    // The pop-up commands after their dialogs.
    void addOneFile(const QString& path);
    void placeFiles(const QStringList& files);
    void removeSelectedFiles();
    void moveOctaveDown();
    void moveOctaveUp();
    void openFileLocation();
    // Opens the placement preview for `files`; Apply places them as one step.
    void previewPlacement(const QStringList& files);

    // The preview of the selected slot: loaded into the plot (or its failure text shown there),
    // played while the left button is held on the plot or on the slot's row with Ctrl.
    void loadPreview();
    void playPreview();
    void stopPreview();
    WavePlot* wavePlot() const;
    PreviewPlayer* previewPlayer() const;
    PreviewSlot* previewSlot() const { return m_preview; }

private:
    void createPopup();
    void onDrop(const QStringList& files, int row);

    TForm1& m_form;
    MultisampleGridModel* m_gridModel;
    QTableView* m_grid = nullptr;
    QLabel* m_zoomLabel = nullptr;
    PreviewSlot* m_preview = nullptr;
    bool m_selectingToPlay = false;
    FilesGridView* m_files = nullptr;
    FilesGridModel* m_filesModel = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QMenu* m_filesPopup = nullptr;
    QActionGroup* m_criteria = nullptr;
    QActionGroup* m_transpositions = nullptr;
};

}  // namespace kb::gui
