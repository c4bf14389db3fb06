/*
 * Builds the multisamples page. On the left is a record grid of multisamples. On the right is a
 * grid of the current multisample's key slots, above tabs holding a wave plot/player and the
 * comment editor. Each change goes through a labelled workspace edit and then a form Refresh with
 * a mask, and refresh() reloads names, comment and the files model from the working bank. The
 * files grid takes dropped local WAV files and has a pop-up menu; its two radio groups supply the
 * criterion and transposition that auto placement by name uses. Selecting a slot row, or
 * Ctrl-pressing it, builds a preview request from that slot and loads it into the preview slot.
 */
#include "editor/multisamples_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <QScopedValueRollback>

#include "audio/preview_player.h"
#include "audio/preview_slot.h"
#include "audio/wave_plot.h"
#include "editor/commands_preview.h"

#include <QActionGroup>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "bank/workspace.h"
#include "editor/bank_models.h"
#include "editor/file_filter.h"
#include "editor/files_grid_model.h"
#include "editor/main_form.h"
#include "editor/placement_preview.h"
#include "editor/record_grid.h"

namespace kb::gui {

namespace {

// Passed through QtFileFilter to the single-file and multi-file open dialogs of the pop-up menu.
constexpr const char* kWavFilter = "Standard WAV audio files 16b/48k/Mono/Stereo (*.wav)|*.WAV";
constexpr int kNoteColumnWidth = 48;
constexpr int kKeyColumnWidth = 44;

// Pairs each placement criterion with its menu caption; the array order sets the menu order, and
// createPopup checks NoteNumber first.
struct CriterionItem {
    editing::PlacementCriterion criterion;
    const char* caption;
};
const CriterionItem kCriterionItems[] = {
    {editing::PlacementCriterion::NoteNumber, "Note NUMBER from 000 to 127 (\" XXX\")"},
    {editing::PlacementCriterion::NoteNameBlank, "Note NAME from C 0 to G10 (C#4),(D 3),(E 10)"},
    {editing::PlacementCriterion::NoteName, "Note NAME from C0 to G10 (C#4),(D3),(E10)"},
    {editing::PlacementCriterion::NoteNameLower,
     "Note NAME from c0 to g10 (c#4),(d3),(e10) - b for Si"},
};
// Each caption is also parsed with QString::toInt to give its action's semitone data, so "+12"
// becomes 12 and "-48" becomes -48; only "0" starts checked.
const char* const kTranspositionItems[] = {"-48", "-36", "-24", "-12", "0",
                                           "+12", "+24", "+36", "+48"};

// Converts each Qt path with ToCorePath and keeps the input order.
std::vector<std::string> corePaths(const QStringList& files) {
    std::vector<std::string> paths;
    paths.reserve(size_t(files.size()));
    for (const QString& f : files) paths.push_back(ToCorePath(f));
    return paths;
}

}  // namespace

// All or nothing: one non-local URL, one suffix other than wav in any case, or one entry that is
// not a regular file empties the whole result. A null mime or one without URLs also gives an empty
// list, which the drag handlers treat as a refusal.
QStringList DroppedWavFiles(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return {};
    QStringList files;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.suffix().compare("wav", Qt::CaseInsensitive) != 0 || !info.isFile())
            return {};
        files << path;
    }
    return files;
}

// The drag is accepted only when every dropped item qualifies, and as a copy, so the source files
// stay where they are.
void FilesGridView::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedWavFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Each move repeats the same test, so the drag keeps showing a copy while it passes over the rows.
void FilesGridView::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedWavFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FilesGridView::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedWavFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // indexAt gives an invalid index below the last row, so row is -1 there and onDrop keeps the
    // current selection.
    emit wavFilesDropped(files, indexAt(event->position().toPoint()).row());
}

