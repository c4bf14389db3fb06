/*
 * Builds the Presets page and carries out its edits: name edits from the preset grid, the upper
 * controls of the current preset, and three commands that copy presets from the manager bank.
 * Every change goes through the workspace's edit call as one named history step, then asks the
 * form to refresh or reports the bank edited. Controls are filled from the working bank inside a
 * ControlUpdate on the form's depth, and the handlers that write back return early while the form
 * reports updatingControls.
 */
#include "editor/presets_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "bank/workspace.h"
#include "editing/manager_copy.h"
#include "editing/preset_editing.h"
#include "editor/bank_models.h"
#include "editor/main_form.h"
#include "editor/record_grid.h"

namespace kb::gui {

namespace {

// The first index a "+ Down" copy refuses: the last two positions.
constexpr size_t kLastCopyIndex = 9998;
constexpr const char* kManagerCaption = "Bank Manager";
constexpr const char* kLastPresetMessage = "Not possible!\nThis is last preset position!";

// Row of the grid's current index, or 0 when none is current, so a copy with no current row uses
// record 0.
size_t currentIndex(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? size_t(index.row()) : 0;
}

}  // namespace

PresetsPage::PresetsPage(TForm1& form, PresetGridModel* presets, PresetGridModel* managerPresets,
                         SoundListModel* sounds, QWidget* parent)
    : QWidget(parent), m_form(form) {
    auto* layout = new QHBoxLayout(this);

    m_grid = CreateRecordGrid(presets);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A name typed into the grid becomes one history step, and only the preset views are refreshed
    // afterwards.
    presets->setNameEditor([this](int p, const QString& text) {
        m_form.workspace().edit("Preset name", [&](editing::Edit& e) {
            editing::SetPresetName(e, size_t(p), ToRecordText(text));
        });
        m_form.Refresh(refresh::kPresets);
    });
    layout->addWidget(m_grid, 3);

    auto* uppers = new QGroupBox("Uppers");
    auto* upperLayout = new QGridLayout(uppers);
    for (size_t n = 0; n < bank::kUppersPerPreset; ++n) {
        m_upperOn[n] = new QCheckBox(QString::number(n + 1));
        m_upperSound[n] = CreateRecordList(sounds);
        upperLayout->addWidget(m_upperOn[n], int(n), 0);
        upperLayout->addWidget(m_upperSound[n], int(n), 1);
        // The box and the list share one handler that reads both controls, so a change to either
        // writes the upper's on flag and its sound together.
        connect(m_upperOn[n], &QCheckBox::toggled, this, [this, n] { onUpperChanged(n); });
        connect(m_upperSound[n], &QComboBox::currentIndexChanged, this,
                [this, n] { onUpperChanged(n); });
    }
    // The stretch row below the last upper keeps the rows packed at the top of the box.
    upperLayout->setRowStretch(int(bank::kUppersPerPreset), 1);
    layout->addWidget(uppers, 2);

    auto* inner = new QTabWidget;
    auto* managerPage = new QWidget;
    auto* managerLayout = new QVBoxLayout(managerPage);
    auto* buttons = new QGridLayout;
    m_execute = new QPushButton("<< Execute <<");
    m_executeDown = new QPushButton("<< Execute + 1 Down <<");
    m_executeXDown = new QPushButton("<< Execute + X Down <<");
    m_counter = new QSpinBox;
    // The count may run from 0 up to the preset count and starts at 1; copyXAndMoveDown writes its
    // local count back here after each copy.
    m_counter->setRange(0, int(bank::kPresetCount));
    m_counter->setValue(1);
    buttons->addWidget(CreateCaption("<<  COPY  <<"), 0, 0);
    buttons->addWidget(m_execute, 0, 1);
    buttons->addWidget(m_executeDown, 1, 1);
    buttons->addWidget(m_executeXDown, 2, 1);
    buttons->addWidget(m_counter, 2, 2);
    buttons->setColumnStretch(3, 1);
    managerLayout->addLayout(buttons);
    managerLayout->addWidget(CreateCaption("Presets in BANK 2"));
    m_managerGrid = CreateRecordGrid(managerPresets);
    managerLayout->addWidget(m_managerGrid);
    inner->addTab(managerPage, "Preset manager");
    layout->addWidget(inner, 3);

    // Turns a page member into a click handler that runs it inside the form's runCommand; the
    // wrapper itself always returns true.
    const auto command = [this](void (PresetsPage::*run)()) {
        return [this, run] {
            m_form.runCommand([&] {
                (this->*run)();
                return true;
            });
        };
    };
    connect(m_execute, &QPushButton::clicked, this, command(&PresetsPage::copyOne));
    connect(m_executeDown, &QPushButton::clicked, this, command(&PresetsPage::copyOneAndMoveDown));
    connect(m_executeXDown, &QPushButton::clicked, this, command(&PresetsPage::copyXAndMoveDown));
}

void PresetsPage::showUppers() {
    const bank::preset& preset =
        m_form.workspace().working().presetAt(size_t(m_form.currentPreset()));
    // Raises the form's control-update depth for the whole loop, so the toggled and
    // currentIndexChanged signals fired below meet onUpperChanged's updatingControls check.
    ControlUpdate update(m_form.controlUpdateDepth());
    for (size_t n = 0; n < bank::kUppersPerPreset; ++n) {
        m_upperOn[n]->setChecked(preset.upper(n).isOn());
        const int sound = preset.upper(n).soundNumber();
        // A sound number at or past kSoundCount shows no entry (index -1) instead of pointing at a
        // wrong one.
        m_upperSound[n]->setCurrentIndex(sound < int(bank::kSoundCount) ? sound : -1);
    }
}

void PresetsPage::onUpperChanged(size_t upper) {
    // Skips the signals fired while the page itself fills these controls.
    if (m_form.updatingControls())
        return;
    const bool on = m_upperOn[upper]->isChecked();
    // May be -1 when the list shows no entry; it is handed to SetUpper as it is.
    const int sound = m_upperSound[upper]->currentIndex();
    const size_t p = size_t(m_form.currentPreset());
    m_form.workspace().edit("Upper",
                            [&](editing::Edit& e) { editing::SetUpper(e, p, upper, on, sound); });
    m_form.edited();
}

void PresetsPage::moveGridsTo(size_t target, size_t source) {
    // Held while the current rows move, like the other control fills, so handlers that check
    // updatingControls ignore the change.
    ControlUpdate update(m_form.controlUpdateDepth());
    m_grid->setCurrentIndex(m_grid->model()->index(int(target), kNameColumn));
    m_managerGrid->setCurrentIndex(m_managerGrid->model()->index(int(source), kNameColumn));
}

void PresetsPage::copyOne() {
    bank::Workspace& ws = m_form.workspace();
    // Nothing is copied when ConfirmSameBankInfo returns false.
    if (!editing::ConfirmSameBankInfo(ws.working(), ws.manager(), m_form.userInterface()))
        return;
    const size_t target = currentIndex(m_grid);
    const size_t source = currentIndex(m_managerGrid);
    ws.edit("Copy preset from BANK 2",
            [&](editing::Edit& e) { editing::CopyPreset(e, ws.manager(), target, source); });
    m_form.Refresh(refresh::kAll);
}

void PresetsPage::copyOneAndMoveDown() {
    const size_t target = currentIndex(m_grid);
    const size_t source = currentIndex(m_managerGrid);
    // Checked before the confirmation, so a refused copy asks nothing and edits nothing. Example:
    // target 9997 copies and moves the grids to 9998; target 9998 only shows the message.
    if (target >= kLastCopyIndex || source >= kLastCopyIndex) {
        m_form.userInterface().Info(kManagerCaption, kLastPresetMessage);
        return;
    }
    bank::Workspace& ws = m_form.workspace();
    if (!editing::ConfirmSameBankInfo(ws.working(), ws.manager(), m_form.userInterface()))
        return;
    ws.edit("Copy preset from BANK 2",
            [&](editing::Edit& e) { editing::CopyPreset(e, ws.manager(), target, source); });
    // Both grids step one row down, so the next click copies the following pair.
    moveGridsTo(target + 1, source + 1);
    m_form.Refresh(refresh::kAll);
}

void PresetsPage::copyXAndMoveDown() {
    bank::Workspace& ws = m_form.workspace();
    const size_t target = currentIndex(m_grid);
    const size_t source = currentIndex(m_managerGrid);
    // A local count handed to CopyPresetsDown and then put back into the spin box, so any change
    // the call makes to it shows there.
    int count = m_counter->value();
    // The edit call returns what its lambda returns, here the number CopyPresetsDown gives back as
    // copied.
    const size_t copied = ws.edit("Copy presets from BANK 2", [&](editing::Edit& e) {
        return editing::CopyPresetsDown(e, ws.manager(), target, source, count,
                                        m_form.userInterface());
    });
    m_counter->setValue(count);
    // The grids advance by the number copied. Example: target 10, source 20 and three copied put
    // them on rows 13 and 23.
    moveGridsTo(target + copied, source + copied);
    m_form.Refresh(refresh::kAll);
}

}  // namespace kb::gui
