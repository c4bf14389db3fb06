/*
 * A modal picker that lists drum sample entry texts, narrows them with a search and returns the
 * drum sample of a double-clicked entry. DrumSampleSearch holds the entries and finds matches.
 * fill turns a list of entry indexes into list rows and the count label. The caller's Memory is
 * held by reference, so it must outlive the dialog. It keeps the last search text and the row of
 * the last choice for the next opening.
 */
#include "editor/drum_sample_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <numeric>

#include "app/core_text.h"

namespace kb::gui {

TFormSelectDrumSample::TFormSelectDrumSample(std::vector<std::string> entries, Memory& memory,
                                             QWidget* parent)
    : QDialog(parent), m_search_(std::move(entries)), m_memory(memory) {
    setObjectName("TFormSelectDrumSample");
    setWindowTitle("Select Drum Sample");
    m_search = new QLineEdit(this);
    m_searchButton = new QPushButton("Execute Search...", this);
    m_showAll = new QPushButton("Show All", this);
    m_list = new QListWidget(this);
    m_list->setUniformItemSizes(true);
    m_count = new QLabel(this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Non case sensitive", this), 0, 0);
    layout->addWidget(m_search, 1, 0, 1, 2);
    layout->addWidget(m_searchButton, 2, 0);
    layout->addWidget(m_showAll, 2, 1);
    layout->addWidget(m_list, 3, 0, 1, 2);
    layout->addWidget(m_count, 4, 0, 1, 2);
    resize(380, 560);

    connect(m_searchButton, &QPushButton::clicked, this, &TFormSelectDrumSample::executeSearch);
    connect(m_search, &QLineEdit::returnPressed, this, &TFormSelectDrumSample::executeSearch);
    connect(m_showAll, &QPushButton::clicked, this, &TFormSelectDrumSample::showAll);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TFormSelectDrumSample::choose);

    // The list is first filled with every entry, then narrowed by the remembered search. The
    // remembered row is restored only if it falls inside the list that results, so a row from a
    // longer earlier list is dropped.
    showAll();
    if (!m_memory.searchText.isEmpty()) {
        m_search->setText(m_memory.searchText);
        executeSearch();
    }
    if (m_memory.position >= 0 && m_memory.position < m_list->count())
        m_list->setCurrentRow(m_memory.position);
}

// indexes are positions in the search's entry list. The first shown row becomes current, and the
// label reports shown against total, for example "Found 3 from 120 items".
void TFormSelectDrumSample::fill(const std::vector<size_t>& indexes) {
    m_list->clear();
    QStringList items;
    items.reserve(qsizetype(indexes.size()));
    for (size_t i : indexes) items.push_back(FromRecordText(m_search_.entries()[i]));
    m_list->addItems(items);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_count->setText(
        QString("Found %1 from %2 items").arg(m_list->count()).arg(m_search_.entries().size()));
}

void TFormSelectDrumSample::executeSearch() {
    // The text is remembered before searching, so even a search that finds nothing is repeated at
    // the next opening.
    m_memory.searchText = m_search->text();
    fill(m_search_.find(ToRecordText(m_search->text())));
}

void TFormSelectDrumSample::showAll() {
    std::vector<size_t> all(m_search_.entries().size());
    // Fills 0, 1, ..., n-1, which makes every entry an index.
    std::iota(all.begin(), all.end(), size_t{0});
    fill(all);
}

void TFormSelectDrumSample::choose(QListWidgetItem* item) {
    if (!item)
        return;
    // The position is remembered even when the entry gives drum sample 0. In that case the dialog
    // stays open and chosen() stays 0.
    m_chosen = editing::DrumSampleFromPickerEntry(ToRecordText(item->text()));
    m_memory.position = m_list->row(item);
    if (m_chosen != 0)
        accept();
}

}  // namespace kb::gui
