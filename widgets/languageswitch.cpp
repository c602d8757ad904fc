/*
 * Keeps one run-time translator for the process and replaces it on each switch. The old one is
 * removed and deleted, then the new one is loaded. Only a successful load goes on to the settings,
 * the toolkit catalogue and the application object; tellWidgets then reaches each widget on its
 * own.
 */
#include "widgets/languageswitch.h"

#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "common/toolkitcatalogue.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace LanguageSwitch {

namespace {

// Process-wide: replaced by every switch, owned by the object it was installed for.
QPointer<QTranslator> runtimeTranslator;

} // namespace

bool install(const QString &code, QObject *owner)
{
    if (runtimeTranslator) {
        QCoreApplication::removeTranslator(runtimeTranslator);
        // The QPointer follows the deletion and becomes null.
        delete runtimeTranslator.data();
    }
    auto *translator = new QTranslator(owner);
    runtimeTranslator = translator;
    if (!translator->load(LanguageChoice::cataloguePath(code))) {
        // The QPointer goes null with it, so current() answers null, and the previous translator
        // is already gone.
        delete translator;
        return false;
    }

    AppSettings::setLanguage(code);
    QCoreApplication::installTranslator(translator);
    ToolkitCatalogue::install(code);
    QEvent applicationChange(QEvent::LanguageChange);
    // Only the application object gets this event; widgets hear of the change through tellWidgets.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &applicationChange);
    return true;
}

void tellWidgets()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent widgetChange(QEvent::LanguageChange);
        QCoreApplication::sendEvent(widget, &widgetChange);
    }
}

QTranslator *current()
{
    return runtimeTranslator.data();
}

} // namespace LanguageSwitch
