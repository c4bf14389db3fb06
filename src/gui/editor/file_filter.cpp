/*
 * Converts filter strings made of "Description (patterns)|patterns" pairs into Qt's filter syntax.
 * Each pair becomes one filter whose patterns merge those in the description's parentheses with
 * those in the following field.
 */
#include "editor/file_filter.h"

#include <QRegularExpression>
#include <QStringList>

namespace kb::gui {

namespace {

// Patterns are split on ';' or whitespace and added only if not already present. The check is
// case-sensitive, so "*.kbs" and "*.KBS" are both kept.
void addPatterns(QStringList& patterns, const QString& text) {
    for (const QString& pattern : text.split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts)) {
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    }
}

}  // namespace

QString QtFileFilter(std::string_view filter) {
    const QStringList fields =
        QString::fromUtf8(filter.data(), qsizetype(filter.size())).split('|');
    QStringList filters;
    for (qsizetype i = 0; i < fields.size(); i += 2) {
        QString description = fields[i].trimmed();
        QStringList patterns;
        // The last pair of parentheses is taken, so earlier parentheses stay in the description.
        // "Name (*.kbs)" gives description "Name" and pattern "*.kbs".
        const qsizetype open = description.lastIndexOf('(');
        const qsizetype close = description.lastIndexOf(')');
        if (open >= 0 && close > open) {
            addPatterns(patterns, description.mid(open + 1, close - open - 1));
            description = description.left(open).trimmed();
        }
        // A final description with no pattern field after it keeps only its own patterns, or it
        // stands alone when it has none.
        if (i + 1 < fields.size())
            addPatterns(patterns, fields[i + 1]);
        filters.append(patterns.isEmpty()
                           ? description
                           : QString("%1 (%2)").arg(description, patterns.join(' ')));
    }
    return filters.join(";;");
}

}  // namespace kb::gui
