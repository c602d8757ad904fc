#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The two arguments the program answers itself; every other one is left to Qt, which takes
// its own options, and otherwise goes unread.
namespace CommandLine {

// What to print before exiting when the sole argument (after the program's name) is "--help"
// or "--version"; nothing for any other command line, which starts the program. The texts are
// English: they are printed before any catalogue is loaded or display opened.
std::optional<QString> answer(const QStringList &arguments, const QString &version);

} // namespace CommandLine
