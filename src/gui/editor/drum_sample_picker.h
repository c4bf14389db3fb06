// TFormSelectDrumSample: picks a drum sample for a zone from a searchable list. The last search
// text and the last chosen position are kept for the next opening.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "editing/drum_editing.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kb::gui {

class TFormSelectDrumSample : public QDialog {
    Q_OBJECT
public:
    // What the picker remembers between openings.
    struct Memory {
        QString searchText;
        int position = -1;  // row in the last shown list
    };

    TFormSelectDrumSample(std::vector<std::string> entries, Memory& memory,
                          QWidget* parent = nullptr);

    // The drum sample of the double-clicked entry once accepted, else 0.
    size_t chosen() const { return m_chosen; }

    QLineEdit* searchField() const { return m_search; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* showAllButton() const { return m_showAll; }
    QListWidget* list() const { return m_list; }
    QLabel* countLabel() const { return m_count; }

    void executeSearch();
    void showAll();

private:
    void fill(const std::vector<size_t>& indexes);
    void choose(QListWidgetItem* item);

    editing::DrumSampleSearch m_search_;
    Memory& m_memory;
    QLineEdit* m_search = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_showAll = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_count = nullptr;
    size_t m_chosen = 0;
};

}  // namespace kb::gui
