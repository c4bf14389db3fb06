// File dialog filters: the "Description (*.ext)|*.EXT" pairs the commands are given, in Qt's form.
#pragma once

#include <QString>
#include <string_view>

namespace kb::gui {

// "Name (*.kbs)|*.KBS" becomes "Name (*.kbs *.KBS)": the patterns of the description and of
// the pattern field together, so that both spellings of the extension match on a file system
// that tells case apart. Several pairs become several filters separated by ";;"; patterns
// separated by ';' are split.
QString QtFileFilter(std::string_view filter);

}  // namespace kb::gui
