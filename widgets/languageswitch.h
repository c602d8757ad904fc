#pragma once

#include <QString>

class QObject;
class QTranslator;

// Changing the language of the running program: our catalogue and Qt's own are replaced and
// every widget is told, so that each applies its texts again.
namespace LanguageSwitch {

// Loads and installs our catalogue for `code` (owned by `owner`) and Qt's, stores the choice
// and tells the application object. Returns false, with no run-time translator installed,
// when our catalogue cannot be loaded.
bool install(const QString &code, QObject *owner);

// Sends a language change to every widget.
void tellWidgets();

// The translator of the latest successful switch, or null.
QTranslator *current();

} // namespace LanguageSwitch
