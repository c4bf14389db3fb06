/*
 * Builds the Sounds page: the sound grid with name editing, a zone table of drag labels, velocity
 * bars and multisample lists, the oscillator mode and the sound group boxes. refresh fills these
 * controls from the current sound of the working bank, inside a ControlUpdate where the lists are
 * set. Each control handler writes through editSound as one named history step. A drag on a value
 * label is different: beginDrag opens one Edit, every move changes the bank through it, and
 * endDrag commits it, so the whole drag becomes a single history step.
 */
#include "editor/sounds_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "bank/workspace.h"
#include "editing/multisample_editing.h"
#include "editor/bank_models.h"
#include "editor/main_form.h"
#include "editor/record_grid.h"

namespace kb::gui {

namespace {

// Each drag label reports base plus zone index as its number, e.g. zone 3's volume label reports
// 402; beginDrag and moveDrag map it back with DragLabelTargetFor.
constexpr int kVelocityLabelBase = 100;
constexpr int kVolumeLabelBase = 400;
constexpr int kTransposeLabelBase = 500;
// Group boxes are placed two per row: bit 5 goes to row 2, column 1.
constexpr int kGroupColumns = 2;

// Columns of the zone grid; the Velo Window caption spans the three columns from
// kVelocityLowColumn, the Key Window caption two.
enum ZoneColumn {
    kCaptionColumn = 0,
    kVelocityLowColumn,
    kVelocityColumn,
    kVelocityBarColumn,
    kKeyLowColumn,
    kKeyHighColumn,
    kVolumeColumn,
    kTransposeColumn,
    kListColumn,
};

// A disabled, greyed label for bounds the page shows but never edits.
QLabel* fixedLabel(const char* text) {
    auto* label = new QLabel(text);
    label->setEnabled(false);
    return label;
}

}  // namespace

DragLabel::DragLabel(int number, QWidget* parent) : QLabel(parent), m_number(number) {
    setCursor(Qt::SizeVerCursor);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    // Wide enough for "-000" plus 8 pixels, so the width stays fixed as values change.
    setMinimumWidth(fontMetrics().horizontalAdvance("-000") + 8);
}

void DragLabel::mousePressEvent(QMouseEvent* event) {
    // Other buttons neither start a drag nor reach the base class.
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_lastY = int(event->position().y());
    emit dragStarted(m_number);
}

void DragLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const int y = int(event->position().y());
    // dy is measured from the previous move, not from the press: after a press at y 10, moves to
    // 13 and then 11 give 3 and then -2.
    const int dy = y - m_lastY;
    m_lastY = y;
    // Moves with no vertical change emit nothing.
    if (dy != 0)
        emit dragMoved(m_number, dy);
}

void DragLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    emit dragEnded(m_number);
}

void VelocityBar::setValue(int value) {
    // Repaints only when the value changes.
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void VelocityBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // One pixel is taken off the right and bottom so drawRect's outline stays inside the widget.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(frame, palette().color(QPalette::Base));
    // The filled height is the value's share of kZoneValueMax, truncated; e.g. a 20-pixel frame at
    // half of kZoneValueMax fills 10 pixels from the bottom.
    const int height = frame.height() * m_value / editing::kZoneValueMax;
    p.fillRect(QRect(frame.left(), frame.bottom() - height + 1, frame.width() + 1, height),
               QColor(0x30, 0x80, 0xE0));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame);
}

