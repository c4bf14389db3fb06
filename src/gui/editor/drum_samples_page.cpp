/*
 * The Drum Samples page. A table model shows one row per drum sample record of the working bank,
 * and a table view takes dropped WAV files. The page adds a context menu, a wave view with a zoom
 * spinner and preview playback. Each command reads the selected records, changes the bank in one
 * m_ws.edit under the menu caption, then asks the main window to refresh through m_refresh. That
 * call comes back into refresh(), which redraws the grid and reloads the wave view.
 */
#include "editor/drum_samples_page.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "audio/wave_plot.h"
#include "editing/drum_editing.h"
#include "editor/main_form.h"

namespace kb::gui {

namespace {

constexpr const char* kWavFilter = "Standard WAV audio files 16b/48k/Mono/Stereo (*.wav *.WAV)";

// The match ignores case, so "kick.WAV" passes.
bool isWav(const QString& path) {
    return path.endsWith(".wav", Qt::CaseInsensitive);
}

}  // namespace

DrumSampleGridModel::DrumSampleGridModel(const bank::Bank& bank, QObject* parent)
    : QAbstractTableModel(parent), m_bank(bank) {}

int DrumSampleGridModel::rowCount(const QModelIndex& parent) const {
    // Row r shows record r + 1, so record 0 has no row and the last row is record kDrumSampleCount
    // - 1.
    return parent.isValid() ? 0 : int(bank::kDrumSampleCount) - 1;
}

int DrumSampleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant DrumSampleGridModel::data(const QModelIndex& index, int role) const {
    // Only display text is given; every other role falls back to the view's defaults.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const size_t d = size_t(index.row()) + 1;
    const bank::DrumSampleRecord& s = m_bank.drumSampleAt(d);
    switch (index.column()) {
        case 0:
            return QString::asprintf("DS %05u", unsigned(d));
        case 1:
            return FromRecordText(s.name());
        case 2: {
            const int group = editing::DrumSampleGroup(s);
            // A group with no entry in the name table is shown as its bare number instead of
            // indexing past the table.
            return group < int(editing::kDrumGroupCount)
                       ? FromRecordText(editing::kDrumGroupNames[size_t(group)])
                       : QString::number(group);
        }
        case 3: {
            const int offset = editing::DrumSampleStartOffset(s);
            // An offset of 0 reads "Off", the same word the offset menu uses for 0.
            return offset == 0 ? QStringLiteral("Off") : QString::number(offset);
        }
        case 4:
            return FromCore(m_bank.drumPath(d));
    }
    return {};
}

QVariant DrumSampleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* kHeaders[] = {"Sample N:", "Name in bank", "Group", "Offset",
                                     "Drum Sample WAV file full path and name"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
        return QString::fromLatin1(kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void DrumSampleGridModel::refreshAll() {
    // Marks the whole table as changed for the display role, because any drum sample may have been
    // edited.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

DrumSampleGrid::DrumSampleGrid(QWidget* parent) : QTableView(parent) {
    setAcceptDrops(true);
    // Drops reach a QTableView through its viewport, so the viewport must accept them as well as
    // the view.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void DrumSampleGrid::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL list is accepted while dragging; filtering to local WAV files happens only at the
    // drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DrumSampleGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DrumSampleGrid::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString file = url.toLocalFile();
        // Non-local URLs give an empty local file name and are skipped together with non-WAV
        // files.
        if (!file.isEmpty() && isWav(file))
            paths.push_back(ToCorePath(file));
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    // A drop with no WAV files or outside any row emits nothing and leaves the drop unaccepted.
    if (paths.empty() || !at.isValid())
        return;
    event->acceptProposedAction();
    // The row under the cursor becomes the first record to fill, as record = row + 1.
    emit filesDropped(size_t(at.row()) + 1, paths);
}

DrumSamplesPage::DrumSamplesPage(bank::Workspace& ws, ui::Ui& ui, RefreshRequest refresh,
                                 PreviewSettings preview, QWidget* parent)
    : QWidget(parent),
      m_ws(ws),
      m_ui(ui),
      m_refresh(std::move(refresh)) {
    setObjectName("Drum Samples");
    m_model = new DrumSampleGridModel(ws.working(), this);
    m_grid = new DrumSampleGrid(this);
    m_grid->setModel(m_model);
    SetUpRecordGrid(m_grid, true);
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 190);
    m_grid->setColumnWidth(2, 80);
    m_grid->setColumnWidth(3, 50);

    m_plot = new WavePlot(this);
    m_plot->setFixedSize(WavePlot::kWidth, WavePlot::kHeight);
    m_zoom = new QSpinBox(this);
    // The spinner shows only its arrows (18 px wide). Its value matters only as a direction, so
    // the wide range keeps the arrows from reaching a limit.
    m_zoom->setRange(-1000000, 1000000);
    m_zoom->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_zoom->setFixedWidth(18);
    m_zoomLabel = new QLabel(m_plot->ZoomText(), this);
    connect(m_zoom, &QSpinBox::valueChanged, this, [this](int value) {
        // true when the value rose since the last change, so each arrow click zooms one step in
        // its own direction.
        m_plot->Zoom(value > m_lastZoom);
        m_lastZoom = value;
    });
    connect(m_plot, &WavePlot::zoomChanged, m_zoomLabel, &QLabel::setText);
    m_preview = new PreviewSlot(ui, std::move(preview), m_plot, this);

    auto* waveRow = new QHBoxLayout;
    waveRow->addWidget(m_plot);
    auto* zoomColumn = new QVBoxLayout;
    zoomColumn->addWidget(m_zoom);
    zoomColumn->addWidget(m_zoomLabel);
    zoomColumn->addStretch();
    waveRow->addLayout(zoomColumn);
    waveRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(waveRow);

    buildPopup();
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_grid, &QTableView::clicked, this, [this] { showCurrentSample(); });
    // The first callback runs while Ctrl is held on a row: it makes that row the only selection,
    // loads it and plays it. The second callback stops playback.
    PlayWhileCtrlPressed(
        m_grid,
        [this](int row) {
            SelectOnlyRow(m_grid, row);
            showCurrentSample();
            m_preview->play();
        },
        [this] { m_preview->stop(); });
    connect(m_grid, &DrumSampleGrid::filesDropped, this,
            [this](size_t record, const std::vector<std::string>& paths) {
                addFilesFrom(record, paths);
            });
}

void DrumSamplesPage::buildPopup() {
    m_popup = new QMenu(this);
    m_popup->addAction("Remove selected Drum sample file/s", this, [this] { removeSelected(); });
    m_popup->addAction("Add ONE WAV file to selected position...", this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, "Open ONE WAV audio file", {}, kWavFilter);
        if (!file.isEmpty())
            addOneFile(ToCorePath(file));
    });
    m_popup->addAction("Add MULTIPLE WAV files, starting from current position...", this, [this] {
        const QStringList files =
            QFileDialog::getOpenFileNames(this, "Add MULTIPLE WAV audio files", {}, kWavFilter);
        if (files.isEmpty())
            return;
        std::vector<std::string> paths;
        for (const QString& f : files) paths.push_back(ToCorePath(f));
        // CurrentRecord returns 0 when no row is current, so filling then starts at record 1.
        addFilesFrom(std::max<size_t>(CurrentRecord(m_grid), 1), paths);
    });
    m_popup->addSeparator();
    m_popup->addAction("Replace text in file path...")->setEnabled(false);
    QMenu* groups = m_popup->addMenu("Set samples DRUM Instrument Group");
    for (size_t g = 0; g < editing::kDrumGroupCount; ++g) {
        groups->addAction(FromRecordText(editing::kDrumGroupMenuCaptions[g]), this,
                          [this, g] { setGroupOfSelected(int(g)); });
    }
    QMenu* offsets = m_popup->addMenu("Set samples start offset in sectors");
    // Offsets 0..15 sectors, with 0 labelled OFF.
    for (int s = 0; s <= 15; ++s) {
        offsets->addAction(s == 0 ? QStringLiteral("OFF") : QString::number(s), this,
                           [this, s] { setStartOffsetOfSelected(s); });
    }
    m_popup->addSeparator();
    for (const char* caption :
         {"Open WAV file location in explorrer", "Show Total Assigned Drum Samples Count",
          "Export All DRUM Samples...", "Export Only Selected Drum Samples..."}) {
        m_popup->addAction(caption)->setEnabled(false);
    }
}

