// Sample preparation in the desktop: the Tools menu command, and the offer made when a build
// or a size check meets WAV files that are not in the instrument's form.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kb::gui {

class TForm1;

inline constexpr const char* kPrepareSamplesCaption = "Prepare Samples For The Instrument...";

// Asks for the folder the converted files go to; an empty result cancels. Tests replace it.
using PrepareFolderChooser = std::function<QString(QWidget* parent)>;
void setPrepareFolderChooser(PrepareFolderChooser chooser);

// Chooses the destination folder, converts and repoints the working bank's paths as one step
// of the edit history, and refreshes the window. Runs inside the command already running.
void prepareSamples(TForm1& form);

// After a refused build or a size check: when the working bank has files that preparation can
// convert, asks "Convert the N invalid files now?" and on Yes runs prepareSamples.
void offerSamplePreparation(TForm1& form);

}  // namespace kb::gui