MultisamplesPage::MultisamplesPage(TForm1& form, MultisampleGridModel* gridModel, QWidget* parent)
    : QWidget(parent), m_form(form), m_gridModel(gridModel) {
    auto* layout = new QHBoxLayout(this);
    m_grid = CreateRecordGrid(gridModel);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The grid model calls this with the edited multisample's row; the rename becomes one named
    // workspace edit, and refreshing kMultisamples redraws the names grid.
    gridModel->setNameEditor([this](int m, const QString& text) {
        m_form.workspace().edit("Multisample name", [&](editing::Edit& e) {
            editing::SetMultisampleName(e, size_t(m), ToRecordText(text));
        });
        m_form.Refresh(refresh::kMultisamples);
    });
    layout->addWidget(m_grid, 2);

    auto* right = new QVBoxLayout;
    // The model reads the workspace's working bank; refresh() chooses which multisample it shows
    // through setMultisample.
    m_filesModel = new FilesGridModel(form.workspace().working(), this);
    m_files = new FilesGridView;
    m_files->setObjectName("filesGrid");
    m_files->setModel(m_filesModel);
    m_files->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_files->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files->setWordWrap(false);
    m_files->horizontalHeader()->hide();
    m_files->verticalHeader()->hide();
    // A fixed row height of the font height plus 4 pixels keeps every slot row the same size.
    m_files->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_files->verticalHeader()->setDefaultSectionSize(m_files->fontMetrics().height() + 4);
    m_files->horizontalHeader()->setStretchLastSection(true);
    m_files->setColumnWidth(FilesGridModel::kNoteColumn, kNoteColumnWidth);
    m_files->setColumnWidth(FilesGridModel::kKeyColumn, kKeyColumnWidth);
    // Item views receive drop events on their viewport, so both the view and the viewport must
    // accept drops; the drop itself is handled in FilesGridView, hence DropOnly and no indicator.
    m_files->setAcceptDrops(true);
    m_files->viewport()->setAcceptDrops(true);
    m_files->setDropIndicatorShown(false);
    m_files->setDragDropMode(QAbstractItemView::DropOnly);
    QPalette colours = m_files->palette();
    colours.setColor(QPalette::Base, kGridCellColour);
    colours.setColor(QPalette::Highlight, kGridSelectedColour);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    m_files->setPalette(colours);
    // Row 0 starts as the current row, so selectedSlots and loadPreview have a slot before any
    // click.
    m_files->setCurrentIndex(m_filesModel->index(0, FilesGridModel::kPathColumn));
    connect(m_files, &FilesGridView::wavFilesDropped, this,
            [this](const QStringList& files, int row) { onDrop(files, row); });
    right->addWidget(m_files, 3);

    auto* inner = new QTabWidget;
    auto* player = new QWidget;
    auto* playerLayout = new QGridLayout(player);
    auto* plot = new WavePlot;
    plot->setObjectName("wavePlot");
    m_zoomLabel = new QLabel(plot->ZoomText());
    auto* zoomUp = new QToolButton;
    zoomUp->setArrowType(Qt::UpArrow);
    auto* zoomDown = new QToolButton;
    zoomDown->setArrowType(Qt::DownArrow);
    connect(zoomUp, &QToolButton::clicked, plot, [plot] { plot->Zoom(true); });
    connect(zoomDown, &QToolButton::clicked, plot, [plot] { plot->Zoom(false); });
    connect(plot, &WavePlot::zoomChanged, m_zoomLabel, &QLabel::setText);
    playerLayout->addWidget(plot, 0, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    playerLayout->addWidget(zoomUp, 0, 1);
    playerLayout->addWidget(zoomDown, 1, 1);
    playerLayout->addWidget(m_zoomLabel, 2, 1, Qt::AlignTop);
    playerLayout->setColumnStretch(2, 1);
    playerLayout->setRowStretch(3, 1);
    m_preview = new PreviewSlot(form.userInterface(), MenuPreviewSettings(form), plot, this);
    inner->addTab(player, "Current WAV file Plot/Player");
    // Switching tabs reloads the preview only when the player tab becomes the visible one.
    connect(inner, &QTabWidget::currentChanged, this, [this, player, inner] {
        if (inner->currentWidget() == player) loadPreview();
    });
    // m_selectingToPlay is set only by the Ctrl-press handler. This keeps its own selection change
    // from loading the preview here before it loads and plays explicitly.
    connect(m_files->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selectingToPlay) loadPreview();
    });
    // Ctrl + press on a slot loads it and plays it while the button is held.
    PlayWhileCtrlPressed(
        m_files,
        [this](int row) {
            {
                // The rollback puts the flag back to false when this inner block ends, so only
                // SelectOnlyRow runs with it set.
                const QScopedValueRollback selecting(m_selectingToPlay, true);
                SelectOnlyRow(m_files, row);
            }
            loadPreview();
            playPreview();
        },
        [this] { stopPreview(); });
    m_comment = new QPlainTextEdit;
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        // Returns early while the form is updating controls, so text set from the bank does not
        // come back as an edit.
        if (m_form.updatingControls())
            return;
        QString text = m_comment->toPlainText();
        // Text longer than kCommentMaxLength, for example a paste one character over the limit,
        // loses its tail. It is written back inside a ControlUpdate so the resulting textChanged
        // returns early, and the cursor is moved to the end because setPlainText resets it.
        if (text.size() > qsizetype(bank::s3_multisample_in_bank_file_V1::kCommentMaxLength)) {
            text.truncate(qsizetype(bank::s3_multisample_in_bank_file_V1::kCommentMaxLength));
            ControlUpdate update(m_form.controlUpdateDepth());
            m_comment->setPlainText(text);
            m_comment->moveCursor(QTextCursor::End);
        }
        // The edit targets the form's current multisample, and edited() follows it.
        const size_t m = size_t(m_form.currentMultisample());
        m_form.workspace().edit("Multisample comment", [&](editing::Edit& e) {
            editing::SetMultisampleComment(e, m, ToRecordText(text));
        });
        m_form.edited();
    });
    inner->addTab(m_comment, "Comment for current Multisample");
    right->addWidget(inner, 2);
    layout->addLayout(right, 3);

    createPopup();
}

