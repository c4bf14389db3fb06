/*
 * Shows the drum multisamples in a record grid and the 32 zones of the current one in a second
 * grid, and turns mouse and key input on the zones into bank edits. DrumRecordGridModel and
 * DrumZoneModel only read the working bank; renames leave the record model through a callback the
 * page supplies. DrumZoneGrid turns double-clicks, right-button drags and keypad keys into calls
 * on DrumMultisamplesPage, which wraps each change in a named workspace edit and then asks for a
 * refresh through RefreshRequest. Moving the current row of the record grid points the zone model
 * at that multisample. Row counts never change, so both models are redrawn with refreshAll rather
 * than reset.
 */
#include "editor/drum_multisamples_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core_text.h"
#include "editor/main_form.h"

namespace kb::gui {

namespace {

using editing::DrumZone;
using editing::ZoneField;

// Groups below kDrumGroupCount show their name from kDrumGroupNames; any larger value is shown as
// the bare number, so the table is never indexed past its end.
QString groupName(int group) {
    return group < int(editing::kDrumGroupCount)
               ? FromRecordText(editing::kDrumGroupNames[size_t(group)])
               : QString::number(group);
}

// The velocity bar: a filled rectangle of width proportional to velocity / 127, at least 1 pixel.
class VelocityBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base delegate paints background and selection for an invalid index, so no text is
        // drawn; the bar is then painted on top.
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        const int velocity = index.data(Qt::UserRole).toInt();
        const QRect r = option.rect.adjusted(1, 3, -1, -3);
        // The velocity comes from Qt::UserRole, which DrumZoneModel::data answers for every
        // column. Example: an inner width of 128 and velocity 64 give 128 * 64 / 127 = 64 pixels;
        // velocity 0 gives 0, raised to 1 so a bar always shows.
        const int width = std::max(1, r.width() * velocity / 127);
        painter->fillRect(QRect(r.left(), r.top(), width, r.height()), QColor(40, 110, 200));
    }
};

}  // namespace

// Only Velo, Volume and Tune map to a field; `field` is written only when true is returned, so
// callers must not read it otherwise.
bool ZoneFieldOfColumn(int column, ZoneField& field) {
    switch (column) {
        case DrumZoneModel::kVelo:
            field = ZoneField::Velocity;
            return true;
        case DrumZoneModel::kVolume:
            field = ZoneField::Volume;
            return true;
        case DrumZoneModel::kTune:
            field = ZoneField::Tune;
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

DrumRecordGridModel::DrumRecordGridModel(const bank::Bank& bank, Kind kind, Rename rename,
                                         QObject* parent)
    : QAbstractTableModel(parent), m_bank(bank), m_kind(kind), m_rename(std::move(rename)) {}

// Record 0 is never shown: row r shows record r + 1. Both kinds take their row count from
// kDrumMultisampleCount.
int DrumRecordGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bank::kDrumMultisampleCount) - 1;
}

int DrumRecordGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant DrumRecordGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Row 0 is record 1, the same mapping setData uses when it renames.
    const size_t r = size_t(index.row()) + 1;
    const bool multisamples = m_kind == Kind::Multisamples;
    switch (index.column()) {
        case 0:
            // Example: row 41 gives r = 42 and the text "DM0042", or "DI0042" for instruments.
            return QString::asprintf(multisamples ? "DM%04u" : "DI%04u", unsigned(r));
        case 1:
            // Multisamples take the group from the record through DrumMultisampleGroup,
            // instruments from their SoundGroup field; both go through groupName.
            return groupName(
                multisamples
                    ? editing::DrumMultisampleGroup(m_bank.drumMultisampleAt(r))
                    : editing::GetDrumInstrumentField(m_bank.drumInstrumentAt(r),
                                                      editing::DrumInstrumentField::SoundGroup));
        case 2:
            return FromRecordText(multisamples ? m_bank.drumMultisampleAt(r).name()
                                               : m_bank.drumInstrumentAt(r).name());
    }
    return {};
}

