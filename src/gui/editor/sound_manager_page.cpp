/*
 * Builds the Sound Manager page and runs its three copy commands, each taking the current BANK 2
 * sound into the current main-bank sound. Each button runs its command inside the form's
 * runCommand. A single copy goes through copyPair as one history step that also reports whatever
 * SoundCopier reports as missing, and the commands then move both grids as needed and refresh the
 * whole form.
 */
#include "editor/sound_manager_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "bank/workspace.h"
#include "editing/manager_copy.h"
#include "editor/bank_models.h"
#include "editor/main_form.h"
#include "editor/record_grid.h"

namespace kb::gui {

namespace {

constexpr size_t kLastCopyIndex = 9998;
constexpr const char* kManagerCaption = "Bank Manager";
constexpr const char* kLastProgramMessage = "Not possible!\nThis is last program position!";

// Current row of the grid, or 0 when no row is current, so a copy then uses record 0.
size_t currentIndex(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? size_t(index.row()) : 0;
}

}  // namespace

SoundManagerPage::SoundManagerPage(TForm1& form, SoundGridModel* mainSounds,
                                   SoundGridModel* bank2Sounds, QWidget* parent)
    : QWidget(parent), m_form(form) {
    auto* layout = new QHBoxLayout(this);

    auto* main = new QVBoxLayout;
    main->addWidget(CreateCaption("Sounds in MAIN BANK"));
    m_mainGrid = CreateRecordGrid(mainSounds);
    main->addWidget(m_mainGrid);
    layout->addLayout(main, 3);

    auto* buttons = new QVBoxLayout;
    m_execute = new QPushButton("<<  Execute  <<");
    m_executeDown = new QPushButton("<< Execute <<\nMove 1 Line Down");
    m_executeXDown = new QPushButton("<< Execute + X Down <<");
    m_counter = new QSpinBox;
    // The count may run from 0 up to the sound count and starts at 1.
    m_counter->setRange(0, int(bank::kSoundCount));
    m_counter->setValue(1);
    buttons->addStretch(1);
    buttons->addWidget(m_execute);
    buttons->addWidget(m_executeDown);
    buttons->addWidget(m_executeXDown);
    buttons->addWidget(new QLabel("Count:"));
    buttons->addWidget(m_counter);
    buttons->addStretch(1);
    layout->addLayout(buttons, 1);

    auto* bank2 = new QVBoxLayout;
    bank2->addWidget(CreateCaption("Sounds in BANK 2"));
    m_bank2Grid = CreateRecordGrid(bank2Sounds);
    bank2->addWidget(m_bank2Grid);
    layout->addLayout(bank2, 3);

    // Wraps a page member as a click handler run inside the form's runCommand; the wrapper itself
    // always returns true.
    const auto command = [this](void (SoundManagerPage::*run)()) {
        return [this, run] {
            m_form.runCommand([&] {
                (this->*run)();
                return true;
            });
        };
    };
    connect(m_execute, &QPushButton::clicked, this, command(&SoundManagerPage::copyOne));
    connect(m_executeDown, &QPushButton::clicked, this,
            command(&SoundManagerPage::copyOneAndMoveDown));
    connect(m_executeXDown, &QPushButton::clicked, this,
            command(&SoundManagerPage::copyXAndMoveDown));
}

void SoundManagerPage::moveGridsTo(size_t target, size_t source) {
    // Held while the current rows move, so handlers that check updatingControls ignore the change.
    ControlUpdate update(m_form.controlUpdateDepth());
    m_mainGrid->setCurrentIndex(m_mainGrid->model()->index(int(target), kNameColumn));
    m_bank2Grid->setCurrentIndex(m_bank2Grid->model()->index(int(source), kNameColumn));
}

void SoundManagerPage::copyPair(size_t target, size_t source) {
    bank::Workspace& ws = m_form.workspace();
    // The copy and its missing report share one edit, so they form one history step.
    ws.edit("Copy sound from BANK 2", [&](editing::Edit& e) {
        editing::SoundCopier copier(e, ws.manager());
        copier.copy(target, source);
        copier.reportMissing(m_form.userInterface());
    });
}

void SoundManagerPage::copyOne() {
    copyPair(currentIndex(m_mainGrid), currentIndex(m_bank2Grid));
    m_form.Refresh(refresh::kAll);
}

void SoundManagerPage::copyOneAndMoveDown() {
    const size_t target = currentIndex(m_mainGrid);
    const size_t source = currentIndex(m_bank2Grid);
    // Checked before any edit, so indices 9998 and above only show the message.
    if (target >= kLastCopyIndex || source >= kLastCopyIndex) {
        m_form.userInterface().Info(kManagerCaption, kLastProgramMessage);
        return;
    }
    copyPair(target, source);
    // Steps both grids one row down for the next pair; the check above keeps the new rows at 9998
    // or less.
    moveGridsTo(target + 1, source + 1);
    m_form.Refresh(refresh::kAll);
}

void SoundManagerPage::copyXAndMoveDown() {
    bank::Workspace& ws = m_form.workspace();
    const size_t target = currentIndex(m_mainGrid);
    const size_t source = currentIndex(m_bank2Grid);
    // A local count handed to CopySoundsDown and then put back into the spin box, so any change
    // the call makes to it shows there.
    int count = m_counter->value();
    const size_t copied = ws.edit("Copy sounds from BANK 2", [&](editing::Edit& e) {
        return editing::CopySoundsDown(e, ws.manager(), target, source, count,
                                       m_form.userInterface());
    });
    m_counter->setValue(count);
    // Example: target 4, source 0 and five copied put the grids on rows 9 and 5.
    moveGridsTo(target + copied, source + copied);
    m_form.Refresh(refresh::kAll);
}

}  // namespace kb::gui
