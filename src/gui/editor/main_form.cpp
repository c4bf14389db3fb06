#include "editor/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core_text.h"
#include "bank/blend.h"
#include "bank/record_sizes.h"
#include "files/validation.h"
#include "editor/bank_models.h"
#include "editor/commands_prepare.h"
#include "editor/file_filter.h"

namespace kb::gui {

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 860;
constexpr int kNumberColumnWidth = 64;
// Shown by a drop-down list of 10,000 records without measuring every entry.
constexpr int kListMinimumCharacters = 22;
constexpr int kListVisibleItems = 24;

// Grid colours: 0xF0FFFF and 0xFF7070 in the platform's blue-green-red order.
const QColor kGridCellColour(0xFF, 0xFF, 0xF0);
const QColor kGridSelectedColour(0x70, 0x70, 0xFF);

class ControlUpdate {
public:
    explicit ControlUpdate(int& depth) : m_depth(depth) { ++m_depth; }
    ~ControlUpdate() { --m_depth; }

private:
    int& m_depth;
};

int currentRow(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : 0;
}

void moveToRow(QTableView* grid, int row) {
    if (currentRow(grid) == row && grid->currentIndex().isValid())
        return;
    grid->setCurrentIndex(grid->model()->index(row, kNameColumn));
}

// A drop-down list over a shared model: no per-entry measuring, uniform popup rows.
QComboBox* createRecordList(QAbstractItemModel* model) {
    auto* list = new QComboBox;
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(kListMinimumCharacters);
    list->setMaxVisibleItems(kListVisibleItems);
    if (auto* view = qobject_cast<QListView*>(list->view()))
        view->setUniformItemSizes(true);
    list->setModel(model);
    return list;
}

QLabel* createCaption(const QString& text) {
    auto* caption = new QLabel(text);
    caption->setTextFormat(Qt::PlainText);  // "<<  COPY  <<" is no markup
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    return caption;
}

QPushButton* createDisabledButton(const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setEnabled(false);
    return button;
}

}  // namespace