// Builds the preview request from the first entry of the selection model, or from the current row
// when nothing is selected.
void MultisamplesPage::loadPreview() {
    const bank::Workspace& ws = m_form.workspace();
    const size_t m = size_t(m_form.currentMultisample());
    const QModelIndexList rows = m_files->selectionModel()->selectedRows();
    // rows.front() is the first index the selection model reports, not necessarily the lowest row.
    const int row = rows.isEmpty() ? m_files->currentIndex().row() : rows.front().row();
    audio::PreviewRequest request;
    request.selectedRows = size_t(rows.size());
    // A row outside 0 to kSlotsPerMultisample - 1, for example -1 with no current index, leaves
    // the path, location and length fields at their defaults. The request still carries the
    // selected row count, and PreviewSlot::load decides what to show.
    if (row >= 0 && row < int(bank::kSlotsPerMultisample)) {
        const size_t k = size_t(row);
        request.wavPath = ws.working().multisamplePath(m, k);
        request.bankPath = ws.currentBankPath();
        const auto& slot = ws.working().multisampleAt(m).slot(k);
        request.locationWord = slot.locationWord();
        request.lengthSectors = slot.lengthSectors();
    }
    m_preview->load(request);
}

void MultisamplesPage::playPreview() { m_preview->play(); }

void MultisamplesPage::stopPreview() { m_preview->stop(); }

WavePlot* MultisamplesPage::wavePlot() const { return m_preview->plot(); }

PreviewPlayer* MultisamplesPage::previewPlayer() const { return m_preview->player(); }

