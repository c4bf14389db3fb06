/*
 * The main window. It owns the workspace with its working and manager banks, the table models over
 * both banks, and the tab pages built on those models. All redrawing goes through Refresh(mask):
 * it reads the current rows into members, then refreshes each part whose bit is set, while
 * m_updatingControls marks changes made by the code so that row and tab signals don't start
 * further refreshes. File and bank commands run through runCommand, which refuses to start while
 * another command is running and disables the menu bar and pages meanwhile. A status bar size
 * meter is measured in passes through timers.
 */
#include "editor/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "bank/blend.h"
#include "bank/record_sizes.h"
#include "editor/bank_models.h"
#include "editor/commands_preview.h"
#include "editor/command_wiring.h"
#include "editor/commands_prepare.h"
#include "editor/drum_instruments_page.h"
#include "editor/drum_multisamples_page.h"
#include "editor/drum_samples_page.h"
#include "editor/file_filter.h"
#include "editor/multisamples_page.h"
#include "editor/presets_page.h"
#include "editor/record_grid.h"
#include "editor/sound_manager_page.h"
#include "editor/sounds_page.h"
#include "files/validation.h"
#include "text/format.h"

namespace kb::gui {

namespace {

// The starting window size in pixels.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 860;
// The size meter: files opened per pass (the rest follow in later passes), and how many known
// files have their modification time looked at per second.
constexpr size_t kSizeMeterProbesPerPass = 400;
// A recheck tick looks at up to this many known files; see the recheck timer in createStatusBar.
constexpr size_t kSizeMeterRechecksPerTick = 500;
constexpr int kSizeMeterRecheckIntervalMs = 1000;
constexpr const char* kScriptFilter = "Korvalith Zavozid 3 SCRIPT file (*.kbs)|*.KBS";
constexpr const char* kSaveScriptTitle = "Save all data as Korvalith Zavozid 3 SCRIPT file!";

// A grid with no current row reads as row 0.
int currentRow(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : 0;
}

void moveToRow(QTableView* grid, int row) {
    // Nothing is set when the grid is already on that row, so no extra currentRowChanged is sent.
    if (currentRow(grid) == row && grid->currentIndex().isValid())
        return;
    grid->setCurrentIndex(grid->model()->index(row, kNameColumn));
}

}  // namespace

TForm1::TForm1(ui::Ui& ui, StartProgress startProgress, QWidget* parent)
    : QMainWindow(parent), m_ui(ui) {
    // startProgress may be empty, and then progress reports are dropped.
    const auto progress = [&](int percent) {
        if (startProgress)
            startProgress(percent);
    };
    setObjectName("TForm1");

    // The two banks, allocated and cleared.
    m_workspace = std::make_unique<bank::Workspace>();

    for (const std::string& message : bank::RecordSizeMessages()) m_ui.Info("Info", message);

    progress(10);
    // Gives the event loop a turn so a splash or progress display can repaint before the slow
    // setup that follows.
    QCoreApplication::processEvents();
    progress(40);

    const bank::Bank& working = m_workspace->working();
    const bank::Bank& manager = m_workspace->manager();
    m_presetModel = new PresetGridModel(working, this);
    m_managerPresetModel = new PresetGridModel(manager, this);
    m_soundModel = new SoundGridModel(working, {"Number", "Sound Name (16 chars)"}, this);
    m_mainSoundManagerModel = new SoundGridModel(working, {"Num", "Program Name"}, this);
    m_bank2SoundManagerModel = new SoundGridModel(manager, {"Num", "Program Name"}, this);
    m_multisampleModel = new MultisampleGridModel(working, this);
    m_soundListModel = new SoundListModel(working, this);
    m_multisampleListModel = new MultisampleListModel(working, this);

    m_pages = new QTabWidget;
    m_presetsPage = new PresetsPage(*this, m_presetModel, m_managerPresetModel, m_soundListModel);
    m_pages->addTab(m_presetsPage, "Presets");
    m_soundsPage = new SoundsPage(*this, m_soundModel, m_multisampleListModel);
    m_pages->addTab(m_soundsPage, "Sounds");
    m_multisamplesPage = new MultisamplesPage(*this, m_multisampleModel);
    m_pages->addTab(m_multisamplesPage, "Multisamples");
    m_soundManagerPage = new SoundManagerPage(*this, m_mainSoundManagerModel, m_bank2SoundManagerModel);
    m_pages->addTab(m_soundManagerPage, "Sound Manager");
    // The drum pages are handed this callback, so each of their edits ends in this window's
    // Refresh with the bits they name.
    const RefreshRequest refreshRequest = [this](int mask) { Refresh(mask); };
    m_drumSamplesPage =
        new DrumSamplesPage(*m_workspace, m_ui, refreshRequest, MenuPreviewSettings(*this));
    m_drumMultisamplesPage = new DrumMultisamplesPage(*m_workspace, m_ui, refreshRequest);
    m_drumInstrumentsPage = new DrumInstrumentsPage(*m_workspace, m_ui, refreshRequest);
    m_pages->addTab(m_drumSamplesPage, "Drum Samples");
    m_pages->addTab(m_drumMultisamplesPage, "Drum Multisamples");
    m_pages->addTab(m_drumInstrumentsPage, "Drum Instruments");
    setCentralWidget(m_pages);

    m_fileDialogs.open = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    m_fileDialogs.openMany = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileNames(this, title, QString(), filter);
    };
    // The commands ask their own overwrite questions where the file format wants one.
    m_fileDialogs.save = [this](const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, QString(), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_fileDialogs.showFolder = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    m_fileDialogs.folder = [this](const QString& caption, const QString& confirm) {
        QFileDialog dialog(this, caption);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // The confirm button carries the caller's caption, which only Qt's own dialog can show.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::Accept, confirm);
        // A cancelled dialog, or one with no selection, returns an empty string, which callers
        // treat as no folder.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };

    createStatusBar();
    createMenus();
    connectGrids();
    resize(kWindowWidth, kWindowHeight);

    progress(80);
    // Every model and page is filled once before the window is shown.
    Refresh(refresh::kAll);
    progress(100);

    {
        // The tab-change handler is connected only after this switch, so selecting the Sounds page
        // here does not cause a second full refresh.
        ControlUpdate update(m_updatingControls);
        m_pages->setCurrentIndex(int(Page::Sounds));
    }
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_updatingControls == 0)
            Refresh(refresh::kAll);
    });
}

