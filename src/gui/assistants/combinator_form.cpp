/*
 * A modal dialog that builds a combined bank. It has a destination pane with preset and sound
 * grids, and one tab per source slot with its path label, grids and Execute buttons. Every grid is
 * a CombinatorGridModel that reads names from the one Combinator on demand. Menus and buttons call
 * the Combinator with the form's Ui, then call refreshSlot or refreshDestination so the views
 * re-query the changed data. Opening and saving go through the m_open and m_save callbacks, which
 * setFileDialogs can replace.
 */
#include "assistants/combinator_form.h"

#include <QAbstractTableModel>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "editor/file_filter.h"

namespace kb::gui {

namespace {

// Every grid shows this fixed number of rows, however many the banks hold. selectedRange also uses
// it as its starting minimum, and the Execute handlers clamp to kRows - 1.
constexpr int kRows = 10000;
constexpr int kRowHeight = 18;
const QColor kSelected(112, 112, 255);
const QColor kNameCell(255, 255, 240);
const QColor kFreeCell(247, 247, 247);

// The filters are in "description|pattern" form and pass through QtFileFilter before any dialog
// sees them.
constexpr const char* kOpenFilter = "Korvalith Samplers 2 BANK file (*.kbb)|*.KBB";
constexpr const char* kOpenTitle = "Open Korvalith Samplers 2 BANK file!";
constexpr const char* kSaveFilter = "Korvalith Samplers BANK file (*.kbb)|*.KBB";
constexpr const char* kSaveTitle = "Save all data as Korvalith Revazev 2 BANK file!";
constexpr const char* kScriptFilter = "Korvalith Zavozid 3 SCRIPT file (*.kbs)|*.KBS";
constexpr const char* kScriptTitle = "Save all data as Korvalith Zavozid 3 SCRIPT file!";

// Row numbers are zero-padded to four digits, so 7 becomes "0007"; with kRows at 10000 the largest
// is "9999".
QString number4(int n) {
    return QString::asprintf("%04d", n);
}

// The slot's 13 x 13 marker.
const QPixmap& marker(size_t slot) {
    // Built once on first use: one rounded square per slot, filled with slotColour and outlined in
    // a darker shade of the same colour.
    static const std::array<QPixmap, assistants::kSourceSlotCount> markers = [] {
        std::array<QPixmap, assistants::kSourceSlotCount> all;
        for (size_t n = 0; n < all.size(); ++n) {
            QPixmap p(13, 13);
            p.fill(Qt::transparent);
            QPainter painter(&p);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(TBankCombineForm::slotColour(n).darker(130));
            painter.setBrush(TBankCombineForm::slotColour(n));
            painter.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 3, 3);
            all[n] = p;
        }
        return all;
    }();
    // slot must be a valid source slot index.
    return markers[slot];
}

}  // namespace

// The rows of one grid: the destination's (slot -1) or a source slot's presets or sounds.
class CombinatorGridModel : public QAbstractTableModel {
public:
    // A slot of -1 selects the destination, and 0 and up select a source slot; sounds picks the
    // sound list over the preset list. The model keeps a reference to the Combinator, so the
    // Combinator must outlive it.
    CombinatorGridModel(const assistants::Combinator& c, int slot, bool sounds, QObject* parent)
        : QAbstractTableModel(parent), m_c(c), m_slot(slot), m_sounds(sounds) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kRows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        // Destination grids have an extra middle column for the origin marker, so the name is
        // always in the last column.
        return parent.isValid() ? 0 : (destination() ? 3 : 2);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        const int column = index.column();
        const bool nameColumn = column == columnCount() - 1;
        switch (role) {
            case Qt::DisplayRole:
                if (column == 0)
                    return number4(row);
                if (nameColumn)
                    return name(static_cast<size_t>(row));
                return {};
            case Qt::DecorationRole:
                // Only destination rows show a marker, in column 1, and only when their Origin
                // reports taken; o.slot picks the marker's colour.
                if (destination() && column == 1) {
                    const assistants::Origin o = origin(static_cast<size_t>(row));
                    if (o.taken())
                        return marker(o.slot);
                }
                return {};
            case Qt::BackgroundRole:
                if (column == 0)
                    return QColor(Qt::lightGray);
                // Source grids colour cells by list: white for sounds, kNameCell for presets.
                // Destination rows use kNameCell when taken and kFreeCell when free.
                if (!destination())
                    return m_sounds ? QColor(Qt::white) : kNameCell;
                return origin(static_cast<size_t>(row)).taken() ? kNameCell : kFreeCell;
            case Qt::TextAlignmentRole:
                return column == 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section == 0)
            return QStringLiteral("Num");
        if (destination() && section == 1)
            return QStringLiteral("Srs");
        if (m_sounds)
            return QStringLiteral("Sound Names");
        return destination() ? QStringLiteral("Preset Namess") : QStringLiteral("Preset Names");
    }

    // Marks every cell as changed, because the model keeps no earlier state to compare against;
    // the views then re-query data for the rows they show.
    void refresh() { emit dataChanged(index(0, 0), index(kRows - 1, columnCount() - 1)); }

