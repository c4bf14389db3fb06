/*
 * Helpers shared by the drum pages that translate between grid rows and record numbers, where
 * record = row + 1 and 0 means no record, and that set up a record grid's look and selection.
 * SelectedRecords and CurrentRecord read a grid's selection model, SelectRecord writes to it, and
 * SetUpRecordGrid configures the view they all work on.
 */
#include "editor/drum_page_support.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

namespace kb::gui {

std::vector<size_t> SelectedRecords(const QTableView* grid) {
    std::vector<size_t> records;
    if (const QItemSelectionModel* sel = grid->selectionModel()) {
        for (const QItemSelectionRange& range : sel->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                records.push_back(size_t(row) + 1);
        }
    }
    // Overlapping selection ranges give repeated rows, so the list is sorted and deduplicated:
    // rows 2..4 plus rows 3..5 give records 3,4,5,4,5,6, which become 3,4,5,6.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    // The current row is used only when no range is selected, so a bare click still counts as one
    // record.
    if (records.empty() && grid->currentIndex().isValid())
        records.push_back(size_t(grid->currentIndex().row()) + 1);
    return records;
}

size_t CurrentRecord(const QTableView* grid) {
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? size_t(current.row()) + 1 : 0;
}

void SelectRecord(QTableView* grid, size_t record) {
    if (record == 0)
        return;
    // ClearAndSelect with Rows replaces the whole selection with the full row, so later
    // SelectedRecords calls see only this record.
    const QModelIndex index = grid->model()->index(int(record) - 1, 0);
    grid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(index);
}

void SetUpRecordGrid(QTableView* grid, bool multiSelect) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setWordWrap(false);
}

}  // namespace kb::gui
