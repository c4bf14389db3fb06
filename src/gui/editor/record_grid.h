// Widgets the pages share: the record grid with its colours and fixed rows, drop-down lists
// over a shared record model, bold captions, and the guard against echoing control updates.
#pragma once

#include <QColor>
#include <QString>
#include <QTableView>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QTimer;

namespace kb::gui {

class RecordGridModel;

// Grid colours: 0xF0FFFF and 0xFF7070 in the platform's blue-green-red order.
inline const QColor kGridCellColour(0xFF, 0xFF, 0xF0);
inline const QColor kGridSelectedColour(0x70, 0x70, 0xFF);

// The record grids' view. With row dragging on, a row pressed and dragged onto another row is
// reported as rowDragged(from, to) (model rows) instead of moving the selection; the rows
// themselves never move on screen, so the number labels stay in order.
class RecordGridView : public QTableView {
    Q_OBJECT
public:
    explicit RecordGridView(QWidget* parent = nullptr);

    void setRowDragEnabled(bool on) { m_rowDragEnabled = on; }
    bool rowDragEnabled() const { return m_rowDragEnabled; }
    // True from the moment a press has moved far enough to be a drag until its release.
    bool draggingRow() const { return m_dragging; }
    // The row the drag would end on now, or -1.
    int dropRow() const { return m_dropRow; }

signals:
    void rowDragged(int fromRow, int toRow);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateDropRow(int y);
    void endDrag();

    bool m_rowDragEnabled = false;
    bool m_dragging = false;
    int m_dragFrom = -1;
    int m_dropRow = -1;
    QPoint m_pressAt;
    int m_lastY = 0;
    QTimer* m_autoScroll = nullptr;
};

// A grid of one record per row: one selected row, fixed row heights, the grid colours.
RecordGridView* CreateRecordGrid(RecordGridModel* model);
// A drop-down list over a shared model: no per-entry measuring, uniform popup rows.
QComboBox* CreateRecordList(QAbstractItemModel* model);
QLabel* CreateCaption(const QString& text);

// Counts nesting while the window sets controls itself, so that their change signals neither
// start another refresh nor write back what was just read.
class ControlUpdate {
public:
    explicit ControlUpdate(int& depth) : m_depth(depth) { ++m_depth; }
    ~ControlUpdate() { --m_depth; }
    ControlUpdate(const ControlUpdate&) = delete;
    ControlUpdate& operator=(const ControlUpdate&) = delete;

private:
    int& m_depth;
};

}  // namespace kb::gui
