/*
 * Builds the drum instrument page: a grid of instrument records beside a panel of combo boxes and
 * sliders for the selected instrument's fields, plus three multisample pickers. Every control is
 * stored in m_controls at its DrumInstrumentField index. A user change goes through setField,
 * which writes the field as one edit step and requests a drum instrument properties refresh;
 * refresh then reloads the grid and calls showProperties. showProperties sets the controls under a
 * Guard on m_updating, so the change signals it triggers return early in setField instead of
 * writing back. The three pickers share one DrumMultisampleListModel over the working bank.
 */
#include "editor/drum_instruments_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "editor/drum_multisamples_page.h"
#include "editor/main_form.h"

namespace kb::gui {

namespace {

using F = editing::DrumInstrumentField;

// Raises the counter for its lifetime, so nested guards stack and the count returns to its old
// value when each one ends.
struct Guard {
    int& n;
    explicit Guard(int& c) : n(c) { ++n; }
    ~Guard() { --n; }
};

}  // namespace

DrumMultisampleListModel::DrumMultisampleListModel(const bank::Bank& bank, QObject* parent)
    : QAbstractListModel(parent), m_bank(bank) {}

int DrumMultisampleListModel::rowCount(const QModelIndex& parent) const {
    // A flat list of fixed length; child indexes have no rows.
    return parent.isValid() ? 0 : int(bank::kDrumMultisampleCount);
}

QVariant DrumMultisampleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // Row 0 is the empty choice; any other row shows its number in four digits followed by the
    // record name, so row 5 gives "DMS 0005 " and then that multisample's name.
    if (index.row() == 0)
        return QStringLiteral("No Multisample");
    return QString::asprintf("DMS %04d ", index.row()) +
           FromRecordText(m_bank.drumMultisampleAt(size_t(index.row())).name());
}

void DrumMultisampleListModel::refreshAll() {
    // Every row is reported changed, so the combos re-read all names.
    emit dataChanged(index(0), index(rowCount() - 1));
}

DrumInstrumentsPage::DrumInstrumentsPage(bank::Workspace& ws, ui::Ui& ui, RefreshRequest refresh,
                                         QWidget* parent)
    : QWidget(parent), m_ws(ws), m_ui(ui), m_refresh(std::move(refresh)) {
    setObjectName("Drum Instruments");
    m_model = new DrumRecordGridModel(
        ws.working(), DrumRecordGridModel::Kind::Instruments,
        [this](size_t di, const std::string& name) {
            m_ws.edit("Drum Instrument Name",
                      [&](editing::Edit& e) { e.drumInstrument(di).setName(name); });
        },
        this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    SetUpRecordGrid(m_grid, false);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(1, 80);
    m_grid->setFixedWidth(400);
    m_listModel = new DrumMultisampleListModel(ws.working(), this);

    auto* box = new QGroupBox("Selected Drum Instrument Propertis", this);
    auto* form = new QFormLayout(box);
    const auto combo = [&](F f, const char* caption, QStringList items) {
        auto* c = new QComboBox(box);
        c->addItems(items);
        // Controls are indexed by field, so showProperties can visit them in field order.
        m_controls[size_t(f)] = c;
        form->addRow(caption, c);
        connect(c, &QComboBox::currentIndexChanged, this, [this, f](int i) {
            // Index -1, a combo cleared by showProperties, is never written to the record.
            if (i >= 0)
                setField(f, i);
        });
    };
    const auto slider = [&](F f, const char* caption, int lo, int hi) {
        auto* s = new QSlider(Qt::Horizontal, box);
        s->setRange(lo, hi);
        m_controls[size_t(f)] = s;
        form->addRow(caption, s);
        // Every slider movement calls setField, which skips values equal to the stored one.
        connect(s, &QSlider::valueChanged, this, [this, f](int v) { setField(f, v); });
    };
    QStringList groups;
    for (std::string_view g : editing::kDrumGroupNames) groups << FromRecordText(g);
    combo(F::SoundGroup, "Sound Group", groups);
    combo(F::MuteGroup, "Mute Group",
          {"No Mute Group", "Mute 1", "Mute 2", "Mute 3", "Mute 4", "Mute 5", "Mute 6", "Mute 7"});
    slider(F::VeloOffset, "Velo Offset", -15, 15);
    slider(F::VeloCurve, "Velo Curve", 0, 31);
    slider(F::VeloDepth, "Velo Depth", 0, 100);
    combo(F::OutBus, "Out Buss", {"Direct", "Bus A", "Bus B", "Bus EQ"});
    combo(F::RoundRobins, "Round Robins", {"No RR", "2 RR", "3 RR"});
    slider(F::Volume, "Volume", -127, 127);
    slider(F::Tune, "Tune", -127, 127);
    QStringList times;
    for (int t = 0; t < 64; ++t) times << QString::number(t);
    combo(F::AttackTime, "Attack Time", times);
    combo(F::AttackCurve, "Attack Curve", {"Att Crv 1", "Att Crv 2", "Att Crv 3*", "Att Crv 4"});
    combo(F::DecayTime, "Decay Time", times);
    combo(F::DecayCurve, "Decay Curve",
          {"Decay Crv 1*", "Decay Crv 2", "Decay Crv 3", "Decay Crv 4"});
    for (size_t n = 0; n < 3; ++n) {
        // The three multisample fields are taken as the consecutive values starting at
        // Multisample1.
        const F f = F(size_t(F::Multisample1) + n);
        auto* list = new QComboBox(box);
        list->setModel(m_listModel);
        m_lists[n] = list;
        m_controls[size_t(f)] = list;
        m_delete[n] = new QPushButton("Delete", box);
        auto* row = new QHBoxLayout;
        row->addWidget(list, 1);
        row->addWidget(m_delete[n]);
        if (n > 0) {
            m_next[n] = new QPushButton("Next", box);
            row->addWidget(m_next[n]);
            connect(m_next[n], &QPushButton::clicked, this, [this, n, f] {
                // Next sets this picker to the previous picker's index plus one, so 12 above gives
                // 13; nothing happens when the previous picker is empty or already on the last
                // row.
                const int previous = m_lists[n - 1]->currentIndex();
                if (previous >= 0 && previous + 1 < int(bank::kDrumMultisampleCount))
                    setField(f, previous + 1);
            });
        } else {
            m_nameButton = new QPushButton("<<", box);
            row->addWidget(m_nameButton);
            connect(m_nameButton, &QPushButton::clicked, this,
                    [this] { nameFromFirstMultisample(); });
        }
        form->addRow(QString("Drum Multisample %1").arg(n + 1), row);
        connect(list, &QComboBox::currentIndexChanged, this, [this, f](int i) {
            if (i >= 0)
                setField(f, i);
        });
        // Delete stores 0, the "No Multisample" row.
        connect(m_delete[n], &QPushButton::clicked, this, [this, f] { setField(f, 0); });
    }
    slider(F::ToAux1, "To Aux 1", 0, 127);
    slider(F::ToAux2, "To Aux 2", 0, 127);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid);
    auto* right = new QVBoxLayout;
    right->addWidget(box);
    right->addStretch();
    layout->addLayout(right, 1);

    m_popup = new QMenu(this);
    m_popup->addAction("Remove selected Drum Instrument", this, [this] { removeSelected(); });
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showProperties(); });
    // The page starts on record 1, matching currentInstrument's lower bound.
    SelectRecord(m_grid, 1);
    showProperties();
}

