#pragma once

#include "common/toolkitcatalogue.h"

class QTranslator;

// Start-up steps that run before the main window exists.
namespace Startup {

// Loads the catalogue for the stored language or, when none is stored, for the first of the
// system's UI languages that has one, and installs it, with the toolkit's own catalogue for
// the same language from `toolkitFolder` where that has one. Returns false when ours was not
// installed.
bool installStartupTranslator(QTranslator &translator,
                              const QString &toolkitFolder = ToolkitCatalogue::systemFolder());

// Makes the embedded font's family available for font matching; failure is harmless.
void registerEmbeddedFont();

} // namespace Startup