void ZoneCaption::mouseReleaseEvent(QMouseEvent* event) {
    // Emits only when the release falls inside the caption, so a press dragged off it is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

SoundsPage::SoundsPage(TForm1& form, SoundGridModel* gridModel,
                       MultisampleListModel* multisampleList, QWidget* parent)
    : QWidget(parent), m_form(form) {
    auto* layout = new QHBoxLayout(this);
    m_grid = CreateRecordGrid(gridModel);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A typed name becomes one history step, and only the sound views are refreshed.
    gridModel->setNameEditor([this](int s, const QString& text) {
        m_form.workspace().edit("Sound name", [&](editing::Edit& e) {
            editing::SetSoundName(e, size_t(s), ToRecordText(text));
        });
        m_form.Refresh(refresh::kSounds);
    });
    layout->addWidget(m_grid, 2);

    auto* parameters = new QGroupBox("Parameters for current sound");
    auto* parametersLayout = new QHBoxLayout(parameters);

    auto* zones = new QGroupBox("Basic Zone");
    auto* zoneLayout = new QGridLayout(zones);
    zoneLayout->setVerticalSpacing(2);
    m_copyName = new QPushButton("<<");
    m_copyName->setToolTip("Copy Zone 1 multisample name to program name");
    m_copyName->setMaximumWidth(40);
    connect(m_copyName, &QPushButton::clicked, this, [this] {
        editSound("Copy zone 1 name",
                  [](editing::Edit& e, size_t s) { editing::CopyZone1NameToSound(e, s); });
        m_form.Refresh(refresh::kAll);
    });
    zoneLayout->addWidget(m_copyName, 0, kCaptionColumn);
    zoneLayout->addWidget(CreateCaption("Velo Window"), 0, kVelocityLowColumn, 1, 3);
    zoneLayout->addWidget(CreateCaption("Key Window"), 0, kKeyLowColumn, 1, 2);
    zoneLayout->addWidget(CreateCaption("Vol"), 0, kVolumeColumn);
    zoneLayout->addWidget(CreateCaption("Transp"), 0, kTransposeColumn);
    zoneLayout->addWidget(CreateCaption("Multisample For Zone"), 0, kListColumn);
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        const int row = int(z) + 1;
        m_caption[z] = new ZoneCaption(QString("Zone %1").arg(z + 1));
        // Zone 1's caption gets no cursor change and no click handler; each later caption calls
        // onZoneCaptionClicked with its own index.
        if (z > 0) {
            m_caption[z]->setCursor(Qt::PointingHandCursor);
            connect(m_caption[z], &ZoneCaption::clicked, this,
                    [this, z] { onZoneCaptionClicked(z); });
        }
        zoneLayout->addWidget(m_caption[z], row, kCaptionColumn);
        zoneLayout->addWidget(fixedLabel("000"), row, kVelocityLowColumn);
        m_velocity[z] = new DragLabel(kVelocityLabelBase + int(z));
        zoneLayout->addWidget(m_velocity[z], row, kVelocityColumn);
        m_velocityBar[z] = new VelocityBar;
        zoneLayout->addWidget(m_velocityBar[z], row, kVelocityBarColumn);
        zoneLayout->addWidget(fixedLabel("000"), row, kKeyLowColumn);
        zoneLayout->addWidget(fixedLabel("127"), row, kKeyHighColumn);
        m_volume[z] = new DragLabel(kVolumeLabelBase + int(z));
        zoneLayout->addWidget(m_volume[z], row, kVolumeColumn);
        m_transpose[z] = new DragLabel(kTransposeLabelBase + int(z));
        zoneLayout->addWidget(m_transpose[z], row, kTransposeColumn);
        // All three value labels of a zone feed the same drag handlers; the number each reports
        // tells which value moves.
        for (DragLabel* label : {m_velocity[z], m_volume[z], m_transpose[z]}) {
            connect(label, &DragLabel::dragStarted, this, [this](int n) { beginDrag(n); });
            connect(label, &DragLabel::dragMoved, this, [this](int n, int dy) { moveDrag(n, dy); });
            connect(label, &DragLabel::dragEnded, this, [this] { endDrag(); });
        }
        m_zoneList[z] = CreateRecordList(multisampleList);
        m_zoneList[z]->setAutoFillBackground(true);
        zoneLayout->addWidget(m_zoneList[z], row, kListColumn);
        connect(m_zoneList[z], &QComboBox::currentIndexChanged, this,
                [this] { onZoneListChanged(); });
    }
    zoneLayout->setColumnStretch(kListColumn, 1);
    zoneLayout->setRowStretch(int(bank::kZonesPerSound) + 1, 1);
    parametersLayout->addWidget(zones, 3);

    auto* right = new QVBoxLayout;
    auto* oscillator = new QGroupBox("Oscilator Setup");
    auto* oscillatorLayout = new QVBoxLayout(oscillator);
    m_oscillatorMode = new QComboBox;
    for (std::string_view mode : bank::kOscillatorModeNames)
        m_oscillatorMode->addItem(FromRecordText(mode));
    oscillatorLayout->addWidget(m_oscillatorMode);
    connect(m_oscillatorMode, &QComboBox::currentIndexChanged, this, [this](int mode) {
        // Skips signals fired while controls are being filled, and the -1 of a cleared list.
        if (m_form.updatingControls() || mode < 0)
            return;
        editSound("Oscillator mode", [mode](editing::Edit& e, size_t s) {
            editing::SetOscillatorMode(e, s, uint8_t(mode));
        });
    });
    right->addWidget(oscillator);

    auto* groups = new QGroupBox("Sound Group Assignment");
    auto* groupLayout = new QGridLayout(groups);
    for (size_t bit = 0; bit < bank::kSoundGroupCount; ++bit) {
        m_group[bit] = new QCheckBox(FromRecordText(bank::kSoundGroupCaptions[bit]));
        groupLayout->addWidget(m_group[bit], int(bit) / kGroupColumns, int(bit) % kGroupColumns);
        connect(m_group[bit], &QCheckBox::toggled, this, [this, bit](bool on) {
            if (m_form.updatingControls())
                return;
            editSound("Sound group", [bit, on](editing::Edit& e, size_t s) {
                editing::SetSoundGroup(e, s, unsigned(bit), on);
            });
        });
    }
    m_clearGroups = new QPushButton("Clear All Groups");
    groupLayout->addWidget(m_clearGroups, int(bank::kSoundGroupCount) / kGroupColumns + 1, 0, 1,
                           kGroupColumns);
    // After clearing, Refresh(kAll) brings the checkboxes back in line with the stored groups.
    connect(m_clearGroups, &QPushButton::clicked, this, [this] {
        editSound("Clear all groups",
                  [](editing::Edit& e, size_t s) { editing::ClearSoundGroups(e, s); });
        m_form.Refresh(refresh::kAll);
    });
    right->addWidget(groups);
    right->addStretch(1);
    parametersLayout->addLayout(right, 2);
    layout->addWidget(parameters, 5);
}