TForm1::TForm1(ui::Ui& ui, StartProgress startProgress, QWidget* parent)
    : QMainWindow(parent), m_ui(ui) {
    const auto progress = [&](int percent) {
        if (startProgress)
            startProgress(percent);
    };
    setObjectName("TForm1");

    // The two banks, allocated and cleared.
    m_workspace = std::make_unique<bank::Workspace>();

    for (const std::string& message : bank::RecordSizeMessages()) m_ui.Info("Info", message);

    progress(10);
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
    m_pages->addTab(createPresetsPage(), "Presets");
    m_pages->addTab(createSoundsPage(), "Sounds");
    m_pages->addTab(createMultisamplesPage(), "Multisamples");
    m_pages->addTab(createSoundManagerPage(), "Sound Manager");
    m_pages->addTab(createPlaceholderPage("Drum Samples"), "Drum Samples");
    m_pages->addTab(createPlaceholderPage("Drum Multisamples"), "Drum Multisamples");
    m_pages->addTab(createPlaceholderPage("Drum Instruments"), "Drum Instruments");
    setCentralWidget(m_pages);

    m_currentFileLabel = new QLabel("- - -");
    m_refreshGauge = new QProgressBar;
    m_refreshGauge->setRange(0, 100);
    m_refreshGauge->setValue(0);
    m_refreshGauge->setTextVisible(false);
    m_refreshGauge->setMaximumWidth(200);
    statusBar()->addWidget(m_currentFileLabel, 1);
    statusBar()->addPermanentWidget(m_refreshGauge);

    createMenus();
    connectGrids();
    resize(kWindowWidth, kWindowHeight);

    progress(80);
    Refresh(refresh::kAll);
    progress(100);

    {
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
    if (m_commandRunning) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

QTableView* TForm1::createGrid(RecordGridModel* model) {
    auto* grid = new QTableView;
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setColumnWidth(kNumberColumn, kNumberColumnWidth);
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Base, kGridCellColour);
    colours.setColor(QPalette::Highlight, kGridSelectedColour);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    grid->setPalette(colours);
    grid->setCurrentIndex(model->index(0, kNameColumn));
    return grid;
}

QWidget* TForm1::createPresetsPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    m_presetGrid = createGrid(m_presetModel);
    layout->addWidget(m_presetGrid, 3);

    auto* uppers = new QGroupBox("Uppers");
    auto* upperLayout = new QGridLayout(uppers);
    for (size_t n = 0; n < bank::kUppersPerPreset; ++n) {
        m_upperOn[n] = new QCheckBox(QString::number(n + 1));
        m_upperSound[n] = createRecordList(m_soundListModel);
        upperLayout->addWidget(m_upperOn[n], int(n), 0);
        upperLayout->addWidget(m_upperSound[n], int(n), 1);
        connect(m_upperOn[n], &QCheckBox::toggled, this, [this, n] { onUpperChanged(n); });
        connect(m_upperSound[n], &QComboBox::currentIndexChanged, this,
                [this, n] { onUpperChanged(n); });
    }
    upperLayout->setRowStretch(int(bank::kUppersPerPreset), 1);
    layout->addWidget(uppers, 2);

    auto* inner = new QTabWidget;
    auto* managerPage = new QWidget;
    auto* managerLayout = new QVBoxLayout(managerPage);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(createCaption("<<  COPY  <<"));
    buttons->addWidget(createDisabledButton("<< Execute <<"));
    buttons->addWidget(createDisabledButton("<< Execute + 1 Down <<"));
    buttons->addWidget(createDisabledButton("<< Execute + X Down <<"));
    auto* counter = new QSpinBox;
    counter->setRange(0, int(bank::kPresetCount));
    counter->setEnabled(false);
    buttons->addWidget(counter);
    buttons->addStretch(1);
    managerLayout->addLayout(buttons);
    managerLayout->addWidget(createCaption("Presets in BANK 2"));
    m_managerPresetGrid = createGrid(m_managerPresetModel);
    managerLayout->addWidget(m_managerPresetGrid);
    inner->addTab(managerPage, "Preset manager");
    layout->addWidget(inner, 3);
    return page;
}

QWidget* TForm1::createSoundsPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    m_soundGrid = createGrid(m_soundModel);
    layout->addWidget(m_soundGrid, 2);

    auto* parameters = new QGroupBox("Parameters for current sound");
    auto* parametersLayout = new QHBoxLayout(parameters);

    auto* zones = new QGroupBox("Basic Zone");
    auto* zoneLayout = new QGridLayout(zones);
    zoneLayout->addWidget(createCaption("Multisample For Zone"), 0, 1);
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        zoneLayout->addWidget(new QLabel(QString("Zone %1").arg(z + 1)), int(z) + 1, 0);
        m_zoneMultisample[z] = createRecordList(m_multisampleListModel);
        m_zoneMultisample[z]->setAutoFillBackground(true);
        zoneLayout->addWidget(m_zoneMultisample[z], int(z) + 1, 1);
        connect(m_zoneMultisample[z], &QComboBox::currentIndexChanged, this,
                [this] { onZoneListChanged(); });
    }
    zoneLayout->setRowStretch(int(bank::kZonesPerSound) + 1, 1);
    parametersLayout->addWidget(zones, 3);

    auto* right = new QVBoxLayout;
    auto* oscillator = new QGroupBox("Oscilator Setup");
    auto* oscillatorLayout = new QVBoxLayout(oscillator);
    m_oscillatorMode = new QComboBox;
    for (std::string_view mode : bank::kOscillatorModeNames)
        m_oscillatorMode->addItem(FromRecordText(mode));
    oscillatorLayout->addWidget(m_oscillatorMode);
    connect(m_oscillatorMode, &QComboBox::currentIndexChanged, this,
            [this](int mode) { onOscillatorModeChanged(mode); });
    right->addWidget(oscillator);

    auto* groups = new QGroupBox("Sound Group Assignment");
    auto* groupLayout = new QGridLayout(groups);
    constexpr int kGroupColumns = 2;
    for (size_t bit = 0; bit < bank::kSoundGroupCount; ++bit) {
        m_soundGroup[bit] = new QCheckBox(FromRecordText(bank::kSoundGroupCaptions[bit]));
        groupLayout->addWidget(m_soundGroup[bit], int(bit) / kGroupColumns,
                               int(bit) % kGroupColumns);
        connect(m_soundGroup[bit], &QCheckBox::toggled, this,
                [this, bit](bool on) { onSoundGroupChanged(bit, on); });
    }
    auto* clearGroups = new QPushButton("Clear All Groups");
    groupLayout->addWidget(clearGroups, int(bank::kSoundGroupCount) / kGroupColumns + 1, 0, 1,
                           kGroupColumns);
    connect(clearGroups, &QPushButton::clicked, this, [this] {
        m_workspace->working().soundAt(size_t(m_currentSound)).setGroups(0);
        Refresh(refresh::kAll);
    });
    right->addWidget(groups);
    right->addStretch(1);
    parametersLayout->addLayout(right, 2);
    layout->addWidget(parameters, 5);
    return page;
}

