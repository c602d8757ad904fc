/*
 * Reads and writes the program's per-user settings. Each function opens a fresh QSettings for the
 * organisation and application names and drops it on return, so every value is read from or
 * written to the store right away and no copy is kept between calls.
 */
#include "common/appsettings.h"

#include <QSettings>

namespace {

QSettings openStore()
{
    return QSettings(QString::fromLatin1(AppSettings::organisation),
                     QString::fromLatin1(AppSettings::application));
}

// These are the stored key names: renaming one leaves values already saved under the old name
// unread.
const QString languageKey = QStringLiteral("language");
const QString useOneComKey = QStringLiteral("useOneCOM");
const QString recordKey = QStringLiteral("recordMeasurements");
const QString answeredKey = QStringLiteral("answeredSessions");

} // namespace

namespace AppSettings {

QString language()
{
    return openStore().value(languageKey, QString()).toString();
}

void setLanguage(const QString &code)
{
    openStore().setValue(languageKey, code);
}

bool useOneCom()
{
    return openStore().value(useOneComKey, true).toBool();
}

void setUseOneCom(bool useOneCom)
{
    openStore().setValue(useOneComKey, useOneCom);
}

bool recordMeasurements()
{
    return openStore().value(recordKey, true).toBool();
}

void setRecordMeasurements(bool record)
{
    openStore().setValue(recordKey, record);
}

QStringList answeredSessions()
{
    return openStore().value(answeredKey).toStringList();
}

void setAnsweredSessions(const QStringList &paths)
{
    QSettings store = openStore();
    // An empty list removes the key rather than storing an empty list, so answeredSessions() falls
    // back to its empty default.
    if (paths.isEmpty())
        store.remove(answeredKey);
    else
        store.setValue(answeredKey, paths);
}

} // namespace AppSettings
