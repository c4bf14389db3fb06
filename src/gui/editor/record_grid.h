// Widgets the pages share: the record grid with its colours and fixed rows, drop-down lists
// over a shared record model, bold captions, and the guard against echoing control updates.
#pragma once

#include <QColor>
#include <QString>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QTableView;

namespace kb::gui {

class RecordGridModel;

// Grid colours: 0xF0FFFF and 0xFF7070 in the platform's blue-green-red order.
inline const QColor kGridCellColour(0xFF, 0xFF, 0xF0);
inline const QColor kGridSelectedColour(0x70, 0x70, 0xFF);

// A grid of one record per row: one selected row, fixed row heights, the grid colours.
QTableView* CreateRecordGrid(RecordGridModel* model);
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