void DrumSamplesPage::refresh(int mask) {
    // Masks without kDrumSamples are ignored, so refreshes aimed at other pages cost nothing here.
    if (!(mask & refresh::kDrumSamples))
        return;
    m_model->refreshAll();
    showCurrentSample();
}

void DrumSamplesPage::removeSelected() {
    const std::vector<size_t> records = SelectedRecords(m_grid);
    if (records.empty())
        return;
    m_ws.edit("Remove selected Drum sample file/s", [&](editing::Edit& e) {
        for (size_t d : records) {
            e.drumSample(d).initialise();
            // Each removed record gets the empty-path marker after being re-initialised, so the
            // grid's path column and the sample data are cleared together.
            e.drumPath(d) = std::string(bank::kEmptyPathMarker);
        }
    });
    // Drum multisamples are refreshed as well as this page.
    m_refresh(refresh::kDrumSamples | refresh::kDrumMultisamples);
}

void DrumSamplesPage::addOneFile(const std::string& path) {
    const std::vector<size_t> records = SelectedRecords(m_grid);
    if (records.empty())
        return;
    m_ws.edit("Add ONE WAV file to selected position...", [&](editing::Edit& e) {
        // The same file is assigned to every selected record.
        for (size_t d : records) editing::AssignDrumSampleFile(e, d, path);
    });
    m_refresh(refresh::kDrumSamples | refresh::kDrumMultisamples);
}

