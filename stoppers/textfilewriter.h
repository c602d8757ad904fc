#pragma once

#include <QString>

// Writes UTF-8 text (no byte-order mark, text mode line ends) to a file as a whole or not at
// all: the text goes to a temporary file that replaces the target only once every byte has
// been written, so a failure leaves an existing file as it was.
namespace TextFileWriter {

// Returns an empty string on success, otherwise the system's description of the failure.
QString write(const QString &path, const QString &text);

} // namespace TextFileWriter
