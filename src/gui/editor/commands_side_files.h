// The side-file menu commands (KPP, KSP, drum info file, name list) without their file dialogs:
// each runs its core operation on the path given, changes the working bank as one step of the
// edit history and refreshes what it changed. They return what the operation returned.
#pragma once

#include <QString>

namespace kb::gui {

class TForm1;

bool ReadSoundParametersCommand(TForm1& form, const QString& path);
bool SaveSoundParametersCommand(TForm1& form, const QString& path);
bool ReadSystemParametersCommand(TForm1& form, const QString& path);
bool SaveSystemParametersCommand(TForm1& form, const QString& path);
bool LoadDrumInfoCommand(TForm1& form, const QString& path);
bool SaveDrumInfoCommand(TForm1& form, const QString& path);
bool ExportNameListCommand(TForm1& form, const QString& path);

}  // namespace kb::gui
