#include "editor/record_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTableView>

#include "editor/bank_models.h"

namespace kb::gui {

namespace {

constexpr int kNumberColumnWidth = 64;
constexpr int kListMinimumCharacters = 22;
constexpr int kListVisibleItems = 24;

}  // namespace

QTableView* CreateRecordGrid(RecordGridModel* model) {
    auto* grid = new QTableView;
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setColumnWidth(kNumberColumn, kNumberColumnWidth);
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Base, kGridCellColour);
    colours.setColor(QPalette::Highlight, kGridSelectedColour);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    grid->setPalette(colours);
    grid->setCurrentIndex(model->index(0, kNameColumn));
    return grid;
}

QComboBox* CreateRecordList(QAbstractItemModel* model) {
    auto* list = new QComboBox;
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(kListMinimumCharacters);
    list->setMaxVisibleItems(kListVisibleItems);
    if (auto* view = qobject_cast<QListView*>(list->view()))
        view->setUniformItemSizes(true);
    list->setModel(model);
    return list;
}

QLabel* CreateCaption(const QString& text) {
    auto* caption = new QLabel(text);
    caption->setTextFormat(Qt::PlainText);  // "<<  COPY  <<" is no markup
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    return caption;
}

}  // namespace kb::gui
