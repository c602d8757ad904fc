/*
 * Installs the interface language's catalogue and the toolkit's matching one before any window
 * exists, and registers the embedded font.
 */
#include "app/startup.h"

#include "common/appsettings.h"
#include "common/languagechoice.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QTranslator>

namespace Startup {

bool installStartupTranslator(QTranslator &translator, const QString &toolkitFolder)
{
    const QString code = LanguageChoice::startupLanguage(
        AppSettings::language(), QLocale::system().uiLanguages(),
        [&translator](const QString &candidate) {
            // Each candidate is tried by loading it into `translator`, so the first one that loads
            // is both the chosen language and what stays loaded.
            return translator.load(LanguageChoice::cataloguePath(candidate));
        });
    // Empty means no candidate's catalogue loaded, so nothing is installed.
    if (code.isEmpty())
        return false;
    QCoreApplication::installTranslator(&translator);
    // Missing, it leaves Qt's own texts in English; the program runs on.
    ToolkitCatalogue::install(code, toolkitFolder);
    return true;
}

void registerEmbeddedFont()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/AdwaitaSans-Regular.ttf"));
}

} // namespace Startup