QWidget* TForm1::createMultisamplesPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    m_multisampleGrid = createGrid(m_multisampleModel);
    layout->addWidget(m_multisampleGrid, 2);

    auto* right = new QVBoxLayout;
    auto* files = new QFrame;
    files->setObjectName("filesGrid");
    files->setFrameShape(QFrame::StyledPanel);
    right->addWidget(files, 3);

    auto* inner = new QTabWidget;
    auto* plot = new QFrame;
    plot->setObjectName("wavePlot");
    plot->setFrameShape(QFrame::StyledPanel);
    inner->addTab(plot, "Current WAV file Plot/Player");
    m_multisampleComment = new QPlainTextEdit;
    connect(m_multisampleComment, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updatingControls != 0)
            return;
        m_workspace->working()
            .multisampleAt(size_t(m_currentMultisample))
            .setComment(ToRecordText(m_multisampleComment->toPlainText()));
    });
    inner->addTab(m_multisampleComment, "Comment for current Multisample");
    right->addWidget(inner, 2);
    layout->addLayout(right, 3);
    return page;
}

QWidget* TForm1::createSoundManagerPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* main = new QVBoxLayout;
    main->addWidget(createCaption("Sounds in MAIN BANK"));
    m_mainSoundManagerGrid = createGrid(m_mainSoundManagerModel);
    main->addWidget(m_mainSoundManagerGrid);
    layout->addLayout(main, 3);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(createDisabledButton("<<  Execute  <<"));
    buttons->addWidget(createDisabledButton("<< Execute <<\nMove 1 Line Down"));
    buttons->addWidget(createDisabledButton("<< Execute + X Down <<"));
    buttons->addWidget(new QLabel("Count:"));
    auto* counter = new QSpinBox;
    counter->setRange(0, int(bank::kSoundCount));
    counter->setEnabled(false);
    buttons->addWidget(counter);
    buttons->addStretch(1);
    layout->addLayout(buttons, 1);

    auto* bank2 = new QVBoxLayout;
    bank2->addWidget(createCaption("Sounds in BANK 2"));
    m_bank2SoundManagerGrid = createGrid(m_bank2SoundManagerModel);
    bank2->addWidget(m_bank2SoundManagerGrid);
    layout->addLayout(bank2, 3);
    return page;
}

QWidget* TForm1::createPlaceholderPage(const QString& name) {
    auto* page = new QFrame;
    page->setObjectName(name);
    page->setFrameShape(QFrame::StyledPanel);
    return page;
}

