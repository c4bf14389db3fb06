/*
 * Runs name and path searches over the main window's working bank and lets the user jump to a
 * result. Each SearchLinesModel holds one result list and converts its lines for display by their
 * kind. TFormSearch builds four check box and list pairs from one table in List order. The button
 * or Enter runs executeSearch, which fills all four models at once. Selecting in one list clears
 * the others, double-clicking a row calls jumpTo, and Copy on the paths list puts the selected
 * paths on the clipboard.
 */
#include "assistants/search_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/core_text.h"
#include "editor/bank_models.h"
#include "editor/files_grid_model.h"
#include "editor/main_form.h"
#include "editor/multisamples_page.h"
#include "editor/record_grid.h"

namespace kb::gui {

namespace {

constexpr int kWindowWidth = 980;
constexpr int kWindowHeight = 640;
constexpr const char* kCaption = "Korvalith Bank Manager - Search Assistant";
constexpr const char* kSearchCaption = "Execute Search...";
constexpr const char* kSearchingCaption = "Searching...";
constexpr const char* kNewSearchCaption = "Execute New Search";

}  // namespace

SearchLinesModel::SearchLinesModel(Text text, QObject* parent)
    : QAbstractListModel(parent), m_text(text) {}

int SearchLinesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant SearchLinesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= m_lines.size())
        return {};
    const std::string_view line = m_lines[size_t(index.row())];
    // Record name lines go through FromRecordText and path lines through FromCore.
    return m_text == Text::RecordNames ? FromRecordText(line) : FromCore(line);
}

void SearchLinesModel::setLines(assistants::TextLines lines) {
    // The whole content is swapped, so a model reset tells views to rebuild rather than diffing
    // rows.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

TFormSearch::TFormSearch(TForm1& form) : QWidget(&form, Qt::Window), m_form(form) {
    setObjectName("TFormSearch");
    setWindowTitle(kCaption);

    m_edit = new QLineEdit;
    m_edit->setObjectName("Edit1");
    // The filter lets eventFilter take Return and Enter before the line edit does.
    m_edit->installEventFilter(this);
    // Wide enough for the longest of its captions.
    m_button = new QPushButton(kNewSearchCaption);
    m_button->setMinimumWidth(m_button->sizeHint().width());
    m_button->setText(kSearchCaption);
    m_button->setObjectName("Button1");
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, [this] { executeSearch(); });

    struct ListInfo {
        const char* box;
        const char* caption;
        bool on;
        const char* list;
        const char* title;
    };
    // The rows follow the List enum order, so infos[i] belongs to list i; only the path search
    // starts unchecked.
    const ListInfo infos[kListCount] = {
        {"CheckBoxSearchInPresetNames", "Search in PRESET names", true, "ListBoxPresets",
         "Presets"},
        {"CheckBoxSearchInSoundNames", "Search in SOUND names", true, "ListBoxSounds", "Sounds"},
        {"CheckBoxSearchInMultisampleNames", "Search in MULTISAMPLES", true, "ListBoxMultisamples",
         "Multisamples"},
        {"CheckBoxSearchInFilePath", "Search In Wav Files Path", false, "MemoFilesPath",
         "WAV files"},
    };

    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_edit, 1);
    searchRow->addWidget(m_button);
    layout->addLayout(searchRow);
    auto* boxes = new QHBoxLayout;
    auto* lists = new QGridLayout;
    for (int i = 0; i < kListCount; ++i) {
        const ListInfo& info = infos[i];
        m_scope[i] = new QCheckBox(info.caption);
        m_scope[i]->setObjectName(info.box);
        m_scope[i]->setChecked(info.on);
        boxes->addWidget(m_scope[i]);

        m_models[i] = new SearchLinesModel(
            i == kPaths ? SearchLinesModel::Text::Paths : SearchLinesModel::Text::RecordNames,
            this);
        auto* view = new QListView;
        m_lists[i] = view;
        view->setObjectName(info.list);
        view->setModel(m_models[i]);
        view->setUniformItemSizes(true);  // a search may list a million paths
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Only the paths list allows several rows to be selected, which the Copy shortcut relies
        // on.
        view->setSelectionMode(i == kPaths ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
        // The index is captured as a List value for the lambdas below.
        const auto list = List(i);
        connect(view, &QListView::doubleClicked, this,
                [this, list](const QModelIndex& index) { jumpTo(list, index.row()); });
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, list](const QItemSelection& selected) {
                    // Clearing the other lists emits their own selectionChanged with nothing
                    // selected; without this check they would in turn clear the list that was just
                    // selected.
                    if (!selected.isEmpty())
                        onSelected(list);
                });
        // The three name lists sit side by side in rows 0 and 1, while the paths list spans all
        // three columns in rows 2 and 3.
        if (i == kPaths) {
            lists->addWidget(CreateCaption(info.title), 2, 0, 1, 3);
            lists->addWidget(view, 3, 0, 1, 3);
        } else {
            lists->addWidget(CreateCaption(info.title), 0, i);
            lists->addWidget(view, 1, i);
        }
    }
    boxes->addStretch(1);
    // The name lists and the paths list share the extra height 3 to 2.
    lists->setRowStretch(1, 3);
    lists->setRowStretch(3, 2);
    layout->addLayout(boxes);
    layout->addLayout(lists, 1);

    auto* copy = new QShortcut(QKeySequence::Copy, m_lists[kPaths]);
    // Active only while the paths list has focus, so Copy elsewhere keeps its usual meaning.
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] { copySelectedPaths(); });

    resize(kWindowWidth, kWindowHeight);
}