bool DrumRecordGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 2 || role != Qt::EditRole)
        return false;
    // The text is converted to record text and cut to kDrumNameSize bytes; an empty result is
    // replaced with kEmptyPathMarker, so the callback never receives an empty name.
    std::string name = ToRecordText(value.toString()).substr(0, bank::kDrumNameSize);
    if (name.empty())
        name = std::string(bank::kEmptyPathMarker);
    // The callback does the write and the history step; this model only reports the one changed
    // cell.
    m_rename(size_t(index.row()) + 1, name);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DrumRecordGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the name column can be edited; number and group are read-only.
    if (index.column() == 2)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DrumRecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case 0:
            return QStringLiteral("Number");
        case 1:
            return QStringLiteral("Group");
        case 2:
            return m_kind == Kind::Multisamples ? QStringLiteral("Drum Multisample Name (24 chars)")
                                                : QStringLiteral("Drum Instrument Name (24 chars)");
    }
    return {};
}

void DrumRecordGridModel::refreshAll() {
    // Redraws every cell without a model reset, so the selection and current row survive a change
    // made elsewhere in the bank.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

// ---------------------------------------------------------------------------------------------

DrumZoneModel::DrumZoneModel(const bank::Bank& bank, QObject* parent)
    : QAbstractTableModel(parent), m_bank(bank) {}

void DrumZoneModel::setMultisample(size_t dm) {
    // Record 0 is mapped to 1, matching the floor in currentMultisample, so the zone grid always
    // shows a numbered multisample.
    m_dm = dm == 0 ? 1 : dm;
    refreshAll();
}

int DrumZoneModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(bank::DrumMultisampleRecord::kZoneCount);
}

int DrumZoneModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant DrumZoneModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // The zone is read from the bank on each call, so edits appear as soon as refreshAll is
    // emitted.
    const DrumZone zone = editing::GetDrumZone(m_bank, m_dm, size_t(index.row()));
    // The raw velocity for VelocityBarDelegate, returned for any column.
    if (role == Qt::UserRole)
        return int(zone.velocity);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        case kZone:
            return QString::asprintf(" Zone %u", unsigned(index.row() + 1));
        case kSample:
            return QString::asprintf("%05u: ", unsigned(zone.sample)) +
                   FromRecordText(m_bank.drumSampleAt(zone.sample).name());
        case kBar:
            // The bar column has no text; the delegate paints it.
            return {};
        case kVelo:
            return QString::asprintf("%03u", unsigned(zone.velocity));
        case kVolume:
            // Volume and tune are stored with an offset of 16: a stored 16 shows "+0 dB", 10 shows
            // "-6 dB", and a tune of 20 shows "+4".
            return QString::asprintf("%+d dB", int(zone.volume) - 16);
        case kTune:
            return QString::asprintf("%+d", int(zone.tune) - 16);
        case kPath:
            return FromCore(m_bank.drumPath(zone.sample));
    }
    return {};
}