void TForm1::connectGrids() {
    const auto onRowChange = [this](QTableView* grid, int mask) {
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, mask] {
                    if (m_updatingControls == 0)
                        Refresh(mask);
                });
    };
    onRowChange(m_presetGrid, refresh::kPresets);
    onRowChange(m_soundGrid, refresh::kSounds);
    onRowChange(m_managerPresetGrid, refresh::kAll);
    onRowChange(m_mainSoundManagerGrid, refresh::kAll);
    onRowChange(m_bank2SoundManagerGrid, refresh::kAll);
    connect(m_multisampleGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_updatingControls != 0)
                    return;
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
    m_currentPreset = currentRow(m_presetGrid);
    m_currentManagerPreset = currentRow(m_managerPresetGrid);
    if (currentPage() == Page::SoundManager) {
        m_currentSound = currentRow(m_mainSoundManagerGrid);
        ControlUpdate update(m_updatingControls);
        moveToRow(m_soundGrid, m_currentSound);
    } else {
        m_currentSound = currentRow(m_soundGrid);
    }
    m_currentManagerSound = currentRow(m_bank2SoundManagerGrid);
    m_currentMultisample = m_multisampleModel->recordForRow(currentRow(m_multisampleGrid));
}

void TForm1::setGaugeValue(int value) {
    m_refreshGauge->setValue(value);
}

void TForm1::Refresh(int mask) {
    setGaugeValue(0);
    readSelection();
    setWindowTitle(QString::fromUtf8(bank::WindowTitle(*m_workspace)));
    ControlUpdate update(m_updatingControls);

    if (mask & refresh::kPresets) {
        showUppers();
        m_presetModel->refreshNames();
        if (currentPage() == Page::Presets)
            m_managerPresetModel->refreshNames();
    }
    setGaugeValue(10);

    if (mask & refresh::kSounds) {
        m_soundModel->refreshNames();
        m_soundListModel->refreshNames();
        showSoundParameters();
        if (!(mask & refresh::kPresets))
            showUppers();
    }
    setGaugeValue(30);

    if (mask & refresh::kMultisamples) {
        m_multisampleModel->refreshNames();
        m_multisampleListModel->refreshNames();
        m_multisampleComment->setPlainText(FromRecordText(
            m_workspace->working().multisampleAt(size_t(m_currentMultisample)).comment()));
    }
    if (mask & (refresh::kSounds | refresh::kMultisamples))
        showZoneLists();

    if ((mask & refresh::kSoundManager) && currentPage() == Page::SoundManager) {
        m_mainSoundManagerModel->refreshNames();
        m_bank2SoundManagerModel->refreshNames();
    }
    setGaugeValue(90);
}

void TForm1::showUppers() {
    const bank::preset& preset = m_workspace->working().presetAt(size_t(m_currentPreset));
    for (size_t n = 0; n < bank::kUppersPerPreset; ++n) {
        m_upperOn[n]->setChecked(preset.upper(n).isOn());
        const int sound = preset.upper(n).soundNumber();
        m_upperSound[n]->setCurrentIndex(sound < int(bank::kSoundCount) ? sound : -1);
    }
}

void TForm1::showSoundParameters() {
    const bank::blend& sound = m_workspace->working().soundAt(size_t(m_currentSound));
    for (size_t bit = 0; bit < bank::kSoundGroupCount; ++bit) {
        m_soundGroup[bit]->setChecked(sound.inGroup(bank::SoundGroup(bit)));
    }
    const int mode = sound.oscillatorMode();
    m_oscillatorMode->setCurrentIndex(mode < m_oscillatorMode->count() ? mode : -1);
}