void TFormSearch::showAssistant() {
    show();
    raise();
    activateWindow();
    m_edit->setFocus();
}

bool TFormSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter start a search.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is used up here: the text box never sees it.
            executeSearch();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormSearch::executeSearch() {
    m_edit->setEnabled(false);
    m_button->setEnabled(false);
    m_button->setText(kSearchingCaption);
    // Painted at once: the search runs to its end without letting window events through.
    m_button->repaint();
    // Old results are dropped before the search starts.
    for (SearchLinesModel* model : m_models) model->setLines({});

    // The field order is presets, sounds, multisamples and then paths, matching the check boxes.
    const assistants::SearchScope scope{
        m_scope[kPresets]->isChecked(), m_scope[kSounds]->isChecked(),
        m_scope[kMultisamples]->isChecked(), m_scope[kPaths]->isChecked()};
    assistants::SearchResults found =
        assistants::Search(m_form.workspace().working(), m_edit->text().toStdString(), scope);
    m_models[kPresets]->setLines(std::move(found.presets));
    m_models[kSounds]->setLines(std::move(found.sounds));
    m_models[kMultisamples]->setLines(std::move(found.multisamples));
    m_models[kPaths]->setLines(std::move(found.paths));

    // After the first search the button keeps the caption that its minimum width was measured for.
    m_button->setText(kNewSearchCaption);
    m_edit->setEnabled(true);
    m_button->setEnabled(true);
    m_edit->setFocus();
}

void TFormSearch::onSelected(List list) {
    for (int i = 0; i < kListCount; ++i) {
        if (i != list)
            m_lists[i]->clearSelection();
    }
}

void TFormSearch::copySelectedPaths() {
    QModelIndexList rows = m_lists[kPaths]->selectionModel()->selectedRows();
    // selectedRows() returns rows in the order they were selected; sorting copies them in list
    // order.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex& row : rows) lines << row.data().toString();
    // With nothing selected, the clipboard is left unchanged.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join('\n'));
}

void TFormSearch::jumpTo(List list, int row) {
    // The main window's selection is not moved under a running command.
    if (m_form.commandRunning() || row < 0 || row >= m_models[list]->rowCount())
        return;
    const std::string_view line = m_models[list]->lines()[size_t(row)];

    QTableView* grid = nullptr;
    RecordGridModel* model = nullptr;
    Page page = Page::Presets;
    int record = 0;
    std::optional<size_t> slot;
    if (list == kPaths) {
        const std::optional<assistants::SearchPathSlot> found =
            assistants::SearchLinePathSlot(line);
        // A path line whose multisample and slot cannot be read is ignored.
        if (!found)
            return;
        record = int(found->multisample);
        slot = found->slot;
    } else {
        const unsigned item = assistants::SearchLineItem(line);
        // A value at or above kNoSearchItem means the line names no item.
        if (item >= assistants::kNoSearchItem)
            return;
        record = int(item);
    }
    switch (list) {
        case kPresets:
            page = Page::Presets;
            grid = m_form.presetGrid();
            model = m_form.presetModel();
            break;
        case kSounds:
            page = Page::Sounds;
            grid = m_form.soundGrid();
            model = m_form.soundModel();
            break;
        // Both the multisample list and the paths list land on the multisample page.
        default:
            page = Page::Multisamples;
            grid = m_form.multisampleGrid();
            model = m_form.multisampleModel();
            break;
    }

    {
        // The guard lives only through the page switch and the row move, and it is released before
        // Refresh runs.
        ControlUpdate update(m_form.controlUpdateDepth());
        m_form.showPage(page);
        // Multisample 0 has no row: the page is shown and the selection stays.
        const int gridRow = model->rowForRecord(record);
        // A negative or out-of-range row from rowForRecord leaves the grid's selection where it
        // was.
        if (gridRow >= 0 && gridRow < model->rowCount()) {
            const QModelIndex index = model->index(gridRow, kNameColumn);
            grid->setCurrentIndex(index);
            grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
        }
    }
    m_form.Refresh(refresh::kAll);

    // The WAV slot is selected only if, after the refresh, the current multisample is the one the
    // path line named.
    if (slot && record == m_form.currentMultisample()) {
        QTableView* files = m_form.multisamplesPage()->filesGrid();
        const QModelIndex index =
            m_form.multisamplesPage()->filesModel()->index(int(*slot), FilesGridModel::kPathColumn);
        files->setCurrentIndex(index);
        files->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
}

}  // namespace kb::gui
