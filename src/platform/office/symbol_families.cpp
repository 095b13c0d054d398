/*
 * Tells whether a font family is one of a fixed set of symbol fonts, ignoring surrounding blanks
 * and case.
 */
#include "platform/office/symbol_families.h"

#include <QStringList>

namespace slidevane {

bool IsSymbolFamily(const QString& family) {
    // Built once, on the first call.
    static const QStringList kFamilies = {
        QStringLiteral("Wingdings"),   QStringLiteral("Wingdings 2"),
        QStringLiteral("Wingdings 3"), QStringLiteral("Webdings"),
        QStringLiteral("Symbol"),      QStringLiteral("Monotype Sorts"),
        QStringLiteral("MT Extra"),    QStringLiteral("ZapfDingbats"),
    };
    return kFamilies.contains(family.trimmed(), Qt::CaseInsensitive);
}

}  // namespace slidevane
