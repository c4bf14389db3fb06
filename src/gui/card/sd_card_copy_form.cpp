/*
 * TSDCardCopyForm is a modal four-step dialog: a bank file set, optional OS and MP3 file
 * selections, and a removable volume, which are then handed to card::WriteToCard. Each step has a
 * ready/not-ready icon set through setStepIcon, which also records the state in m_ready. File
 * choices are rebuilt through card helpers, and refreshSummaries then recomputes icons, memo looks
 * and totals from the checkboxes; unchecking a box discards that step's selection. Volumes are
 * listed again each time the dialog is shown, and each selection change reads the chosen volume
 * again. Step 4 is ready only for a FAT32 volume whose space is known.
 */
#include "card/sd_card_copy_form.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/file_filter.h"
#include "text/format.h"

namespace kb::gui {

namespace {

// Filters are written as "description|patterns" and converted by QtFileFilter before they reach
// QFileDialog.
constexpr const char* kBankFilter = "Korvalith Samplers BANK file (*.kbb)|*.KBB";
constexpr const char* kBankTitle = "Sellect Korvalith Samplers BANK file!";
constexpr const char* kOsFilter = "Korvalith 3 Operation System files (*.as2)|*.AS2";
constexpr const char* kOsTitle = "Sellect Korvalith 3 Operation System files!";
constexpr const char* kMp3Filter = "Mp3 files and MP3_LIST.TXT file|*.Mp3;MP3_LIST.TXT";
constexpr const char* kMp3Title = "Sellect Mp3/TXT files!";
// The glyph coordinates in stepIcon are fixed for this 22 px square.
constexpr int kIconSize = 22;

// Image 1 (ready): a green disc with a tick; image 0 (not ready): a grey disc with a cross.
QPixmap stepIcon(bool ready) {
    QPixmap pixmap(kIconSize, kIconSize);
    // The transparent fill leaves only the disc visible on the dialog's background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ready ? QColor(0x2e, 0xa0, 0x43) : QColor(0xb0, 0xb0, 0xb0));
    // The disc is inset by 1 px on each side, so it is 20 × 20 inside the 22 px square.
    p.drawEllipse(1, 1, kIconSize - 2, kIconSize - 2);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (ready) {
        p.drawPolyline(QPolygonF({QPointF(6, 11.5), QPointF(9.5, 15), QPointF(16, 7.5)}));
    } else {
        p.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 7.5), QPointF(7.5, 14.5));
    }
    return pixmap;
}

// The memo stays read-only either way; only its base colour changes, white when the step is
// enabled and grey when it is not.
void setMemoEnabledLook(QPlainTextEdit* memo, bool white) {
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, white ? QColor(Qt::white) : QColor(0xd4, 0xd0, 0xc8));
    memo->setPalette(palette);
}

// The count is not grouped: 1536 bytes gives "1536 bytes".
QString bytesText(uint64_t bytes) {
    return QString::number(bytes) + " bytes";
}

// The FormatByteSize form and the grouped exact count are joined with "  /  ".
QString spaceText(uint64_t bytes) {
    return QString::fromStdString(text::FormatByteSize(bytes) + "  /  " +
                                  text::FormatGrouped(bytes) + " bytes");
}

QLabel* stepTitle(const char* text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QStringList toStringList(const card::FileSelection& selection) {
    QStringList lines;
    for (const card::CardFile& f : selection.files) lines << QString::fromStdString(f.path);
    return lines;
}

}  // namespace

