// TBankCombineForm: the bank combinator window. The destination on the left, the four source
// slots on the right; every operation is assistants::Combinator's.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "assistants/combinator.h"
#include "ui/ui.h"

class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kb::gui {

class CombinatorGridModel;

class TBankCombineForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Korvalith Avrel VOXA 2 - Bank Combinator Assistant";

    // `ui` receives the messages, questions and progress; it must outlive the window.
    explicit TBankCombineForm(ui::Ui& ui, QWidget* parent = nullptr);
    ~TBankCombineForm() override;

    // File dialogs (tests replace them): an empty result is a cancelled dialog.
    using FileDialog = std::function<QString(const QString& title, const QString& filter)>;
    void setFileDialogs(FileDialog open, FileDialog save);

    // The commands, without their dialogs (slot 0..3).
    bool loadSlot(size_t slot, const QString& path);
    void loadSlotFrom(size_t slot, const bank::Bank& bank, const QString& path);
    bool clearSlot(size_t slot);
    // The slot's sound (or preset) button: the selected source rows to the selected destination
    // row.
    void executeSounds(size_t slot);
    void executePresets(size_t slot);
    bool saveDestination(const QString& path);
    bool saveDestinationScript(const QString& path);
    // Repaints the destination grids and the global settings label.
    void refreshDestination();

    assistants::Combinator& combinator() { return *m_combinator; }
    QTableView* destinationGrid(bool sounds) const { return sounds ? m_destSounds : m_destPresets; }
    QTableView* sourceGrid(size_t slot, bool sounds) const {
        return sounds ? m_slots[slot].sounds : m_slots[slot].presets;
    }
    QPushButton* executeButton(size_t slot, bool sounds) const {
        return sounds ? m_slots[slot].soundButton : m_slots[slot].presetButton;
    }
    QLabel* pathLabel(size_t slot) const { return m_slots[slot].path; }
    QLabel* globalsLabel() const { return m_globalsLabel; }
    QTabWidget* sourceTabs() const { return m_sourceTabs; }

    // Slot colours: blue, red, purple, green.
    static QColor slotColour(size_t slot);

private:
    struct Slot {
        QLabel* path = nullptr;
        QTableView* presets = nullptr;
        QTableView* sounds = nullptr;
        CombinatorGridModel* presetModel = nullptr;
        CombinatorGridModel* soundModel = nullptr;
        QPushButton* presetButton = nullptr;
        QPushButton* soundButton = nullptr;
    };
    QWidget* createDestination();
    QWidget* createSource(size_t slot);
    void createMenus(QMenu* destination, std::array<QMenu*, assistants::kSourceSlotCount> sources);
    void refreshSlot(size_t slot);
    void updateButtons(size_t slot);
    void chooseAndLoad(size_t slot);

    ui::Ui& m_ui;
    std::unique_ptr<assistants::Combinator> m_combinator;
    FileDialog m_open;
    FileDialog m_save;
    QLabel* m_globalsLabel = nullptr;
    QTableView* m_destPresets = nullptr;
    QTableView* m_destSounds = nullptr;
    CombinatorGridModel* m_destPresetModel = nullptr;
    CombinatorGridModel* m_destSoundModel = nullptr;
    QTabWidget* m_sourceTabs = nullptr;
    std::array<Slot, assistants::kSourceSlotCount> m_slots;
};

}  // namespace kb::gui
