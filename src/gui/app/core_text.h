// Text crossing between the core (std::string bytes) and Qt (QString).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kb::gui {

// Core texts are UTF-8 (paths, messages) or single-byte record names; bytes that are not
// valid UTF-8 are read as Latin-1 so that no character is lost to a replacement mark.
QString FromCore(std::string_view text);

// A path for the core: UTF-8, as the file system takes it.
inline std::string ToCorePath(const QString& path) {
    return path.toStdString();
}

// Record names and comments are single-byte fields; they are read and written as Latin-1,
// and characters outside it become '?'.
inline QString FromRecordText(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
inline std::string ToRecordText(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace kb::gui