TForm1::~TForm1() = default;

void TForm1::closeEvent(QCloseEvent* event) {
    // The close is refused while a command runs, or when the unsaved-changes question is
    // cancelled. runCommand also returns false if a command is already in progress.
    if (m_commandRunning || !runCommand([this] { return confirmUnsavedChanges(); })) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::createStatusBar() {
    m_currentFileLabel = new QLabel("- - -");
    m_refreshGauge = new QProgressBar;
    m_refreshGauge->setRange(0, 100);
    m_refreshGauge->setValue(0);
    m_refreshGauge->setTextVisible(false);
    m_refreshGauge->setMaximumWidth(200);
    m_modifiedLabel = new QLabel;
    m_modifiedLabel->setObjectName("modifiedLabel");
    m_sizeLabel = new QLabel;
    m_sizeLabel->setObjectName("sizeMeterLabel");
    statusBar()->addWidget(m_currentFileLabel, 1);
    statusBar()->addPermanentWidget(m_sizeLabel);
    statusBar()->addPermanentWidget(m_modifiedLabel);
    statusBar()->addPermanentWidget(m_refreshGauge);

    m_sizeTimer = new QTimer(this);
    // A single-shot timer with a zero interval merges many start() calls into one measurement on
    // the next event-loop turn.
    m_sizeTimer->setSingleShot(true);
    m_sizeTimer->setInterval(0);
    connect(m_sizeTimer, &QTimer::timeout, this, [this] { updateSizeMeter(); });
    m_recheckTimer = new QTimer(this);
    m_recheckTimer->setInterval(kSizeMeterRecheckIntervalMs);
    connect(m_recheckTimer, &QTimer::timeout, this, [this] {
        // Every second, modification times are rechecked when no command is running. A measurement
        // is scheduled only if recheck reports changes.
        if (!m_commandRunning && m_sizeMeter.recheck(kSizeMeterRechecksPerTick) > 0)
            m_sizeTimer->start();
    });
    m_recheckTimer->start();
}

void TForm1::updateSizeMeter() {
    m_sizeTimer->stop();
    // At most kSizeMeterProbesPerPass new files are opened per pass. With 1000 unread files,
    // passes read 400, 400 and then 200, and each pass reports what is still pending.
    m_sizeFigures = m_sizeMeter.measure(m_workspace->working(), kSizeMeterProbesPerPass);
    QString text = QString("MS slots: %1   Drum samples: %2   Bank size: %3")
                       .arg(QString::fromStdString(text::FormatGrouped(m_sizeFigures.filledSlots)),
                            QString::fromStdString(text::FormatGrouped(m_sizeFigures.filledDrumSamples)),
                            QString::fromStdString(text::FormatByteSize(m_sizeFigures.totalSize)));
    if (m_sizeFigures.pendingFiles > 0) {
        text += QString("   (reading %1 files...)")
                    .arg(QString::fromStdString(text::FormatGrouped(m_sizeFigures.pendingFiles)));
        // While files remain, the zero-delay timer chains the next pass, which keeps the interface
        // responsive between passes.
        m_sizeTimer->start();
    }
    m_sizeLabel->setText(text);
}

void TForm1::updateEditState() {
    const editing::EditHistory& history = m_workspace->history();
    // The undo and redo actions are only touched once they exist. The tooltips show the captions
    // of the edits they would undo or redo.
    if (m_undoAction) {
        m_undoAction->setEnabled(history.canUndo());
        m_undoAction->setToolTip(QString::fromStdString(history.undoCaption()));
        m_redoAction->setEnabled(history.canRedo());
        m_redoAction->setToolTip(QString::fromStdString(history.redoCaption()));
    }
    m_modifiedLabel->setText(m_workspace->isModified() ? "Modified" : "");
}

void TForm1::edited() {
    updateEditState();
    // Every edit schedules a new size measurement.
    m_sizeTimer->start();
}

QTableView* TForm1::soundGrid() const { return m_soundsPage->soundGrid(); }
QTableView* TForm1::multisampleGrid() const { return m_multisamplesPage->multisampleGrid(); }
QTableView* TForm1::presetGrid() const { return m_presetsPage->presetGrid(); }
QTableView* TForm1::managerPresetGrid() const { return m_presetsPage->managerGrid(); }
QTableView* TForm1::mainSoundManagerGrid() const { return m_soundManagerPage->mainGrid(); }
QTableView* TForm1::bank2SoundManagerGrid() const { return m_soundManagerPage->bank2Grid(); }
QCheckBox* TForm1::upperOnBox(size_t upper) const { return m_presetsPage->upperOnBox(upper); }
QComboBox* TForm1::upperSoundList(size_t upper) const { return m_presetsPage->upperSoundList(upper); }
QComboBox* TForm1::zoneMultisampleList(size_t zone) const { return m_soundsPage->zoneMultisampleList(zone); }
QCheckBox* TForm1::soundGroupBox(size_t bit) const { return m_soundsPage->soundGroupBox(bit); }
QComboBox* TForm1::oscillatorModeList() const { return m_soundsPage->oscillatorModeList(); }
QPlainTextEdit* TForm1::multisampleComment() const { return m_multisamplesPage->comment(); }

QWidget* TForm1::createPlaceholderPage(const QString& name) {
    auto* page = new QFrame;
    page->setObjectName(name);
    page->setFrameShape(QFrame::StyledPanel);
    return page;
}

void TForm1::connectGrids() {
    // Changing the current row refreshes only the bits given, and only when the change came from
    // the user. The manager grids ask for a full refresh.
    const auto onRowChange = [this](QTableView* grid, int mask) {
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, mask] {
                    if (m_updatingControls == 0)
                        Refresh(mask);
                });
    };
    onRowChange(presetGrid(), refresh::kPresets);
    onRowChange(soundGrid(), refresh::kSounds);
    onRowChange(managerPresetGrid(), refresh::kAll);
    onRowChange(mainSoundManagerGrid(), refresh::kAll);
    onRowChange(bank2SoundManagerGrid(), refresh::kAll);
    connect(multisampleGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_updatingControls != 0)
                    return;
                // On a multisample row change, only that row and the files grid are redrawn.
                m_multisampleModel->refreshRow(current.row());
                Refresh(refresh::kFiles);
            });
}

