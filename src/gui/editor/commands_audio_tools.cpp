// Tools menu and multisample pop-up: silence trimming, level analysis, normalization.
#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QStringList>
#include <cstdio>

#include "app/core_text.h"
#include "audio/level.h"
#include "audio/silence.h"
#include "editor/command_wiring.h"
#include "editor/file_filter.h"
#include "editor/main_form.h"

namespace kb::gui {

namespace {

// The checkable menu item that every end-silence command reads; it is found by this exact caption.
constexpr const char* kFadeCaption = "Apply 2ms Fade Out AFTER point of removing silence";

// The threshold cuts of a silence submenu: the items whose captions begin "+/-", in menu order,
// with the threshold in samples that the caption names.
std::vector<std::pair<QString, int>> thresholdItems(const TForm1& form, const QString& menuTitle) {
    std::vector<std::pair<QString, int>> items;
    // Every menu with this title is scanned, in findChildren order, and its matching items are
    // appended.
    for (const QMenu* menu : form.findChildren<QMenu*>()) {
        if (menu->title() != menuTitle)
            continue;
        for (const QAction* item : menu->actions()) {
            int threshold = -1;
            // sscanf needs the literal "+/- " prefix followed by an integer: a caption starting
            // "+/- 64" yields 64. Items that don't match, such as the fade toggle, are skipped.
            if (std::sscanf(item->text().toLatin1().constData(), "+/- %d", &threshold) == 1)
                items.emplace_back(item->text(), threshold);
        }
    }
    return items;
}

// The files picked in the multi-select dialog; empty when it was cancelled.
std::vector<std::string> pickWavFiles(TForm1& form) {
    const QStringList picked = QFileDialog::getOpenFileNames(
        &form, "Select multiple WAV audio files", QString(),
        QtFileFilter("Standard WAV audio files 16b/48k/Mono or Stereo (*.wav)|*.WAV"));
    std::vector<std::string> paths;
    // A cancelled dialog gives an empty list, so paths stays empty and the callers run nothing.
    for (const QString& p : picked) paths.push_back(ToCorePath(p));
    return paths;
}

}  // namespace

void wireAudioToolCommands(TForm1& form) {
    // On when the program starts; each click toggles it; read when an end command runs.
    QAction* fade = form.findAction(kFadeCaption);
    // The fade item must exist in the menus; the check runs in debug builds only.
    Q_ASSERT(fade);
    fade->setEnabled(true);
    fade->setCheckable(true);
    fade->setChecked(true);

    wireCommand(form, "Check end of WAV files for silence and report rezult", [&form, fade] {
        audio::CheckEndSilenceCommand(form.workspace().working(), fade->isChecked(),
                                      form.userInterface());
    });
    for (const auto& [caption, threshold] :
         thresholdItems(form, "Remove silence from END of WAV files included in multisamples")) {
        // The init-capture copies the threshold out of the temporary vector, which is gone after
        // the loop, so each item keeps its own value. fade is read at click time, so toggling it
        // changes the next run.
        wireCommand(form, caption, [&form, fade, threshold = threshold] {
            audio::RemoveEndSilenceCommand(form.workspace().working(), threshold, fade->isChecked(),
                                           form.userInterface());
        });
    }
    wireCommand(form, "Check Start of WAV files for silence and report result", [&form] {
        audio::CheckStartSilenceCommand(form.workspace().working(), form.userInterface());
    });
    const auto startItems =
        thresholdItems(form, "Remove silence from START of WAV files included in multisamples");
    // Start commands are run by index, not by threshold. These asserts check that the menu items
    // match audio::kStartThresholds in count and order, so item i runs with kStartThresholds[i].
    Q_ASSERT(startItems.size() == audio::kStartCommandCount);
    for (size_t index = 0; index < startItems.size(); ++index) {
        Q_ASSERT(startItems[index].second == audio::kStartThresholds[index]);
        wireCommand(form, startItems[index].first, [&form, index] {
            audio::RemoveStartSilenceCommand(form.workspace().working(), index,
                                             form.userInterface());
        });
    }
    wireCommand(form, "Remove FIXED number of samples from START of WAV files", [&form] {
        // The third argument is a callback that the command may call to ask for the sample count.
        // The dialog opens only then, and its text is handed on unparsed.
        audio::RemoveFixedStartCommand(form.workspace().working(), form.userInterface(), [&form] {
            bool ok = false;
            const QString text = QInputDialog::getText(
                &form, "Samples for remove",
                "Enter value in SAMPLES for remove from start of files. Range from 1 to 2048",
                QLineEdit::Normal, "0", &ok);
            // A cancelled input box gives its default text.
            return ok ? ToCorePath(text) : std::string("0");
        });
    });

    wireCommand(form, "Analize and find loudest audio level in group of WAV files...", [&form] {
        const std::vector<std::string> paths = pickWavFiles(form);
        // An empty list means the dialog was cancelled, and then no analysis runs.
        if (!paths.empty())
            audio::AnalyseCommand(paths, form.userInterface());
    });
    wireCommand(form, "Normalize group of WAV files to -0.5dB audio level...", [&form] {
        const std::vector<std::string> paths = pickWavFiles(form);
        if (!paths.empty())
            audio::NormalizeCommand(paths, false, form.userInterface());
    });
    // Unlike the two commands above, this one takes its files from the current multisample's slots
    // rather than from a dialog.
    wireCommand(form, "Find loudest WAV file in this multisample", [&form] {
        audio::AnalyseCommand(
            audio::MultisamplePathList(form.workspace().working(),
                                       static_cast<size_t>(form.currentMultisample())),
            form.userInterface());
    });
    wireCommand(form, "Normalize WAV files of multisample to -0.5dB...", [&form] {
        audio::NormalizeCommand(
            audio::MultisamplePathList(form.workspace().working(),
                                       static_cast<size_t>(form.currentMultisample())),
            true, form.userInterface());
        // Only this command refreshes views afterwards, because it works on the bank's current
        // multisample; the dialog-based commands refresh nothing.
        form.Refresh(refresh::kFiles | refresh::kMultisamples);
    });
}

}  // namespace kb::gui