SoundsPage::~SoundsPage() = default;

template <typename Fn>
void SoundsPage::editSound(const char* caption, Fn&& fn) {
    const size_t s = size_t(m_form.currentSound());
    m_form.workspace().edit(caption, [&](editing::Edit& e) { fn(e, s); });
    m_form.edited();
}

void SoundsPage::refresh(int mask) {
    // Groups, oscillator mode and zone labels depend only on the sound itself.
    if (mask & refresh::kSounds) {
        const bank::blend& sound =
            m_form.workspace().working().soundAt(size_t(m_form.currentSound()));
        for (size_t bit = 0; bit < bank::kSoundGroupCount; ++bit)
            m_group[bit]->setChecked(sound.inGroup(bank::SoundGroup(bit)));
        const int mode = sound.oscillatorMode();
        // A mode outside the list clears the selection.
        m_oscillatorMode->setCurrentIndex(mode < m_oscillatorMode->count() ? mode : -1);
        showZoneLabels();
    }
    // The zone lists also follow multisample changes, since their entries come from the
    // multisample model.
    if (mask & (refresh::kSounds | refresh::kMultisamples))
        showZoneLists();
}

void SoundsPage::showZoneLabels() {
    const bank::blend& sound = m_form.workspace().working().soundAt(size_t(m_form.currentSound()));
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        const bank::blend_zone& zone = sound.zone(z);
        // %03d pads to three digits, e.g. 7 shows as 007.
        m_velocity[z]->setText(QString::asprintf("%03d", int(zone.velocityLimit())));
        // Capped so the bar never draws past its frame.
        m_velocityBar[z]->setValue(std::min<int>(zone.velocityLimit(), editing::kZoneValueMax));
        m_volume[z]->setText(QString::asprintf("%03d", int(zone.volume())));
        // %+02d always shows the sign: 3 shows as +3, -12 as -12.
        m_transpose[z]->setText(QString::asprintf("%+02d", zone.transposeSemitones()));
    }
}

