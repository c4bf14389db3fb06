// TSDCardCopyForm: the SD card write assistant window. Four steps (bank files, OS files, MP3
// files, card drive) and the start button; the checks and the copy are card::WriteToCard.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "card/card_volume.h"
#include "card/card_writer.h"
#include "ui/ui.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kb::gui {

class TSDCardCopyForm : public QDialog {
    Q_OBJECT
public:
    // Lists the drives offered in step 4; card::ListRemovableVolumes unless a test sets another.
    using VolumeLister = std::function<std::vector<card::CardVolume>()>;

    // `ui` receives the messages and the progress of the copy; it must outlive the window.
    explicit TSDCardCopyForm(ui::Ui& ui, QWidget* parent = nullptr);

    void setVolumeLister(VolumeLister lister) { m_lister = std::move(lister); }

    // What the three buttons do once their dialog has answered (tests call these directly).
    // An empty bank path is a cancelled dialog and empties the bank selection; OS and MP3
    // selections change only when the dialog was accepted.
    void chooseBank(const QString& path);
    void chooseOsFiles(const QStringList& paths);
    void chooseMp3Files(const QStringList& paths);
    // Lists the drives again, keeping the chosen one selected (and read again) when present.
    void refreshDrives();
    // The copy; true when everything was written and verified.
    bool startWrite();

    // The selection as the copy would take it.
    card::CardWritePlan plan() const;
    const card::CardVolume& driveData() const { return m_drive; }

    // Whether a step shows its ready icon (image 1).
    bool stepReady(int step) const { return m_ready[step - 1]; }

    QPlainTextEdit* bankMemo() const { return m_bankMemo; }
    QPlainTextEdit* osMemo() const { return m_osMemo; }
    QPlainTextEdit* mp3Memo() const { return m_mp3Memo; }
    QLabel* bankTotalLabel() const { return m_bankTotal; }
    QLabel* osTotalLabel() const { return m_osTotal; }
    QLabel* mp3TotalLabel() const { return m_mp3Total; }
    QCheckBox* osCheckBox() const { return m_osCheck; }
    QCheckBox* mp3CheckBox() const { return m_mp3Check; }
    QPushButton* osButton() const { return m_osButton; }
    QPushButton* mp3Button() const { return m_mp3Button; }
    QListWidget* driveList() const { return m_driveList; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* fileSystemLabel() const { return m_fileSystem; }
    QLabel* totalSpaceLabel() const { return m_totalSpace; }
    QLabel* freeSpaceLabel() const { return m_freeSpace; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshSummaries();
    void onDriveChanged();
    void setStepIcon(int step, bool ready);

    ui::Ui& m_ui;
    VolumeLister m_lister;

    bool m_bankChosen = false;
    card::BankFileSet m_bank;
    bool m_osChosen = false;
    card::FileSelection m_os;
    bool m_mp3Chosen = false;
    card::FileSelection m_mp3;
    card::CardVolume m_drive;  // what the last drive change read; not ready until then
    std::vector<card::CardVolume> m_listed;

    bool m_ready[4] = {false, false, false, false};
    QLabel* m_icons[4] = {};
    QPlainTextEdit* m_bankMemo;
    QPlainTextEdit* m_osMemo;
    QPlainTextEdit* m_mp3Memo;
    QLabel* m_bankTotal;
    QLabel* m_osTotal;
    QLabel* m_mp3Total;
    QCheckBox* m_osCheck;
    QCheckBox* m_mp3Check;
    QPushButton* m_osButton;
    QPushButton* m_mp3Button;
    QListWidget* m_driveList;
    QLabel* m_name;
    QLabel* m_fileSystem;
    QLabel* m_totalSpace;
    QLabel* m_freeSpace;
};

}  // namespace kb::gui
