// TFormSearch: the search assistant window. Finds presets, sounds and multisamples by part of
// their name and WAV files by part of their path in the working bank (assistants::Search), and
// moves the main window to a found item. One window lives for the whole run; its results stay
// until the next search.
#pragma once

#include <QAbstractListModel>
#include <QWidget>

#include "assistants/search.h"

class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace kb::gui {

class TForm1;

// One result list: the lines of a search, shown as they were when it ran.
class SearchLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Name lines hold record names (Latin-1); path lines are UTF-8.
    enum class Text { RecordNames, Paths };
    explicit SearchLinesModel(Text text, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setLines(assistants::TextLines lines);
    const assistants::TextLines& lines() const { return m_lines; }

private:
    Text m_text;
    assistants::TextLines m_lines;
};

class TFormSearch : public QWidget {
    Q_OBJECT
public:
    enum List { kPresets = 0, kSounds, kMultisamples, kPaths, kListCount };

    // `form` gives the bank searched and the pages jumped to; the window is its child.
    explicit TFormSearch(TForm1& form);

    // "Open Search Assistant...": shows the window (again) and puts the focus into the text box.
    void showAssistant();
    // Button1, and Enter in the text box.
    void executeSearch();
    // Moves the main window to the item of `row` in `list`: its page, its row and a refresh.
    // Path lines go to the multisample page with their slot selected in the files grid.
    void jumpTo(List list, int row);

    QLineEdit* searchText() const { return m_edit; }
    QPushButton* searchButton() const { return m_button; }
    QCheckBox* scopeBox(List list) const { return m_scope[list]; }
    QListView* resultList(List list) const { return m_lists[list]; }
    SearchLinesModel* resultModel(List list) const { return m_models[list]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSelected(List list);
    void copySelectedPaths();

    TForm1& m_form;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_button = nullptr;
    QCheckBox* m_scope[kListCount] = {};
    QListView* m_lists[kListCount] = {};
    SearchLinesModel* m_models[kListCount] = {};
};

}  // namespace kb::gui