size_t DrumSamplesPage::addFilesFrom(size_t record, const std::vector<std::string>& paths) {
    // The edit returns AddDrumSampleFiles' count of added files, which this method passes back to
    // the menu and drop handlers. The refresh that follows is a full one.
    const size_t added = m_ws.edit(
        "Add MULTIPLE WAV files, starting from current position...",
        [&](editing::Edit& e) { return editing::AddDrumSampleFiles(e, record, paths, m_ui); });
    m_refresh(refresh::kAll);
    return added;
}

void DrumSamplesPage::setGroupOfSelected(int group) {
    const std::vector<size_t> records = SelectedRecords(m_grid);
    // No empty check here: with nothing selected and no current row, the edit runs over an empty
    // list and changes nothing.
    m_ws.edit("Set samples DRUM Instrument Group", [&](editing::Edit& e) {
        for (size_t d : records) editing::SetDrumSampleGroup(e.drumSample(d), group);
    });
    m_refresh(refresh::kDrumSamples);
}

void DrumSamplesPage::setStartOffsetOfSelected(int sectors) {
    const std::vector<size_t> records = SelectedRecords(m_grid);
    m_ws.edit("Set samples start offset in sectors", [&](editing::Edit& e) {
        for (size_t d : records) editing::SetDrumSampleStartOffset(e.drumSample(d), sectors);
    });
    m_refresh(refresh::kDrumSamples);
}

void DrumSamplesPage::showCurrentSample() {
    const size_t d = CurrentRecord(m_grid);
    // With no current row, playback stops and the wave view shows empty text.
    if (d == 0) {
        m_preview->stop();
        m_plot->ShowText({});
        return;
    }
    const bank::Bank& bank = m_ws.working();
    audio::PreviewRequest request;
    // With no selection, SelectedRecords still returns the current row, and the max keeps the
    // count at least 1.
    request.selectedRows = std::max<size_t>(SelectedRecords(m_grid).size(), 1);
    request.wavPath = bank.drumPath(d);
    request.bankPath = m_ws.currentBankPath();
    request.locationWord = bank.drumSampleAt(d).locationWord();
    request.lengthSectors = bank.drumSampleAt(d).lengthSectors();
    m_preview->load(request);
}

}  // namespace kb::gui
