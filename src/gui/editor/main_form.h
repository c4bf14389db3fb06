// TForm1: the main window. It owns the session's two banks (through a Workspace), shows them
// on seven pages, keeps the current selection and hosts the menu commands.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "bank/blend.h"
#include "bank/layout.h"
#include "bank/workspace.h"
#include "files/size_meter.h"
#include "ui/ui.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class QTimer;

namespace kb::gui {

class DrumInstrumentsPage;
class DrumMultisamplesPage;
class DrumSamplesPage;
class MultisampleGridModel;
class MultisampleListModel;
class MultisamplesPage;
class PresetsPage;
class SoundManagerPage;
class SoundsPage;
class PresetGridModel;
class RecordGridModel;
class SoundGridModel;
class SoundListModel;

// Bits of TForm1::Refresh. A caller passes the narrowest set that covers what it changed.
namespace refresh {
inline constexpr int kPresets = 1;        // upper boxes; manager preset names on page 0
inline constexpr int kSounds = 2;         // sound names, groups, oscillator mode, upper lists
inline constexpr int kMultisamples = 4;   // multisample names and the current comment
inline constexpr int kFiles = 8;          // files grid and wave view of the multisample
inline constexpr int kLibraryPath = 16;   // the library common path
inline constexpr int kSoundManager = 32;  // the two sound-manager grids, on page 3 only
inline constexpr int kDrumSamples = 128;
inline constexpr int kDrumMultisamples = 256;
inline constexpr int kDrumInstrumentLists = 512;
inline constexpr int kDrumInstrumentProperties = 1024;
inline constexpr int kAll = -1;
}  // namespace refresh

// Pages in their tab order.
enum class Page {
    Presets = 0,
    Sounds,
    Multisamples,
    SoundManager,
    DrumSamples,
    DrumMultisamples,
    DrumInstruments,
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Receives the start-up progress (10, 40, 80, 100) while the window is being built.
    using StartProgress = std::function<void(int percent)>;

