/*
 * Builds the Settings menu's output device list and turns the preview check marks into the
 * settings the previews read. wirePreviewCommands appends one checkable item per audio output to
 * the device menu, putting each in the exclusive group that already holds the default device item
 * and storing the device's id as item data. ChosenOutputDevice later matches the checked item's id
 * against the outputs present at that moment. MenuPreviewSettings returns callbacks that read the
 * menu state each time they are called, not once.
 */
#include "editor/commands_preview.h"

#include <QActionGroup>
#include <QMediaDevices>
#include <QMenu>

#include "editor/main_form.h"

namespace kb::gui {

namespace {

constexpr const char* kDeviceMenu = "Audio Output Device";
constexpr const char* kDefaultDevice = "DEFAULT WAVE OUT DEVICE";

// Searches every QMenu descendant of the form, not just the menu bar, and returns the first one
// with this title.
QMenu* deviceMenu(const TForm1& form) {
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        if (menu->title() == kDeviceMenu)
            return menu;
    }
    return nullptr;
}

// A missing item counts as unchecked.
bool checked(const TForm1& form, const char* caption) {
    const QAction* item = form.findAction(caption);
    return item && item->isChecked();
}

}  // namespace

void wirePreviewCommands(TForm1& form) {
    QMenu* menu = deviceMenu(form);
    Q_ASSERT(menu);
    QAction* systemDefault = form.findAction(kDefaultDevice);
    Q_ASSERT(systemDefault && systemDefault->actionGroup());
    systemDefault->setEnabled(true);
    QActionGroup* group = systemDefault->actionGroup();
    // The group is exclusive, so checking a device unchecks the default item and every other
    // device.
    group->setExclusive(true);

    // The order is the sound server's, except that its default output comes first.
    QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    // stable_partition moves default outputs to the front and keeps the rest in their original
    // order.
    std::stable_partition(devices.begin(), devices.end(),
                          [](const QAudioDevice& d) { return d.isDefault(); });
    for (const QAudioDevice& device : devices) {
        QAction* item = menu->addAction(device.description());
        item->setCheckable(true);
        item->setData(device.id());
        if (device.isDefault()) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setStatusTip("The system's default output");
        }
        group->addAction(item);
    }
}

QAudioDevice ChosenOutputDevice(const TForm1& form) {
    const QMenu* menu = deviceMenu(form);
    if (!menu)
        return {};
    for (const QAction* item : menu->actions()) {
        if (!item->isChecked())
            continue;
        const QByteArray id = item->data().toByteArray();
        // The default item carries no id, so an empty id yields the null device.
        if (id.isEmpty())
            return {};
        for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
            if (device.id() == id)
                return device;
        }
        return {};
    }
    return {};
}

PreviewSettings MenuPreviewSettings(TForm1& form) {
    PreviewSettings settings;
    // The callbacks capture the form by reference, so the form must outlive the settings.
    settings.source = [&form] {
        return checked(form, "Play/View audio from KBB bank") ? audio::PreviewSource::BankFile
                                                              : audio::PreviewSource::WavFiles;
    };
    settings.firstSampleAtZero = [&form] {
        return checked(form, "Play first sample with level 0");
    };
    settings.outputDevice = [&form] { return ChosenOutputDevice(form); };
    return settings;
}

}  // namespace kb::gui
