/*
 * Builds catalogue paths and picks the starting language by handing candidate codes to the
 * caller's loader until it accepts one.
 */
#include "common/languagechoice.h"

#include <QLocale>

namespace LanguageChoice {

QString cataloguePath(const QString &code)
{
    return QStringLiteral(":/translations/tavlin_") + code;
}

QString languageCode(const QString &uiLanguageTag)
{
    const QString name = QLocale(uiLanguageTag).name();
    // QLocale::name() gives "language_TERRITORY", e.g. "pl_PL", so the text before the first
    // underscore is the code.
    return name.split(QLatin1Char('_'), Qt::KeepEmptyParts, Qt::CaseSensitive).first();
}

QString startupLanguage(const QString &storedLanguage, const QStringList &uiLanguages,
                        const std::function<bool(const QString &code)> &tryLoad)
{
    if (!storedLanguage.isEmpty())
        return tryLoad(storedLanguage) ? storedLanguage : QString();

    for (const QString &tag : uiLanguages) {
        const QString code = languageCode(tag);
        if (tryLoad(code))
            return code;
    }
    return QString();
}

} // namespace LanguageChoice