QVariant DrumZoneModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The entries follow the Column order and there are kColumnCount of them; the range check
    // below keeps the index inside the array.
    static const char* kHeaders[] = {"Velo Zone",
                                     "Assigned Drum Sample",
                                     "Velo Assignment",
                                     "Velo",
                                     "Volume",
                                     "Tune",
                                     "Drum Sample WAV file full path and name"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumnCount)
        return QString::fromLatin1(kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void DrumZoneModel::refreshAll() {
    // No role list is given, so the bar's UserRole value is redrawn too.
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

// ---------------------------------------------------------------------------------------------

DrumZoneGrid::DrumZoneGrid(DrumMultisamplesPage& page, QWidget* parent)
    : QTableView(parent), m_page(page) {
    // The right button is used for drags and for the zone menu, which mouseReleaseEvent opens
    // itself, so the built-in context menu is suppressed.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Cells are never edited in place; values change only through the page's commands.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    // The delegate is parented to the grid, which owns it.
    setItemDelegateForColumn(DrumZoneModel::kBar, new VelocityBarDelegate(this));
}

// Left double-click only. Ctrl on the Sample column auto-assigns, Ctrl on Velo, Volume or Tune
// resets that field, and a plain double-click on Sample opens the picker; other cells do nothing.
void DrumZoneGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid() || event->button() != Qt::LeftButton)
        return;
    // The current cell moves first, so the page's currentZone agrees with z.
    setCurrentIndex(at);
    const size_t z = size_t(at.row());
    ZoneField field;
    if (event->modifiers() & Qt::ControlModifier) {
        if (at.column() == DrumZoneModel::kSample)
            m_page.autoAssign(z);
        else if (ZoneFieldOfColumn(at.column(), field))
            m_page.resetField(z, field);
    } else if (at.column() == DrumZoneModel::kSample) {
        m_page.pickSample(z);
    }
}

void DrumZoneGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // Presses other than the right button go to the base class for normal selection.
    if (event->button() != Qt::RightButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (at.isValid())
        setCurrentIndex(at);
    ZoneField field;
    // The flags are cleared on every right press, so a press on a cell that starts no drag still
    // counts as a plain click on release and opens the menu.
    m_dragging = false;
    m_dragMoved = false;
    // A drag starts only on a Velo, Volume or Tune cell whose zone has a sample, i.e. its sample
    // is not 0.
    if (at.isValid() && ZoneFieldOfColumn(at.column(), field) &&
        editing::GetDrumZone(m_page.workspace().working(), m_page.currentMultisample(),
                             size_t(at.row()))
                .sample != 0) {
        m_dragging = true;
        m_dragZone = size_t(at.row());
        m_dragField = field;
        m_dragStartY = event->position().toPoint().y();
        // The Edit stays open until release, so every step of one drag becomes a single history
        // step.
        m_dragEdit =
            std::make_unique<editing::Edit>(m_page.workspace().working(), "Zone value by mouse");
    }
}

void DrumZoneGrid::mouseMoveEvent(QMouseEvent* event) {
    // Without the right button held, the base class handles the move; with it held but no drag
    // active, the move is swallowed.
    if (!m_dragging || !(event->buttons() & Qt::RightButton)) {
        if (!(event->buttons() & Qt::RightButton))
            QTableView::mouseMoveEvent(event);
        return;
    }
    const int y = event->position().toPoint().y();
    // Only the direction counts: every move event above the start steps +1 and every one below
    // steps -1, and the start is not updated. Example: start at y = 100, events at 95 and then 96
    // give +1 twice.
    const int delta = y < m_dragStartY ? 1 : (y > m_dragStartY ? -1 : 0);
    // Any move with the right button held, even a level one, marks a drag, so the release opens no
    // menu.
    m_dragMoved = true;
    // Only the zone grid is redrawn during the drag; the page-wide refresh waits for the release.
    if (delta != 0 && editing::StepZoneField(*m_dragEdit, m_page.currentMultisample(), m_dragZone,
                                             m_dragField, delta))
        m_page.zoneModel()->refreshAll();
}

void DrumZoneGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    // m_dragEdit is null when the press started no drag, and the commit is then skipped.
    const bool changed = m_dragEdit && m_page.workspace().history().commit(*m_dragEdit);
    m_dragEdit.reset();
    const bool moved = m_dragMoved;
    m_dragging = false;
    m_dragMoved = false;
    // The page refresh is requested only when the commit reports a change.
    if (changed)
        m_page.zonesChanged();
    // A right click without a drag opens the zone menu.
    if (!moved)
        m_page.zonePopupMenu()->popup(viewport()->mapToGlobal(event->position().toPoint()));
}

void DrumZoneGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    if (!current.isValid()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const size_t z = size_t(current.row());
    ZoneField field;
    // Keypad plus and minus step the current column's field by one; on other columns the keys are
    // swallowed.
    if ((mods & Qt::KeypadModifier) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        if (ZoneFieldOfColumn(current.column(), field))
            m_page.stepField(z, field, key == Qt::Key_Plus ? 1 : -1);
        return;
    }
    if ((mods & Qt::ControlModifier) && key == Qt::Key_Delete) {
        m_page.deleteZone(z);
        return;
    }
    // Keypad digits typed with Ctrl held collect only in the Velo column, at most ten of them; in
    // other columns they are swallowed. The value is applied when Ctrl is released.
    if ((mods & Qt::ControlModifier) && (mods & Qt::KeypadModifier) && key >= Qt::Key_0 &&
        key <= Qt::Key_9) {
        if (current.column() == DrumZoneModel::kVelo && m_digits.size() < 10)
            m_digits.push_back(char('0' + (key - Qt::Key_0)));
        return;
    }
    QTableView::keyPressEvent(event);
}

void DrumZoneGrid::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control && !m_digits.empty()) {
        // Ten decimal digits always fit in uint64_t, so stoull cannot overflow here; the value
        // goes to SetZoneVelocity without clamping. Example: digits "1", "2", "0" give 120.
        const uint64_t value = std::stoull(m_digits);
        m_digits.clear();
        // The digits are cleared first, so with no current cell they are simply discarded and the
        // next Ctrl sequence starts empty.
        if (currentIndex().isValid())
            m_page.setVelocity(size_t(currentIndex().row()), value);
        return;
    }
    QTableView::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------

DrumMultisamplesPage::DrumMultisamplesPage(bank::Workspace& ws, ui::Ui& ui, RefreshRequest refresh,
                                           QWidget* parent)
    : QWidget(parent), m_ws(ws), m_ui(ui), m_refresh(std::move(refresh)) {
    setObjectName("Drum Multisamples");
    m_model = new DrumRecordGridModel(
        ws.working(), DrumRecordGridModel::Kind::Multisamples,
        [this](size_t dm, const std::string& name) {
            // Each rename is one named edit; the instrument lists are refreshed too, since they
            // list the multisample names.
            m_ws.edit("Drum Multisample Name",
                      [&](editing::Edit& e) { e.drumMultisample(dm).setName(name); });
            m_refresh(refresh::kDrumMultisamples | refresh::kDrumInstrumentLists);
        },
        this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    SetUpRecordGrid(m_grid, false);
    // Names are edited with a double-click or the platform edit key.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(1, 80);
    m_grid->setFixedWidth(400);

    m_zoneModel = new DrumZoneModel(ws.working(), this);
    // The zone grid keeps a reference to this page and sends its input here.
    m_zoneGrid = new DrumZoneGrid(*this, this);
    m_zoneGrid->setModel(m_zoneModel);
    m_zoneGrid->setColumnWidth(DrumZoneModel::kZone, 65);
    m_zoneGrid->setColumnWidth(DrumZoneModel::kSample, 220);
    m_zoneGrid->setColumnWidth(DrumZoneModel::kBar, 130);
    m_zoneGrid->setColumnWidth(DrumZoneModel::kVelo, 45);
    m_zoneGrid->setColumnWidth(DrumZoneModel::kVolume, 60);
    m_zoneGrid->setColumnWidth(DrumZoneModel::kTune, 45);

    m_nameFromSample = new QPushButton("<<", this);
    m_nameFromSample->setFixedWidth(30);
    connect(m_nameFromSample, &QPushButton::clicked, this, [this] { nameFromCurrentSample(); });

    auto* zoneColumn = new QVBoxLayout;
    auto* zoneTitle = new QHBoxLayout;
    zoneTitle->addWidget(m_nameFromSample);
    zoneTitle->addWidget(new QLabel("Drum Samples used in selected Drum Multisample", this), 1);
    zoneColumn->addLayout(zoneTitle);
    zoneColumn->addWidget(m_zoneGrid, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(zoneColumn, 1);

    m_popup = new QMenu(this);
    m_popup->addAction("Remove selected Drum Multisample", this, [this] { removeSelected(); });
    m_popup->addAction("Set Drum Multisample Name From Curent Sample Name", this,
                       [this] { nameFromCurrentSample(); });
    QMenu* groups = m_popup->addMenu("Set Drum Multisample Group");
    for (size_t g = 0; g < editing::kDrumGroupCount; ++g)
        groups->addAction(FromRecordText(editing::kDrumGroupMenuCaptions[g]), this,
                          [this, g] { setGroup(int(g)); });
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });

    m_zonePopup = new QMenu(this);
    m_zonePopup->addAction("Set Velo Zone values from zone names", this,
                           [this] { velocitiesFromZoneNames(); });
    m_zonePopup->addAction("Delete curent zone                     [CTRL + DEL]", this,
                           [this] { deleteZone(currentZone()); });
    m_zonePopup->addAction("Delete curent zone and move next zones UP", this,
                           [this] { deleteZoneMoveUp(currentZone()); });
    m_zonePopup->addAction("Insert zone at current position. Move next DOWN", this,
                           [this] { insertZone(currentZone()); });

    // Connected after setModel, when the selection model exists; each move of the current row
    // reloads the zone grid.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { m_zoneModel->setMultisample(currentMultisample()); });
    // The default picker is a modal dialog and returns 0 when cancelled; m_pickerMemory keeps its
    // state between runs. setPickerRunner can replace it.
    m_picker = [this](std::vector<std::string> entries) -> size_t {
        TFormSelectDrumSample picker(std::move(entries), m_pickerMemory, this);
        return picker.exec() == QDialog::Accepted ? picker.chosen() : 0;
    };
    // Selecting record 1 moves the current row, so the zone grid starts on that record.
    SelectRecord(m_grid, 1);
}

