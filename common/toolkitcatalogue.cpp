/*
 * Keeps at most one Qt catalogue installed through this module, tracked by a guarded pointer; each
 * install removes and deletes the previous one.
 */
#include "common/toolkitcatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace ToolkitCatalogue {

namespace {
// QPointer turns null if the application object deletes the translator, so install() then skips
// removing and deleting it.
QPointer<QTranslator> current;
} // namespace

QString systemFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool install(const QString &code, const QString &folder)
{
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current.data();
    }
    // Goes with the application object at the latest.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + code, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    current = translator;
    return true;
}

QTranslator *installed()
{
    return current.data();
}

} // namespace ToolkitCatalogue