Page TForm1::currentPage() const {
    return Page(m_pages->currentIndex());
}

void TForm1::showPage(Page page) {
    m_pages->setCurrentIndex(int(page));
}

void TForm1::readSelection() {
    m_currentPreset = currentRow(presetGrid());
    m_currentManagerPreset = currentRow(managerPresetGrid());
    // On the Sound Manager page, the main manager grid decides the current sound, and the Sounds
    // grid is moved to match. The guard stops that move from starting its own refresh.
    if (currentPage() == Page::SoundManager) {
        m_currentSound = currentRow(mainSoundManagerGrid());
        ControlUpdate update(m_updatingControls);
        moveToRow(soundGrid(), m_currentSound);
    } else {
        m_currentSound = currentRow(soundGrid());
    }
    m_currentManagerSound = currentRow(bank2SoundManagerGrid());
    // The multisample grid's row is mapped to a record through the model rather than used as a
    // number directly.
    m_currentMultisample = m_multisampleModel->recordForRow(currentRow(multisampleGrid()));
}

void TForm1::setGaugeValue(int value) {
    m_refreshGauge->setValue(value);
}

void TForm1::Refresh(int mask) {
    // The gauge steps 0, 10, 30, 90 to show how far the refresh has got. The selection is read
    // before the guard is set, because readSelection takes its own guard.
    setGaugeValue(0);
    readSelection();
    setWindowTitle(QString::fromUtf8(bank::WindowTitle(*m_workspace)));
    // Held until the end, so row and tab changes made by the code during the refresh start no
    // nested refresh.
    ControlUpdate update(m_updatingControls);

    if (mask & refresh::kPresets) {
        m_presetsPage->showUppers();
        m_presetModel->refreshNames();
        // The manager preset names are refreshed only when the Presets page is showing.
        if (currentPage() == Page::Presets)
            m_managerPresetModel->refreshNames();
    }
    setGaugeValue(10);

    if (mask & refresh::kSounds) {
        m_soundModel->refreshNames();
        m_soundListModel->refreshNames();
        // showUppers already ran in the kPresets branch when both bits are set, so it runs here
        // only for sound-only refreshes.
        if (!(mask & refresh::kPresets))
            m_presetsPage->showUppers();
    }
    setGaugeValue(30);

    if (mask & refresh::kMultisamples)
        m_multisampleListModel->refreshNames();
    m_soundsPage->refresh(mask);
    m_multisamplesPage->refresh(mask);

    if (mask & refresh::kLibraryPath)
        showLibraryCommonPath(*this);

    if ((mask & refresh::kSoundManager) && currentPage() == Page::SoundManager) {
        m_mainSoundManagerModel->refreshNames();
        m_bank2SoundManagerModel->refreshNames();
    }
    m_drumSamplesPage->refresh(mask);
    m_drumMultisamplesPage->refresh(mask);
    m_drumInstrumentsPage->refresh(mask);
    // Every refresh ends by updating the undo state and the Modified label and scheduling a size
    // measurement.
    edited();
    setGaugeValue(90);
}