size_t DrumMultisamplesPage::currentMultisample() const {
    // With no current row CurrentRecord may give 0, which is raised to 1.
    return std::max<size_t>(CurrentRecord(m_grid), 1);
}

size_t DrumMultisamplesPage::currentZone() const {
    const QModelIndex current = m_zoneGrid->currentIndex();
    // With no current cell the menu commands act on zone index 0, the first zone.
    return current.isValid() ? size_t(current.row()) : 0;
}

void DrumMultisamplesPage::refresh(int mask) {
    if (mask & refresh::kDrumMultisamples)
        m_model->refreshAll();
    // kDrumSamples also reloads the zones, because the zone grid shows sample names and paths.
    if (mask & (refresh::kDrumMultisamples | refresh::kDrumSamples))
        m_zoneModel->setMultisample(currentMultisample());
}

void DrumMultisamplesPage::zonesChanged() {
    // Zone edits change the multisample record itself, so kDrumMultisamples is requested; this
    // page's refresh answers it by redrawing both grids.
    m_refresh(refresh::kDrumMultisamples);
}

void DrumMultisamplesPage::removeSelected() {
    const size_t dm = currentMultisample();
    // The record is reinitialised rather than removed, so the row stays; the instrument lists are
    // refreshed because they name it.
    m_ws.edit("Remove selected Drum Multisample",
              [&](editing::Edit& e) { e.drumMultisample(dm).initialise(); });
    m_refresh(refresh::kDrumMultisamples | refresh::kDrumInstrumentLists);
}

void DrumMultisamplesPage::nameFromCurrentSample() {
    const size_t dm = currentMultisample(), z = currentZone();
    // Here the refresh is requested only when the edit call returns true.
    if (m_ws.edit("Set Drum Multisample Name From Curent Sample Name", [&](editing::Edit& e) {
            return editing::NameDrumMultisampleFromSample(e, dm, z);
        }))
        m_refresh(refresh::kDrumMultisamples | refresh::kDrumInstrumentLists);
}

