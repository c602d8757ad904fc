#pragma once

#include <QString>

class QTranslator;

// The toolkit's own catalogue ("qtbase_<code>"): the texts Qt draws itself, such as the
// buttons of message boxes and the whole file dialog. It follows the program's language.
namespace ToolkitCatalogue {

// Where the system keeps Qt's catalogues (on Debian, the package qt6-translations-l10n).
QString systemFolder();

// Puts the catalogue for `code` from `folder` in place of the one installed before. Where
// there is none for `code`, the earlier one goes all the same, so that Qt's English texts
// show rather than those of the language left behind. Returns whether one was installed.
bool install(const QString &code, const QString &folder = systemFolder());

// The installed catalogue, or null.
QTranslator *installed();

} // namespace ToolkitCatalogue
