// The Settings menu's preview items: the audio source, the zeroed first frame and the output
// device list.
#pragma once

#include <QAudioDevice>

#include "audio/preview_slot.h"

class QMenu;

namespace kb::gui {

class TForm1;

// Fills "Audio Output Device" with the outputs found now: after "DEFAULT WAVE OUT DEVICE" (the
// system's default, checked at start) one item per device, captioned with its description, the
// system's default device first and marked in bold. Exactly one item is checked.
void wirePreviewCommands(TForm1& form);

// The check marks of the Settings menu as the previews read them at each load and play.
PreviewSettings MenuPreviewSettings(TForm1& form);

// The device of the first checked item of "Audio Output Device"; a null device for "DEFAULT WAVE
// OUT DEVICE" (the system's default), and also when the chosen device has gone since.
QAudioDevice ChosenOutputDevice(const TForm1& form);

}  // namespace kb::gui
