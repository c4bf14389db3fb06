/*
 * Decodes core bytes as strict UTF-8, and if any sequence is invalid, decodes the whole text as
 * Latin-1 instead.
 */
#include "app/core_text.h"

#include <QStringDecoder>

namespace kb::gui {

QString FromCore(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace kb::gui