TSDCardCopyForm::TSDCardCopyForm(ui::Ui& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_lister(card::ListRemovableVolumes) {
    setObjectName("TSDCardCopyForm");
    setWindowTitle("SD Card Write Assistant");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // stepHeader stores each icon in m_icons[step - 1], so steps are numbered 1..4, and
    // setStepIcon relies on all four being created here.
    auto stepHeader = [&](int step, const char* title) {
        auto* row = new QHBoxLayout;
        m_icons[step - 1] = new QLabel;
        m_icons[step - 1]->setFixedSize(kIconSize, kIconSize);
        row->addWidget(m_icons[step - 1]);
        row->addWidget(stepTitle(title), 1);
        layout->addLayout(row);
    };
    auto memo = [] {
        auto* m = new QPlainTextEdit;
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setFixedHeight(72);
        return m;
    };
    // The new total label is written back through the reference into the member passed in.
    auto totalRow = [&](QLabel*& total) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Total size for copy to SD card:"));
        total = new QLabel("0 bytes");
        row->addWidget(total, 1);
        layout->addLayout(row);
    };

    stepHeader(1, "  STEP 1: Sellect bank files");
    auto* bankButton = new QPushButton("Sellect Bank KBB File");
    layout->addWidget(bankButton, 0, Qt::AlignLeft);
    m_bankMemo = memo();
    layout->addWidget(m_bankMemo);
    totalRow(m_bankTotal);

    stepHeader(2, "  STEP 2: Sellect OS files");
    auto* osRow = new QHBoxLayout;
    m_osCheck = new QCheckBox("Copy OS AS2 File(s)");
    m_osButton = new QPushButton("Sellect OS AS2 file(s)");
    osRow->addWidget(m_osCheck);
    osRow->addWidget(m_osButton);
    osRow->addStretch(1);
    layout->addLayout(osRow);
    m_osMemo = memo();
    layout->addWidget(m_osMemo);
    totalRow(m_osTotal);

    stepHeader(3, "  STEP 3: Sellect Mp3 files");
    auto* mp3Row = new QHBoxLayout;
    m_mp3Check = new QCheckBox("Add Mp3 Folder + Files");
    m_mp3Button = new QPushButton("Sellect Mp3 Files");
    mp3Row->addWidget(m_mp3Check);
    mp3Row->addWidget(m_mp3Button);
    mp3Row->addStretch(1);
    layout->addLayout(mp3Row);
    m_mp3Memo = memo();
    layout->addWidget(m_mp3Memo);
    totalRow(m_mp3Total);

    stepHeader(4, "  STEP 4: Sellect SD Card drive");
    auto* driveRow = new QHBoxLayout;
    m_driveList = new QListWidget;
    m_driveList->setFixedHeight(80);
    driveRow->addWidget(m_driveList, 1);
    auto* info = new QGridLayout;
    m_name = new QLabel;
    m_fileSystem = new QLabel;
    m_totalSpace = new QLabel;
    m_freeSpace = new QLabel;
    const char* captions[] = {"Name:", "File System:", "Total Space:", "Free Space:"};
    QLabel* values[] = {m_name, m_fileSystem, m_totalSpace, m_freeSpace};
    // Captions and values are paired by index, one grid row each.
    for (int i = 0; i < 4; ++i) {
        info->addWidget(new QLabel(captions[i]), i, 0);
        info->addWidget(values[i], i, 1);
    }
    info->setColumnStretch(1, 1);
    driveRow->addLayout(info, 1);
    layout->addLayout(driveRow);

    auto* warning = new QFrame;
    warning->setFrameShape(QFrame::StyledPanel);
    auto* warningLayout = new QVBoxLayout(warning);
    for (const char* line :
         {"Please do not remove SD card,", "and not use computer for another tasks,",
          "until copy procedure complete!"}) {
        auto* label = new QLabel(line);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet("color: #b00000; font-weight: bold;");
        warningLayout->addWidget(label);
    }
    layout->addWidget(warning);
    auto* start = new QPushButton("Start Write to SD Card  >>");
    layout->addWidget(start, 0, Qt::AlignRight);

    // A cancelled dialog returns an empty path, which chooseBank treats as clearing step 1; for OS
    // and MP3 an empty list leaves the earlier selection as it was.
    connect(bankButton, &QPushButton::clicked, this, [this] {
        chooseBank(
            QFileDialog::getOpenFileName(this, kBankTitle, QString(), QtFileFilter(kBankFilter)));
    });
    connect(m_osButton, &QPushButton::clicked, this, [this] {
        const QStringList files =
            QFileDialog::getOpenFileNames(this, kOsTitle, QString(), QtFileFilter(kOsFilter));
        if (!files.isEmpty())
            chooseOsFiles(files);
    });
    connect(m_mp3Button, &QPushButton::clicked, this, [this] {
        const QStringList files =
            QFileDialog::getOpenFileNames(this, kMp3Title, QString(), QtFileFilter(kMp3Filter));
        if (!files.isEmpty())
            chooseMp3Files(files);
    });
    // Toggling a checkbox recomputes the summaries, and unchecking discards that step's selection
    // there.
    connect(m_osCheck, &QCheckBox::toggled, this, [this] { refreshSummaries(); });
    connect(m_mp3Check, &QCheckBox::toggled, this, [this] { refreshSummaries(); });
    // refreshDrives blocks this signal while it rebuilds the list and calls onDriveChanged itself
    // once at the end.
    connect(m_driveList, &QListWidget::currentRowChanged, this, [this] { onDriveChanged(); });
    connect(start, &QPushButton::clicked, this, [this] { startWrite(); });

    // refreshSummaries never touches step 4, so its icon is set here; the drive list stays empty
    // until showEvent.
    setStepIcon(4, false);
    refreshSummaries();
}