private:
    bool destination() const { return m_slot < 0; }
    assistants::Origin origin(size_t row) const {
        return m_sounds ? m_c.soundOrigin(row) : m_c.presetOrigin(row);
    }
    QString name(size_t row) const {
        if (destination()) {
            // Names are single-byte record text, so they go through FromRecordText rather than
            // FromCore.
            return FromRecordText(m_sounds ? m_c.soundAt(row).name() : m_c.presetAt(row).name());
        }
        const assistants::SourceBank& s = m_c.source(static_cast<size_t>(m_slot));
        return FromRecordText(m_sounds ? s.soundAt(row).name() : s.presetAt(row).name());
    }

    const assistants::Combinator& m_c;
    int m_slot;
    bool m_sounds;
};

namespace {

// Source grids allow a contiguous range of rows for bulk adds. Destination grids allow a single
// row, because the Execute handlers read their current row as the insert position.
QTableView* createGrid(CombinatorGridModel* model, bool contiguous) {
    auto* view = new QTableView;
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setColumnWidth(0, 44);
    // Only the three-column destination layout has the narrow marker column.
    if (model->columnCount() == 3)
        view->setColumnWidth(1, 30);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(contiguous ? QAbstractItemView::ContiguousSelection
                                      : QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setIconSize(QSize(13, 13));
    QPalette palette = view->palette();
    palette.setColor(QPalette::Highlight, kSelected);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The inactive group is set as well, so a selection keeps the same colours after its grid
    // loses focus, for example once Execute is clicked.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, kSelected);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    view->setPalette(palette);
    view->setMinimumWidth(230);
    return view;
}

// First and last selected rows of a grid; false when nothing is selected.
bool selectedRange(const QTableView* view, int& first, int& last) {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return false;
    // Starts from out-of-range bounds so that any selected row replaces them: selected rows 5, 3
    // and 4 give first 3 and last 5.
    first = kRows;
    last = -1;
    for (const QModelIndex& index : rows) {
        first = std::min(first, index.row());
        last = std::max(last, index.row());
    }
    return true;
}

void selectRow(QTableView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    // ClearAndSelect with Rows moves the current index, which the Execute handlers read, and
    // replaces the selection with that whole row.
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

}  // namespace

QColor TBankCombineForm::slotColour(size_t slot) {
    static const QColor colours[] = {QColor(Qt::blue), QColor(Qt::red), QColor(128, 0, 128),
                                     QColor(0, 128, 0)};
    // The table holds four colours, so slot must be 0 to 3.
    return colours[slot];
}

TBankCombineForm::TBankCombineForm(ui::Ui& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_combinator(std::make_unique<assistants::Combinator>()) {
    setWindowTitle(kCaption);
    setModal(true);
    // These are the default dialogs. Every load and save in the form goes through these two
    // callbacks.
    m_open = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, {}, filter);
    };
    m_save = [this](const QString& title, const QString& filter) {
        QFileDialog dialog(this, title, {}, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The default suffix follows the filter: a filter containing "kbs" adds .kbs to a bare
        // file name, and any other adds .kbb. A dialog closed without accepting returns an empty
        // string.
        dialog.setDefaultSuffix(filter.contains("kbs") ? "kbs" : "kbb");
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar;
    layout->setMenuBar(menuBar);
    QMenu* destinationMenu = menuBar->addMenu("Destination Sound Bank");
    std::array<QMenu*, assistants::kSourceSlotCount> sourceMenus{};
    for (size_t n = 0; n < sourceMenus.size(); ++n)
        sourceMenus[n] = menuBar->addMenu(QString("Source Sound Bank %1").arg(n + 1));

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(createDestination());
    m_sourceTabs = new QTabWidget;
    m_sourceTabs->setStyleSheet(
        "QTabBar::tab:selected { background: rgb(255, 255, 240); font-weight: bold; }");
    for (size_t n = 0; n < assistants::kSourceSlotCount; ++n) {
        m_sourceTabs->addTab(createSource(n), QIcon(marker(n)),
                             QString("Source Bank %1").arg(n + 1));
        m_sourceTabs->tabBar()->setTabTextColor(static_cast<int>(n), slotColour(n));
        m_sourceTabs->setTabToolTip(static_cast<int>(n),
                                    QString("Source Sound Bank %1").arg(n + 1));
    }
    splitter->addWidget(m_sourceTabs);
    layout->addWidget(splitter);
    createMenus(destinationMenu, sourceMenus);

    // The first refresh fills the path labels, button texts and globals label, which start empty.
    for (size_t n = 0; n < assistants::kSourceSlotCount; ++n) refreshSlot(n);
    refreshDestination();
    resize(1180, 720);
}

TBankCombineForm::~TBankCombineForm() = default;

void TBankCombineForm::setFileDialogs(FileDialog open, FileDialog save) {
    m_open = std::move(open);
    m_save = std::move(save);
}

QWidget* TBankCombineForm::createDestination() {
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* globals = new QHBoxLayout;
    globals->addWidget(new QLabel("Global parameters from:"));
    m_globalsLabel = new QLabel;
    QFont bold = m_globalsLabel->font();
    bold.setBold(true);
    m_globalsLabel->setFont(bold);
    globals->addWidget(m_globalsLabel, 1);
    layout->addLayout(globals);

    m_destPresetModel = new CombinatorGridModel(*m_combinator, -1, false, this);
    m_destSoundModel = new CombinatorGridModel(*m_combinator, -1, true, this);
    m_destPresets = createGrid(m_destPresetModel, false);
    m_destSounds = createGrid(m_destSoundModel, false);
    // Row 0 is made current, so an insert position is shown before the first click.
    selectRow(m_destPresets, 0);
    selectRow(m_destSounds, 0);
    auto* grids = new QHBoxLayout;
    grids->addWidget(m_destPresets);
    grids->addWidget(m_destSounds);
    layout->addLayout(grids, 1);

    for (QTableView* view : {m_destPresets, m_destSounds}) {
        const bool sounds = view == m_destSounds;
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        auto* popup = new QMenu(view);
        popup->addAction(sounds ? "Remove Selected Sound..." : "Remove Selected Preset...", this,
                         [this, view, sounds] {
                             // Removes only the grid's current row, not the whole selection;
                             // without a current row it does nothing. The grids are refreshed only
                             // when the remove call returns true.
                             const QModelIndex current = view->currentIndex();
                             if (!current.isValid())
                                 return;
                             const size_t row = static_cast<size_t>(current.row());
                             if (sounds ? m_combinator->removeSound(row, m_ui)
                                        : m_combinator->removePreset(row, m_ui))
                                 refreshDestination();
                         });
        // The popup belongs to the grid and is reused; the click point is mapped from viewport
        // coordinates to screen coordinates.
        connect(view, &QWidget::customContextMenuRequested, this, [view, popup](const QPoint& at) {
            popup->popup(view->viewport()->mapToGlobal(at));
        });
    }
    tabs->addTab(page, "Destination [COMBINED] Sound Bank");
    return tabs;
}

QWidget* TBankCombineForm::createSource(size_t n) {
    // The slot's widgets and models are stored in m_slots, so refreshSlot, updateButtons and the
    // Execute handlers can reach them by index.
    Slot& slot = m_slots[n];
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel("Path to bank:"));
    slot.path = new QLabel;
    slot.path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pathRow->addWidget(slot.path, 1);
    layout->addLayout(pathRow);

    slot.presetModel = new CombinatorGridModel(*m_combinator, static_cast<int>(n), false, this);
    slot.soundModel = new CombinatorGridModel(*m_combinator, static_cast<int>(n), true, this);
    slot.presets = createGrid(slot.presetModel, true);
    slot.sounds = createGrid(slot.soundModel, true);
    selectRow(slot.presets, 0);
    selectRow(slot.sounds, 0);
    slot.presetButton = new QPushButton("<< Execute <<");
    slot.soundButton = new QPushButton("<< Execute <<");
    auto* grids = new QHBoxLayout;
    for (auto [view, button] :
         {std::pair{slot.presets, slot.presetButton}, std::pair{slot.sounds, slot.soundButton}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(button);
        column->addWidget(view, 1);
        grids->addLayout(column);
        // A selection change in either grid rewrites the labels of both of this slot's buttons.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, n] { updateButtons(n); });
    }
    connect(slot.presetButton, &QPushButton::clicked, this, [this, n] { executePresets(n); });
    connect(slot.soundButton, &QPushButton::clicked, this, [this, n] { executeSounds(n); });
    layout->addLayout(grids, 1);
    return page;
}

void TBankCombineForm::createMenus(QMenu* destination,
                                   std::array<QMenu*, assistants::kSourceSlotCount> sources) {
    destination->addAction("Clear All Info In Destination Bank...", this, [this] {
        // The grids are redrawn only when clearDestination returns true.
        if (m_combinator->clearDestination(m_ui))
            refreshDestination();
    });
    destination->addAction("Calculate Estimated Destination Bank Size", this,
                           [this] { m_combinator->showEstimatedSize(m_ui); });
    destination->addSeparator();
    destination->addAction("Global Settings - Initialize All To Default Values", this, [this] {
        m_combinator->initialiseGlobals();
        refreshDestination();
    });
    QMenu* copyGlobals =
        destination->addMenu("Global Settings - Copy All From One Of Source Banks");
    QMenu* loadAll = destination->addMenu("Load ALL Info From One Of Source  Banks");
    for (QMenu* menu : {copyGlobals, loadAll}) {
        for (size_t n = 0; n < assistants::kSourceSlotCount; ++n) {
            QAction* item = menu->addAction(QString("Source Sound Bank %1").arg(n + 1));
            item->setData(static_cast<int>(n));
            // copy is fixed when each action is made, so one handler serves both submenus; the
            // destination is refreshed after either kind of action.
            connect(item, &QAction::triggered, this, [this, n, copy = menu == copyGlobals] {
                if (copy)
                    m_combinator->copyGlobalsFrom(n);
                else
                    m_combinator->loadAllFrom(n, m_ui);
                refreshDestination();
            });
        }
        // Only the loaded slots are offered.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // The enabled state is recomputed each time the menu opens, from the slot index stored
            // in each action's data.
            for (QAction* item : menu->actions())
                item->setEnabled(
                    m_combinator->source(static_cast<size_t>(item->data().toInt())).loaded());
        });
    }
    destination->addSeparator();
    destination->addAction("Save Destination Bank - Version 4 (split to 4GB toms)...", this,
                           [this] {
                               // An empty path means the save dialog was not accepted, and nothing
                               // is written.
                               const QString path = m_save(kSaveTitle, QtFileFilter(kSaveFilter));
                               if (!path.isEmpty())
                                   saveDestination(path);
                           });
    destination->addAction("Save Destination as Script...", this, [this] {
        const QString path = m_save(kScriptTitle, QtFileFilter(kScriptFilter));
        if (!path.isEmpty())
            saveDestinationScript(path);
    });

    for (size_t n = 0; n < sources.size(); ++n) {
        sources[n]->addAction("Load Bank...", this, [this, n] { chooseAndLoad(n); });
        sources[n]->addAction("Clear All...", this, [this, n] { clearSlot(n); });
    }
}

void TBankCombineForm::chooseAndLoad(size_t slot) {
    // An empty path, from a cancelled dialog, leaves the slot untouched.
    const QString path = m_open(kOpenTitle, QtFileFilter(kOpenFilter));
    if (!path.isEmpty())
        loadSlot(slot, path);
}

bool TBankCombineForm::loadSlot(size_t slot, const QString& path) {
    const bool ok = m_combinator->loadSource(slot, ToCorePath(path), m_ui);
    // A refused path leaves the slot as it was; a failed read leaves it empty.
    m_sourceTabs->setCurrentIndex(static_cast<int>(slot));
    // The slot is refreshed whether or not the load succeeded, so it shows whatever state
    // loadSource left; ok is only passed back to the caller.
    refreshSlot(slot);
    refreshDestination();
    return ok;
}

void TBankCombineForm::loadSlotFrom(size_t slot, const bank::Bank& bank, const QString& path) {
    // Takes a bank already in memory instead of reading a file, then refreshes the same way
    // loadSlot does.
    m_combinator->loadSourceFrom(slot, bank, ToCorePath(path));
    m_sourceTabs->setCurrentIndex(static_cast<int>(slot));
    refreshSlot(slot);
    refreshDestination();
}

bool TBankCombineForm::clearSlot(size_t slot) {
    // A refused clear leaves the current tab and the grids untouched.
    if (!m_combinator->clearSource(slot, m_ui))
        return false;
    m_sourceTabs->setCurrentIndex(static_cast<int>(slot));
    refreshSlot(slot);
    refreshDestination();
    return true;
}

void TBankCombineForm::executeSounds(size_t slot) {
    int first = 0, last = 0;
    // Does nothing when the slot is empty or no sound rows are selected.
    if (!m_combinator->source(slot).loaded() || !selectedRange(m_slots[slot].sounds, first, last))
        return;
    const QModelIndex current = m_destSounds->currentIndex();
    // The destination's current row is where the new sounds start, or row 0 if there is no current
    // row.
    const size_t start = current.isValid() ? static_cast<size_t>(current.row()) : 0;
    const assistants::AddResult r = m_combinator->addSounds(slot, static_cast<size_t>(first),
                                                            static_cast<size_t>(last), start, m_ui);
    // Moves the source selection to the row after the added range, so pressing Execute again walks
    // through the bank: after rows 10 to 14 are added, row 15 is selected. At the last row it
    // stays on 9999.
    selectRow(m_slots[slot].sounds, std::min(last + 1, kRows - 1));
    // A nextPosition at or past kRows is not a row, so the destination's current row stays where
    // it was.
    if (r.nextPosition < static_cast<size_t>(kRows))
        selectRow(m_destSounds, static_cast<int>(r.nextPosition));
    refreshDestination();
}

// Follows the same steps as executeSounds, on the preset grids with addPresets.
void TBankCombineForm::executePresets(size_t slot) {
    int first = 0, last = 0;
    if (!m_combinator->source(slot).loaded() || !selectedRange(m_slots[slot].presets, first, last))
        return;
    const QModelIndex current = m_destPresets->currentIndex();
    const size_t start = current.isValid() ? static_cast<size_t>(current.row()) : 0;
    const assistants::AddResult r = m_combinator->addPresets(
        slot, static_cast<size_t>(first), static_cast<size_t>(last), start, m_ui);
    selectRow(m_slots[slot].presets, std::min(last + 1, kRows - 1));
    if (r.nextPosition < static_cast<size_t>(kRows))
        selectRow(m_destPresets, static_cast<int>(r.nextPosition));
    refreshDestination();
}

bool TBankCombineForm::saveDestination(const QString& path) {
    return m_combinator->saveBankFile(ToCorePath(path), m_ui);
}

bool TBankCombineForm::saveDestinationScript(const QString& path) {
    return m_combinator->saveScript(ToCorePath(path), m_ui);
}

void TBankCombineForm::refreshSlot(size_t n) {
    Slot& slot = m_slots[n];
    const assistants::SourceBank& source = m_combinator->source(n);
    QPalette palette = slot.path->palette();
    // A loaded slot shows its path in blue; an empty slot shows kNoLoadedBank in grey.
    if (source.loaded()) {
        slot.path->setText(FromCore(source.path()));
        palette.setColor(QPalette::WindowText, Qt::blue);
    } else {
        slot.path->setText(assistants::Combinator::kNoLoadedBank);
        palette.setColor(QPalette::WindowText, QColor(192, 192, 192));
    }
    slot.path->setPalette(palette);
    slot.presetModel->refresh();
    slot.soundModel->refresh();
    // The button labels depend on both the loaded state and the selection, so they are recomputed
    // here too.
    updateButtons(n);
}

void TBankCombineForm::updateButtons(size_t n) {
    Slot& slot = m_slots[n];
    const bool loaded = m_combinator->source(n).loaded();
    for (auto [view, button, what] : {std::tuple{slot.presets, slot.presetButton, "preset"},
                                      std::tuple{slot.sounds, slot.soundButton, "sound"}}) {
        // Both buttons are disabled while the slot is empty, whatever is selected.
        button->setEnabled(loaded);
        int first = 0, last = 0;
        // Label examples: nothing selected gives "<< Execute <<", row 7 alone gives "<< Add one
        // sound:  [ 0007 ]", and rows 3 to 5 give "<< Add 3 sounds:  [ 0003 - 0005 ]".
        if (!loaded || !selectedRange(view, first, last)) {
            button->setText("<< Execute <<");
        } else if (first == last) {
            button->setText(QString("<< Add one %1:  [ %2 ]").arg(what, number4(first)));
        } else {
            button->setText(QString("<< Add %1 %2s:  [ %3 - %4 ]")
                                .arg(last - first + 1)
                                .arg(what, number4(first), number4(last)));
        }
    }
}

void TBankCombineForm::refreshDestination() {
    // The globals label comes from the Combinator as a std::string, and fromStdString decodes it
    // as UTF-8.
    m_globalsLabel->setText(QString::fromStdString(m_combinator->globalsLabel()));
    m_destPresetModel->refresh();
    m_destSoundModel->refresh();
}

}  // namespace kb::gui
