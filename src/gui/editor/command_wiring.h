// The menu commands of each area, wired onto the captions the main window's menus already hold.
// Each area keeps its handlers in a file of its own (commands_<area>.cpp); createMenus calls
// every function below once, after the menus exist.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>

class QAction;

namespace kb::gui {

class TForm1;

// Enables the menu item with this caption (every one found, in the main menu and the pop-up
// menus) and runs `command` through the main window's command guard when it is chosen.
// Returns the first item found; a caption that no menu holds is a programming error (asserted).
QAction* wireCommand(TForm1& form, const QString& caption, std::function<void()> command);

void wireExportCommands(TForm1& form);      // sample export, name files, library common path
// Computes the library common path and shows it in the main window's label (refresh bit 16).
void showLibraryCommonPath(TForm1& form);
// "Export Only Selected Drum Samples...": the drum sample page passes its selected rows.
void exportDrumSampleRange(TForm1& form, size_t first, size_t last);
void wireCheckCommands(TForm1& form);       // consistency checks, where-used
void wireRevazev2Commands(TForm1& form);    // previous-generation import, set-list update
void wireAudioToolCommands(TForm1& form);   // silence trimming, level, normalization
void wireSideFileCommands(TForm1& form);    // KPP, KSP, drum info, name list
void wirePrepareCommands(TForm1& form);     // sample preparation
void wireCardCommands(TForm1& form);        // SD card write assistant
void wireAssistantCommands(TForm1& form);   // search assistant, bank combinator
void wireListCommands(TForm1& form);        // removals, row drags, path replacement, relink

}  // namespace kb::gui