// Builds the files grid's pop-up menu.
void MultisamplesPage::createPopup() {
    m_filesPopup = new QMenu(this);
    // An empty action gives a disabled item. Any other action is moved into the triggered handler
    // and runs inside the form's runCommand, reported as succeeding.
    const auto add = [this](const QString& caption, std::function<void()> action) {
        QAction* item = m_filesPopup->addAction(caption);
        if (!action) {
            item->setEnabled(false);
            return item;
        }
        connect(item, &QAction::triggered, this, [this, action = std::move(action)] {
            m_form.runCommand([&] {
                action();
                return true;
            });
        });
        return item;
    };
    add("Remove selected file/s", [this] { removeSelectedFiles(); });
    m_filesPopup->addSeparator();
    add("Add ONE WAV file to selected position...", [this] {
        const QString path =
            m_form.fileDialogs().open("Open ONE WAV audio file", QtFileFilter(kWavFilter));
        if (!path.isEmpty())
            addOneFile(path);
    });
    add("Add MULTIPLE WAV files - to AUTO position by NAME...", [this] {
        const QStringList files =
            m_form.fileDialogs().openMany("Add MULTIPLE WAV audio files", QtFileFilter(kWavFilter));
        if (!files.isEmpty())
            placeFiles(files);
    });
    add("Preview AUTO position by NAME...", [this] {
        const QStringList files =
            m_form.fileDialogs().openMany("Add MULTIPLE WAV audio files", QtFileFilter(kWavFilter));
        if (!files.isEmpty())
            previewPlacement(files);
    });
    QMenu* criteria = m_filesPopup->addMenu("Select AUTO position criteria...");
    // A QActionGroup is exclusive by default, so the criteria behave as radio items; each action's
    // data holds the enum as an int for criterion() to read back.
    m_criteria = new QActionGroup(criteria);
    for (const CriterionItem& item : kCriterionItems) {
        QAction* a = criteria->addAction(item.caption);
        a->setCheckable(true);
        a->setData(int(item.criterion));
        a->setChecked(item.criterion == editing::PlacementCriterion::NoteNumber);
        m_criteria->addAction(a);
    }
    QMenu* transpose = m_filesPopup->addMenu("Select AUTO import TRANSPOSE options");
    m_transpositions = new QActionGroup(transpose);
    for (const char* caption : kTranspositionItems) {
        QAction* a = transpose->addAction(caption);
        a->setCheckable(true);
        a->setData(QString(caption).toInt());
        a->setChecked(QString(caption) == "0");
        m_transpositions->addAction(a);
    }
    m_filesPopup->addSeparator();
    add("Move assigned files 1 Octave Down...", [this] { moveOctaveDown(); });
    add("Move assigned files 1 Octave Up...", [this] { moveOctaveUp(); });
    m_filesPopup->addSeparator();
    // Passing {} makes this entry present but disabled.
    add("Replace text in file path...", {});
    m_filesPopup->addSeparator();
    add("Open WAV File Location In Windows Explorer...", [this] { openFileLocation(); });

    // A custom context menu is used so the pop-up appears at the click, mapped from viewport
    // coordinates to global ones.
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_files, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_filesPopup->popup(m_files->viewport()->mapToGlobal(at));
    });
}

// Gives nullopt when no criterion action is checked; otherwise casts the stored int back to the
// enum.
std::optional<editing::PlacementCriterion> MultisamplesPage::criterion() const {
    const QAction* checked = m_criteria->checkedAction();
    if (!checked)
        return std::nullopt;
    return editing::PlacementCriterion(checked->data().toInt());
}

// Takes the semitones of the checked action, or 0 when none is checked. It converts them with
// PlacementTransposition and falls back to kDefaultPlacementTransposition when that gives no
// value.
uint8_t MultisamplesPage::transposition() const {
    const QAction* checked = m_transpositions->checkedAction();
    const int semitones = checked ? checked->data().toInt() : 0;
    return editing::PlacementTransposition(semitones).value_or(
        editing::kDefaultPlacementTransposition);
}

void MultisamplesPage::setShowNoteNames(bool on) {
    m_filesModel->setShowNoteNames(on);
}

// kMultisamples reloads the names grid. Either kMultisamples or kFiles reloads the comment text
// and points the files model at the form's current multisample.
void MultisamplesPage::refresh(int mask) {
    if (mask & refresh::kMultisamples)
        m_gridModel->refreshNames();
    if (mask & (refresh::kMultisamples | refresh::kFiles)) {
        const int m = m_form.currentMultisample();
        m_comment->setPlainText(
            FromRecordText(m_form.workspace().working().multisampleAt(size_t(m)).comment()));
        m_filesModel->setMultisample(m);
    }
}

// With no selected rows, the current row is used and clamped to 0, so -1 gives (0, 0). Otherwise
// the lowest and highest selected rows are returned; for rows 5, 3 and 4 that is (3, 5).
// ContiguousSelection keeps the rows in between selected as well.
std::pair<size_t, size_t> MultisamplesPage::selectedSlots() const {
    const QModelIndexList rows = m_files->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        const int row = std::max(0, m_files->currentIndex().row());
        return {size_t(row), size_t(row)};
    }
    int first = rows.front().row();
    int last = first;
    for (const QModelIndex& r : rows) {
        first = std::min(first, r.row());
        last = std::max(last, r.row());
    }
    return {size_t(first), size_t(last)};
}