void TSDCardCopyForm::setStepIcon(int step, bool ready) {
    // m_ready is indexed by step - 1, in the same way as m_icons.
    m_ready[step - 1] = ready;
    m_icons[step - 1]->setPixmap(stepIcon(ready));
}

void TSDCardCopyForm::chooseBank(const QString& path) {
    m_bankMemo->clear();
    if (path.isEmpty()) {
        // Clearing the path resets the set, so the bank total falls back to 0.
        m_bank = card::BankFileSet{};
        m_bankChosen = false;
    } else {
        m_bank = card::SelectBankFiles(path.toStdString());
        for (const std::string& line : card::BankMemoLines(m_bank))
            m_bankMemo->appendPlainText(QString::fromStdString(line));
        m_bankChosen = true;
    }
    refreshSummaries();
}

void TSDCardCopyForm::chooseOsFiles(const QStringList& paths) {
    std::vector<std::string> list;
    for (const QString& p : paths) list.push_back(p.toStdString());
    m_os = card::SelectFiles(list);
    m_osChosen = true;
    // The memo shows the paths of the selection that SelectFiles built, not the raw dialog list.
    m_osMemo->setPlainText(toStringList(m_os).join('\n'));
    refreshSummaries();
}

void TSDCardCopyForm::chooseMp3Files(const QStringList& paths) {
    std::vector<std::string> list;
    for (const QString& p : paths) list.push_back(p.toStdString());
    m_mp3 = card::SelectFiles(list);
    m_mp3Chosen = true;
    m_mp3Memo->setPlainText(toStringList(m_mp3).join('\n'));
    refreshSummaries();
}

void TSDCardCopyForm::refreshSummaries() {
    setStepIcon(1, m_bankChosen);
    setMemoEnabledLook(m_bankMemo, m_bankChosen);
    // A bank that has not been chosen counts as 0 bytes.
    m_bankTotal->setText(bytesText(m_bankChosen ? m_bank.totalBytes : 0));

    // Part holds references, so the loop can reset each step's flag and selection in the members
    // themselves even though the Part values are copies.
    struct Part {
        int step;
        QCheckBox* check;
        QPushButton* button;
        QPlainTextEdit* memo;
        QLabel* total;
        bool& chosen;
        card::FileSelection& selection;
    };
    for (const Part& part :
         {Part{2, m_osCheck, m_osButton, m_osMemo, m_osTotal, m_osChosen, m_os},
          Part{3, m_mp3Check, m_mp3Button, m_mp3Memo, m_mp3Total, m_mp3Chosen, m_mp3}}) {
        const bool on = part.check->isChecked();
        part.button->setEnabled(on);
        setMemoEnabledLook(part.memo, on);
        // After unchecking, the files have to be chosen again once the box is checked.
        if (!on) {
            part.memo->clear();
            part.chosen = false;
            part.selection = card::FileSelection{};
        }
        // A step is ready only when it is both checked and has a selection.
        setStepIcon(part.step, on && part.chosen);
        part.total->setText(bytesText(on && part.chosen ? part.selection.totalBytes : 0));
    }
}

