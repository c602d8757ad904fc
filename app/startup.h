#pragma once

class QTranslator;

// Start-up steps that run before the main window exists.
namespace Startup {

// Loads the catalogue for the stored language or, when none is stored, for the first of the
// system's UI languages that has one, and installs it. Returns false when nothing was installed.
bool installStartupTranslator(QTranslator &translator);

// Makes the embedded font's family available for font matching; failure is harmless.
void registerEmbeddedFont();

} // namespace Startup
