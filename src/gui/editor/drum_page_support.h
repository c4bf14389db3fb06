// What the three drum pages share: the main window's refresh request and the selection helpers.
#pragma once

#include <QTableView>
#include <functional>
#include <vector>

namespace kb::gui {

// Asks the main window to refresh by a mask of refresh:: bits.
using RefreshRequest = std::function<void(int mask)>;

// The record numbers of the selected rows of `grid` (record = row + 1), in order; the current
// row when nothing is selected.
std::vector<size_t> SelectedRecords(const QTableView* grid);
// The record of the current row, 0 when there is none.
size_t CurrentRecord(const QTableView* grid);
// Puts the current row on `record` and shows it.
void SelectRecord(QTableView* grid, size_t record);
// A grid of fixed-height rows with whole-row selection.
void SetUpRecordGrid(QTableView* grid, bool multiSelect);

}  // namespace kb::gui