bool TForm1::runCommand(const std::function<bool()>& command) {
    // A second command during one that runs returns false without running. While a command runs,
    // the menus and pages take no input.
    if (m_commandRunning)
        return false;
    m_commandRunning = true;
    menuBar()->setEnabled(false);
    m_pages->setEnabled(false);
    const bool result = command();
    m_pages->setEnabled(true);
    menuBar()->setEnabled(true);
    m_commandRunning = false;
    return result;
}

void TForm1::withOpenDialog(const char* title, const char* filter,
                            const std::function<bool(const QString&)>& command) {
    // A cancelled dialog gives an empty path and skips the command; the command's result is not
    // used here.
    if (m_commandRunning)
        return;
    const QString path = m_fileDialogs.open(title, QtFileFilter(filter));
    if (!path.isEmpty())
        command(path);
}

void TForm1::withSaveDialog(const char* title, const char* filter,
                            const std::function<bool(const QString&)>& command) {
    if (m_commandRunning)
        return;
    const QString path = m_fileDialogs.save(title, QtFileFilter(filter));
    if (!path.isEmpty())
        command(path);
}

bool TForm1::saveScriptThroughDialog() {
    const QString path = m_fileDialogs.save(kSaveScriptTitle, QtFileFilter(kScriptFilter));
    // Cancelling the dialog returns false, which is the answer ConfirmUnsavedChanges gets from
    // this save callback.
    if (path.isEmpty())
        return false;
    const bool saved = bank::SaveScriptCommand(*m_workspace, ToCorePath(path), m_ui);
    Refresh(refresh::kAll);
    return saved;
}