void SoundsPage::showZoneLists() {
    const bank::blend& sound = m_form.workspace().working().soundAt(size_t(m_form.currentSound()));
    // Held for the loop, so onZoneListChanged, which returns while the form reports
    // updatingControls, does not write these selections back.
    ControlUpdate update(m_form.controlUpdateDepth());
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        QComboBox* list = m_zoneList[z];
        const int multisample = sound.zone(z).multisample();
        // An index past the list's end clears the selection.
        list->setCurrentIndex(multisample < list->count() ? multisample : -1);
        // Zone 1 keeps the normal window colour when chosen, the others white.
        const QColor chosen = z == 0 ? palette().color(QPalette::Window) : QColor(Qt::white);
        QPalette colours = list->palette();
        // Multisample 0 gets the button colour, any other the chosen colour. Example: zone 3 with
        // multisample 5 turns white; zone 1 with 5 keeps the window colour.
        const QColor colour = multisample != 0 ? chosen : palette().color(QPalette::Button);
        colours.setColor(QPalette::Button, colour);
        colours.setColor(QPalette::Base, colour);
        list->setPalette(colours);
    }
}

void SoundsPage::onZoneListChanged() {
    if (m_form.updatingControls())
        return;
    // All zone lists are read and written together, whichever one changed.
    std::array<int, bank::kZonesPerSound> selected{};
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) selected[z] = m_zoneList[z]->currentIndex();
    editSound("Zone multisample",
              [&](editing::Edit& e, size_t s) { editing::WriteZoneMultisamples(e, s, selected); });
    // Reloads the lists and their colours from the stored sound, so they show what was written.
    showZoneLists();
}

void SoundsPage::onZoneCaptionClicked(size_t zone) {
    // Only the lists are reloaded afterwards.
    editSound("Zone follows previous zone",
              [zone](editing::Edit& e, size_t s) { editing::FollowPreviousZone(e, s, zone); });
    showZoneLists();
}

void SoundsPage::beginDrag(int number) {
    editing::DragLabelTarget target{};
    // A number with no target starts no drag.
    if (!editing::DragLabelTargetFor(number, target))
        return;
    // The sound is kept so the whole drag edits the sound it began on.
    m_dragSound = size_t(m_form.currentSound());
    // This Edit stays open for the whole drag and collects every change made during it.
    m_drag = std::make_unique<editing::Edit>(m_form.workspace().working(), "Drag zone value");
}

void SoundsPage::moveDrag(int number, int dy) {
    editing::DragLabelTarget target{};
    // Ignored unless beginDrag opened an Edit.
    if (!m_drag || !editing::DragLabelTargetFor(number, target))
        return;
    // Labels are redrawn only when DragZoneValue reports a change.
    if (editing::DragZoneValue(*m_drag, m_dragSound, target, dy))
        showZoneLabels();
}

void SoundsPage::endDrag() {
    if (!m_drag)
        return;
    // Committed once, so the whole drag is one history step.
    m_form.workspace().history().commit(*m_drag);
    // Closing the Edit turns later moves and releases into no-ops.
    m_drag.reset();
    m_form.edited();
}

}  // namespace kb::gui