size_t DrumInstrumentsPage::currentInstrument() const {
    // Any current record below 1, such as 0, yields instrument 1.
    return std::max<size_t>(CurrentRecord(m_grid), 1);
}

void DrumInstrumentsPage::refresh(int mask) {
    // List changes only re-read multisample names, while property changes reload the grid and the
    // panel.
    if (mask & refresh::kDrumInstrumentLists)
        m_listModel->refreshAll();
    if (mask & refresh::kDrumInstrumentProperties) {
        m_model->refreshAll();
        showProperties();
    }
}

void DrumInstrumentsPage::showProperties() {
    Guard guard(m_updating);
    const bank::DrumInstrumentRecord& r = m_ws.working().drumInstrumentAt(currentInstrument());
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const int v = editing::GetDrumInstrumentField(r, F(i));
        if (auto* c = qobject_cast<QComboBox*>(m_controls[i]))
            c->setCurrentIndex(v < c->count() ? v : -1);
        else if (auto* s = qobject_cast<QSlider*>(m_controls[i]))
            s->setValue(v);
    }
}

void DrumInstrumentsPage::setField(F f, int value) {
    // Signals raised while showProperties fills the controls stop here.
    if (m_updating)
        return;
    const size_t di = currentInstrument();
    // An unchanged value records no history step.
    if (editing::GetDrumInstrumentField(m_ws.working().drumInstrumentAt(di), f) == value)
        return;
    m_ws.edit("Drum Instrument property", [&](editing::Edit& e) {
        editing::SetDrumInstrumentField(e.drumInstrument(di), f, value);
    });
    m_refresh(refresh::kDrumInstrumentProperties);
}

void DrumInstrumentsPage::removeSelected() {
    const size_t di = currentInstrument();
    m_ws.edit("Remove selected Drum Instrument",
              [&](editing::Edit& e) { e.drumInstrument(di).initialise(); });
    m_refresh(refresh::kDrumInstrumentProperties);
}

void DrumInstrumentsPage::nameFromFirstMultisample() {
    // Takes the first picker's selection; with nothing selected, nothing changes.
    const int dm = m_lists[0]->currentIndex();
    if (dm < 0)
        return;
    const size_t di = currentInstrument();
    const std::string name = m_ws.working().drumMultisampleAt(size_t(dm)).name();
    m_ws.edit("Drum Instrument Name",
              [&](editing::Edit& e) { e.drumInstrument(di).setName(name); });
    m_refresh(refresh::kDrumInstrumentProperties);
}

}  // namespace kb::gui