bool TForm1::confirmUnsavedChanges() {
    return bank::ConfirmUnsavedChanges(*m_workspace, m_ui, [this] { return saveScriptThroughDialog(); });
}

bool TForm1::undo() {
    // Undo and redo are refused while the sounds page reports a drag in progress.
    if (m_soundsPage->dragging())
        return false;
    return runCommand([this] {
        const bool undone = m_workspace->undo();
        Refresh(refresh::kAll);
        return undone;
    });
}

bool TForm1::redo() {
    if (m_soundsPage->dragging())
        return false;
    return runCommand([this] {
        const bool redone = m_workspace->redo();
        Refresh(refresh::kAll);
        return redone;
    });
}

bool TForm1::clearAll() {
    return runCommand([this] {
        // The unsaved-changes question comes first; a cancel there, or a failed clear, skips the
        // refresh.
        if (!confirmUnsavedChanges() || !bank::ClearAllCommand(*m_workspace, m_ui))
            return false;
        Refresh(refresh::kAll);
        return true;
    });
}

bool TForm1::openScriptFile(const QString& path) {
    // The path is captured by reference, which holds because runCommand calls the command before
    // returning. The window refreshes whether the load succeeded or not.
    return runCommand([&] {
        if (!confirmUnsavedChanges())
            return false;
        const bool loaded = bank::OpenScriptCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        return loaded;
    });
}

bool TForm1::saveScriptFile(const QString& path) {
    return runCommand([&] {
        const bool saved = bank::SaveScriptCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        return saved;
    });
}

bool TForm1::openBankFile(const QString& path) {
    return runCommand([&] {
        if (!confirmUnsavedChanges())
            return false;
        const bool loaded = bank::OpenBankFileCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        return loaded;
    });
}

bool TForm1::buildBankFile(const QString& path) {
    return runCommand([&] {
        const bool built = bank::BuildBankFileCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        // After a failed build, the user is offered sample preparation.
        if (!built)
            offerSamplePreparation(*this);
        return built;
    });
}

bool TForm1::openBankFileInManager(const QString& path) {
    // No unsaved-changes question is asked here; the file is loaded into the manager bank.
    return runCommand([&] {
        const bool loaded =
            bank::OpenBankFileInManagerCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        return loaded;
    });
}

void TForm1::clearBankManager() {
    // The result of runCommand is ignored, so a click while another command runs does nothing.
    runCommand([this] {
        bank::ClearBank(m_workspace->manager());
        Refresh(refresh::kAll);
        return true;
    });
}

void TForm1::calculateBankSize() {
    runCommand([this] {
        bank::EstimateBankSize(m_workspace->working(), m_ui);
        // The size estimate is followed by the offer to prepare samples.
        offerSamplePreparation(*this);
        return true;
    });
}

}  // namespace kb::gui