void DrumMultisamplesPage::setGroup(int group) {
    const size_t dm = currentMultisample();
    // Only kDrumMultisamples is requested: the group is shown in this page's grid.
    m_ws.edit("Set Drum Multisample Group", [&](editing::Edit& e) {
        editing::SetDrumMultisampleGroup(e.drumMultisample(dm), group);
    });
    m_refresh(refresh::kDrumMultisamples);
}

void DrumMultisamplesPage::velocitiesFromZoneNames() {
    const size_t dm = currentMultisample();
    m_ws.edit("Set Velo Zone values from zone names",
              [&](editing::Edit& e) { editing::VelocitiesFromZoneNames(e, dm); });
    zonesChanged();
}

void DrumMultisamplesPage::deleteZone(size_t z) {
    const size_t dm = currentMultisample();
    m_ws.edit("Delete curent zone", [&](editing::Edit& e) { editing::DeleteZone(e, dm, z); });
    zonesChanged();
}

void DrumMultisamplesPage::deleteZoneMoveUp(size_t z) {
    const size_t dm = currentMultisample();
    m_ws.edit("Delete curent zone and move next zones UP",
              [&](editing::Edit& e) { editing::DeleteZoneMoveUp(e, dm, z); });
    zonesChanged();
}

void DrumMultisamplesPage::insertZone(size_t z) {
    const size_t dm = currentMultisample();
    m_ws.edit("Insert zone at current position. Move next DOWN",
              [&](editing::Edit& e) { editing::InsertZone(e, dm, z); });
    zonesChanged();
}

void DrumMultisamplesPage::autoAssign(size_t z) {
    const size_t dm = currentMultisample();
    // m_ui is passed so the auto-assign can report to the user.
    if (m_ws.edit("Auto-Assign drum sample",
                  [&](editing::Edit& e) { return editing::AutoAssignNextSample(e, dm, z, m_ui); }))
        zonesChanged();
}

void DrumMultisamplesPage::pickSample(size_t z) {
    std::vector<std::string> entries = editing::DrumSamplePickerEntries(m_ws.working());
    // An empty entry list shows a warning and opens no picker.
    if (entries.empty()) {
        m_ui.ShowMessage(ui::Severity::Warning, "WARNING!", "No Drum Samples Found!");
        return;
    }
    const size_t d = m_picker(std::move(entries));
    // 0 means the picker was cancelled; values of kDrumSampleCount or more are ignored too.
    if (d == 0 || d >= bank::kDrumSampleCount)
        return;
    const size_t dm = currentMultisample();
    m_ws.edit("Assign drum sample",
              [&](editing::Edit& e) { editing::AssignZoneSample(e, dm, z, d); });
    zonesChanged();
}

void DrumMultisamplesPage::resetField(size_t z, ZoneField field) {
    const size_t dm = currentMultisample();
    // Reset, step and typed velocity refresh only when their edit call returns true.
    if (m_ws.edit("Zone value reset",
                  [&](editing::Edit& e) { return editing::ResetZoneField(e, dm, z, field); }))
        zonesChanged();
}

void DrumMultisamplesPage::stepField(size_t z, ZoneField field, int delta) {
    const size_t dm = currentMultisample();
    if (m_ws.edit("Zone value by key",
                  [&](editing::Edit& e) { return editing::StepZoneField(e, dm, z, field, delta); }))
        zonesChanged();
}

void DrumMultisamplesPage::setVelocity(size_t z, uint64_t value) {
    const size_t dm = currentMultisample();
    if (m_ws.edit("Zone velocity typed",
                  [&](editing::Edit& e) { return editing::SetZoneVelocity(e, dm, z, value); }))
        zonesChanged();
}

}  // namespace kb::gui
