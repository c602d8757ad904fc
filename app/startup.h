#pragma once

class QTranslator;

// Start-up steps that run before the main window exists.
namespace Startup {

// Loads the catalogue for the stored language or, when none is stored, for the first of the
// system's UI languages that has one, and installs it. Returns false when nothing was installed.
bool installStartupTranslator(QTranslator &translator);

// Run right after the application object exists, before any chart. Qt Charts measures label
// text with a function-local static text item; once the graph's OpenGL viewport has drawn with
// the same fonts, the font engines that item holds carry OpenGL glyph caches, and they are only
// destroyed by the exit handlers after main() has returned. Those destructors ask for the
// current OpenGL context, which Qt keeps in a per-thread store that is itself a lazily built
// static. Building that store now, before the text item, makes the exit handlers destroy it
// after the text item instead of before it (a null dereference, exit status 139 under X11).
void prepareOpenGlTeardown();

// Makes the embedded font's family available for font matching; failure is harmless.
void registerEmbeddedFont();

} // namespace Startup