void TForm1::showZoneLists() {
    const bank::blend& sound = m_workspace->working().soundAt(size_t(m_currentSound));
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        QComboBox* list = m_zoneMultisample[z];
        const int multisample = sound.zone(z).multisample();
        list->setCurrentIndex(multisample < list->count() ? multisample : -1);
        // Zone 1 keeps the normal window colour when chosen, the others white.
        const QColor chosen = z == 0 ? palette().color(QPalette::Window) : QColor(Qt::white);
        QPalette colours = list->palette();
        const QColor colour = multisample != 0 ? chosen : palette().color(QPalette::Button);
        colours.setColor(QPalette::Button, colour);
        colours.setColor(QPalette::Base, colour);
        list->setPalette(colours);
    }
}

void TForm1::onUpperChanged(size_t upper) {
    if (m_updatingControls != 0)
        return;
    bank::upper_parameters& target =
        m_workspace->working().presetAt(size_t(m_currentPreset)).upper(upper);
    target.setOn(m_upperOn[upper]->isChecked());
    const int sound = m_upperSound[upper]->currentIndex();
    if (sound >= 0)
        target.setSoundNumber(uint16_t(sound));
}

void TForm1::onSoundGroupChanged(size_t bit, bool on) {
    if (m_updatingControls != 0)
        return;
    m_workspace->working().soundAt(size_t(m_currentSound)).setInGroup(bank::SoundGroup(bit), on);
}

void TForm1::onOscillatorModeChanged(int mode) {
    if (m_updatingControls != 0 || mode < 0)
        return;
    m_workspace->working().soundAt(size_t(m_currentSound)).setOscillatorMode(uint8_t(mode));
}

void TForm1::onZoneListChanged() {
    if (m_updatingControls != 0)
        return;
    bank::blend& sound = m_workspace->working().soundAt(size_t(m_currentSound));
    for (size_t z = 0; z < bank::kZonesPerSound; ++z) {
        const int multisample = m_zoneMultisample[z]->currentIndex();
        if (multisample >= 0)
            sound.zone(z).setMultisample(uint16_t(multisample & 0x3FFF));
    }
    ControlUpdate update(m_updatingControls);
    showZoneLists();
}

bool TForm1::runCommand(const std::function<bool()>& command) {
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
    if (m_commandRunning)
        return;
    const QString path = QFileDialog::getOpenFileName(this, title, QString(), QtFileFilter(filter));
    if (!path.isEmpty())
        command(path);
}

void TForm1::withSaveDialog(const char* title, const char* filter,
                            const std::function<bool(const QString&)>& command) {
    if (m_commandRunning)
        return;
    // The commands ask their own overwrite questions where the file format wants one.
    const QString path = QFileDialog::getSaveFileName(this, title, QString(), QtFileFilter(filter),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        command(path);
}

bool TForm1::clearAll() {
    return runCommand([this] {
        if (!bank::ClearAllCommand(*m_workspace, m_ui))
            return false;
        Refresh(refresh::kAll);
        return true;
    });
}

bool TForm1::openScriptFile(const QString& path) {
    return runCommand([&] {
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
        const bool loaded = bank::OpenBankFileCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        return loaded;
    });
}

bool TForm1::buildBankFile(const QString& path) {
    return runCommand([&] {
        const bool built = bank::BuildBankFileCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        if (!built)
            offerSamplePreparation(*this);
        return built;
    });
}

bool TForm1::openBankFileInManager(const QString& path) {
    return runCommand([&] {
        const bool loaded =
            bank::OpenBankFileInManagerCommand(*m_workspace, ToCorePath(path), m_ui);
        Refresh(refresh::kAll);
        return loaded;
    });
}

void TForm1::clearBankManager() {
    runCommand([this] {
        bank::ClearBank(m_workspace->manager());
        Refresh(refresh::kAll);
        return true;
    });
}

void TForm1::calculateBankSize() {
    runCommand([this] {
        bank::EstimateBankSize(m_workspace->working(), m_ui);
        offerSamplePreparation(*this);
        return true;
    });
}

}  // namespace kb::gui