void TSDCardCopyForm::refreshDrives() {
    // The previous mount point is remembered so the same volume stays selected after the list is
    // rebuilt.
    const QString previous = QString::fromStdString(m_drive.mountPoint);
    m_listed = m_lister ? m_lister() : std::vector<card::CardVolume>{};
    // The blocker keeps clear, addItem and setCurrentRow from calling onDriveChanged on a
    // half-built list.
    const QSignalBlocker blocker(m_driveList);
    m_driveList->clear();
    int keep = -1;
    for (size_t i = 0; i < m_listed.size(); ++i) {
        const card::CardVolume& v = m_listed[i];
        const QString mount = QString::fromStdString(v.mountPoint);
        m_driveList->addItem(
            v.label.empty() ? mount : mount + "  [" + QString::fromStdString(v.label) + "]");
        if (!previous.isEmpty() && mount == previous)
            keep = static_cast<int>(i);
    }
    // keep stays -1 when the previous volume is gone, which leaves no row selected.
    m_driveList->setCurrentRow(keep);
    onDriveChanged();
}

void TSDCardCopyForm::onDriveChanged() {
    const int row = m_driveList->currentRow();
    // The chosen volume is read again rather than taken from the listed entry; no row, or a row
    // out of range, gives a default CardVolume.
    m_drive = row >= 0 && row < static_cast<int>(m_listed.size())
                  ? card::ReadCardVolume(m_listed[static_cast<size_t>(row)].mountPoint)
                  : card::CardVolume{};
    m_fileSystem->clear();
    m_totalSpace->clear();
    m_freeSpace->clear();
    if (!m_drive.ready) {
        m_name->setStyleSheet("color: red;");
        // A selected volume that is not ready shows the red warning; no selection leaves the name
        // blank.
        m_name->setText(row >= 0 ? "Drive Not Ready!" : "");
        // These are cleared so that m_drive, which is passed to WriteToCard, carries no figures
        // from a volume that is not ready.
        m_drive.fileSystem.clear();
        m_drive.freeBytes = 0;
        setStepIcon(4, false);
        return;
    }
    m_name->setStyleSheet("color: blue;");
    m_name->setText(QString::fromStdString(m_drive.label));
    m_fileSystem->setText(QString::fromStdString(m_drive.fileSystem));
    // The label and file system are still shown, but step 4 stays not ready while the space is
    // unknown.
    if (!m_drive.spaceKnown) {
        m_drive.freeBytes = 0;
        setStepIcon(4, false);
        return;
    }
    m_totalSpace->setText(spaceText(m_drive.totalBytes));
    m_freeSpace->setText(spaceText(m_drive.freeBytes));
    // Only the exact string "FAT32" makes step 4 ready.
    setStepIcon(4, m_drive.fileSystem == "FAT32");
}

// The plan is a copy of the current choices, each with its chosen flag.
card::CardWritePlan TSDCardCopyForm::plan() const {
    card::CardWritePlan p;
    p.bankChosen = m_bankChosen;
    p.bank = m_bank;
    p.osChosen = m_osChosen;
    p.os = m_os;
    p.mp3Chosen = m_mp3Chosen;
    p.mp3 = m_mp3;
    return p;
}

bool TSDCardCopyForm::startWrite() {
    // The plan and m_drive are passed as they stand, and WriteToCard's result is returned.
    return card::WriteToCard(plan(), m_drive, m_ui);
}

void TSDCardCopyForm::showEvent(QShowEvent* event) {
    // The volumes are listed again on every show, so a card inserted while the dialog was hidden
    // appears.
    QDialog::showEvent(event);
    refreshDrives();
}

}  // namespace kb::gui