    // `ui` receives every message of the window and of the core commands it runs; it must
    // outlive the window.
    explicit TForm1(ui::Ui& ui, StartProgress startProgress = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    bank::Workspace& workspace() { return *m_workspace; }
    ui::Ui& userInterface() { return m_ui; }

    // Brings the window in line with the banks; `mask` is a set of refresh:: bits, -1 all.
    void Refresh(int mask);

    // The current selection, read from the grids at the start of every refresh.
    int currentPreset() const { return m_currentPreset; }
    int currentManagerPreset() const { return m_currentManagerPreset; }
    int currentSound() const { return m_currentSound; }
    int currentManagerSound() const { return m_currentManagerSound; }
    int currentMultisample() const { return m_currentMultisample; }

    Page currentPage() const;
    void showPage(Page page);

    // The file dialogs and the desktop's folder window, replaceable so that tests can answer them.
    struct FileDialogs {
        std::function<QString(const QString& title, const QString& filter)> open;
        std::function<QStringList(const QString& title, const QString& filter)> openMany;
        std::function<QString(const QString& title, const QString& filter)> save;
        std::function<void(const QString& folder)> showFolder;
        // A folder chooser: (window caption, confirm button caption) -> full path, empty on cancel.
        std::function<QString(const QString& caption, const QString& confirm)> folder;
    };
    FileDialogs& fileDialogs() { return m_fileDialogs; }

    // Menu commands, without their file dialogs: each runs the core command on the path it is
    // given and refreshes. They return what the core command returned. Opening and clearing
    // first offer to save unsaved changes.
    bool clearAll();
    bool openScriptFile(const QString& path);
    bool saveScriptFile(const QString& path);
    bool openBankFile(const QString& path);
    bool buildBankFile(const QString& path);
    bool openBankFileInManager(const QString& path);
    void clearBankManager();
    void calculateBankSize();
    // Edit > Undo / Redo: one step of the working bank's history, then a full refresh.
    bool undo();
    bool redo();
    // Asks "Save changes to the working bank?" when there are unsaved changes; Yes saves through
    // the save dialog and the script command. Returns whether the caller may go on.
    bool confirmUnsavedChanges();

    // After a change that did not refresh the window: brings the undo items, the "modified"
    // mark and the size meter up to date (the meter soon after, without stalling the window).
    void edited();
    // The status bar's parts: the "modified" mark and the size meter.
    QLabel* modifiedLabel() const { return m_modifiedLabel; }
    QLabel* sizeMeterLabel() const { return m_sizeLabel; }
    // Runs the pending size meter update now (tests and timings).
    void updateSizeMeter();
    const bank::SizeMeterFigures& sizeMeterFigures() const { return m_sizeFigures; }

    // Set while the window sets controls itself (see ControlUpdate).
    bool updatingControls() const { return m_updatingControls != 0; }
    int& controlUpdateDepth() { return m_updatingControls; }

    MultisamplesPage* multisamplesPage() const { return m_multisamplesPage; }
    SoundsPage* soundsPage() const { return m_soundsPage; }
    PresetsPage* presetsPage() const { return m_presetsPage; }
    SoundManagerPage* soundManagerPage() const { return m_soundManagerPage; }

    // True while a menu command runs; the menus and pages are disabled meanwhile, so that the
    // events a long command lets through cannot start a second one.
    bool commandRunning() const { return m_commandRunning; }

    // The menu action with this caption (first found), or null.
    QAction* findAction(const QString& caption) const;
    // The pop-up menu of the manager grids.
    QMenu* managerPopupMenu() const { return m_managerPopup; }

    QTabWidget* pages() const { return m_pages; }
    QTableView* presetGrid() const;
    QTableView* managerPresetGrid() const;
    QTableView* soundGrid() const;
    QTableView* multisampleGrid() const;
    QTableView* mainSoundManagerGrid() const;
    QTableView* bank2SoundManagerGrid() const;
    PresetGridModel* presetModel() const { return m_presetModel; }
    PresetGridModel* managerPresetModel() const { return m_managerPresetModel; }
    SoundGridModel* soundModel() const { return m_soundModel; }
    SoundGridModel* mainSoundManagerModel() const { return m_mainSoundManagerModel; }
    SoundGridModel* bank2SoundManagerModel() const { return m_bank2SoundManagerModel; }
    MultisampleGridModel* multisampleModel() const { return m_multisampleModel; }
    SoundListModel* soundListModel() const { return m_soundListModel; }
    MultisampleListModel* multisampleListModel() const { return m_multisampleListModel; }
    QCheckBox* upperOnBox(size_t upper) const;
    QComboBox* upperSoundList(size_t upper) const;
    QComboBox* zoneMultisampleList(size_t zone) const;
    QCheckBox* soundGroupBox(size_t bit) const;
    QComboBox* oscillatorModeList() const;
    QPlainTextEdit* multisampleComment() const;
    QProgressBar* refreshGauge() const { return m_refreshGauge; }
    DrumSamplesPage* drumSamplesPage() const { return m_drumSamplesPage; }
    DrumMultisamplesPage* drumMultisamplesPage() const { return m_drumMultisamplesPage; }
    DrumInstrumentsPage* drumInstrumentsPage() const { return m_drumInstrumentsPage; }

    // Runs a menu command with the menus and pages disabled; ignored while another runs.
    bool runCommand(const std::function<bool()>& command);
    // Runs `command` on the file chosen in an open (or save) dialog; nothing when cancelled.
    void withOpenDialog(const char* title, const char* filter,
                        const std::function<bool(const QString&)>& command);
    void withSaveDialog(const char* title, const char* filter,
                        const std::function<bool(const QString&)>& command);
    // The save-script dialog and command, as "Save ... Script File..." runs them inside a
    // command; true when the script was saved.
    bool saveScriptThroughDialog();

protected:
    // The window cannot be closed while a command runs: the command still uses the banks.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* createPlaceholderPage(const QString& text);
    void createMenus();
    void createStatusBar();
    void connectGrids();

    void readSelection();
    void setGaugeValue(int value);
    void updateEditState();

    ui::Ui& m_ui;
    std::unique_ptr<bank::Workspace> m_workspace;

    QTabWidget* m_pages = nullptr;
    QProgressBar* m_refreshGauge = nullptr;
    QLabel* m_currentFileLabel = nullptr;
    QMenu* m_managerPopup = nullptr;

    PresetGridModel* m_presetModel = nullptr;
    PresetGridModel* m_managerPresetModel = nullptr;
    SoundGridModel* m_soundModel = nullptr;
    SoundGridModel* m_mainSoundManagerModel = nullptr;
    SoundGridModel* m_bank2SoundManagerModel = nullptr;
    MultisampleGridModel* m_multisampleModel = nullptr;
    SoundListModel* m_soundListModel = nullptr;
    MultisampleListModel* m_multisampleListModel = nullptr;

    PresetsPage* m_presetsPage = nullptr;
    SoundManagerPage* m_soundManagerPage = nullptr;
    SoundsPage* m_soundsPage = nullptr;
    MultisamplesPage* m_multisamplesPage = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QLabel* m_modifiedLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QTimer* m_sizeTimer = nullptr;
    QTimer* m_recheckTimer = nullptr;
    bank::SizeMeter m_sizeMeter;
    bank::SizeMeterFigures m_sizeFigures;
    FileDialogs m_fileDialogs;
    DrumSamplesPage* m_drumSamplesPage = nullptr;
    DrumMultisamplesPage* m_drumMultisamplesPage = nullptr;
    DrumInstrumentsPage* m_drumInstrumentsPage = nullptr;

    int m_currentPreset = 0;
    int m_currentManagerPreset = 0;
    int m_currentSound = 0;
    int m_currentManagerSound = 0;
    int m_currentMultisample = 1;

    bool m_commandRunning = false;
    // Set while the window moves grids or sets controls itself, so that their change
    // signals do not start another refresh or write back what was just read.
    int m_updatingControls = 0;
};

}  // namespace kb::gui