// Fills every slot in the selected range with the same file as one edit, then refreshes the whole
// form.
void MultisamplesPage::addOneFile(const QString& path) {
    const auto [first, last] = selectedSlots();
    const size_t m = size_t(m_form.currentMultisample());
    m_form.workspace().edit("Add one WAV file", [&](editing::Edit& e) {
        editing::FillSlots(e, m, first, last, ToCorePath(path));
    });
    m_form.Refresh(refresh::kAll);
}

// The command gets its own refresh callback, and a full refresh also follows its return.
void MultisamplesPage::placeFiles(const QStringList& files) {
    editing::PlaceByNameCommand(m_form.workspace(), size_t(m_form.currentMultisample()),
                                corePaths(files), criterion(), transposition(),
                                m_form.userInterface(), [this] { m_form.Refresh(refresh::kAll); });
    m_form.Refresh(refresh::kAll);
}

void MultisamplesPage::removeSelectedFiles() {
    const auto [first, last] = selectedSlots();
    const size_t m = size_t(m_form.currentMultisample());
    m_form.workspace().edit("Remove files",
                            [&](editing::Edit& e) { editing::EmptySlots(e, m, first, last); });
    m_form.Refresh(refresh::kAll);
}

void MultisamplesPage::moveOctaveDown() {
    editing::MoveOctaveDownCommand(m_form.workspace(), size_t(m_form.currentMultisample()),
                                   m_form.userInterface());
    m_form.Refresh(refresh::kAll);
}

void MultisamplesPage::moveOctaveUp() {
    editing::MoveOctaveUpCommand(m_form.workspace(), size_t(m_form.currentMultisample()),
                                 m_form.userInterface());
    m_form.Refresh(refresh::kAll);
}

// Gathers the path of each slot in the selected range, inclusive. FileLocationToOpen then picks a
// folder or none, and a folder is shown only when one is returned.
void MultisamplesPage::openFileLocation() {
    const auto [first, last] = selectedSlots();
    const size_t m = size_t(m_form.currentMultisample());
    std::vector<std::string> selected;
    for (size_t s = first; s <= last; ++s)
        selected.push_back(m_form.workspace().working().multisamplePath(m, s));
    if (const auto folder = editing::FileLocationToOpen(selected, m_form.userInterface()))
        m_form.fileDialogs().showFolder(FromCore(*folder));
}

// The dialog starts from the menu's criterion (NoteNumber when none is checked) and transposition.
// Cancel leaves the bank untouched. On Apply, the dialog's own choices are used, so changes made
// in the dialog override the menu's settings.
void MultisamplesPage::previewPlacement(const QStringList& files) {
    TPlacementPreviewForm preview(files,
                                  criterion().value_or(editing::PlacementCriterion::NoteNumber),
                                  transposition(), this);
    if (preview.exec() != QDialog::Accepted)
        return;
    editing::PlaceByNameCommand(m_form.workspace(), size_t(m_form.currentMultisample()),
                                corePaths(files), preview.criterion(), preview.transposition(),
                                m_form.userInterface(), [this] { m_form.Refresh(refresh::kAll); });
    m_form.Refresh(refresh::kAll);
}

// Handles a drop on the files grid inside the form's runCommand.
void MultisamplesPage::onDrop(const QStringList& files, int row) {
    m_form.runCommand([&] {
        // A single file fills slots. Dropped on a row outside the selection, that row becomes the
        // current and only selection, so only it is filled. Dropped on a selected row, the whole
        // selected range is filled; below the rows (-1), the existing selection is filled. Several
        // files go to automatic placement by name.
        if (files.size() == 1) {
            if (row >= 0 && !m_files->selectionModel()->isRowSelected(row, {})) {
                m_files->setCurrentIndex(m_filesModel->index(row, FilesGridModel::kPathColumn));
                m_files->selectRow(row);
            }
            addOneFile(files.front());
        } else {
            placeFiles(files);
        }
        return true;
    });
}

}  // namespace kb::gui
