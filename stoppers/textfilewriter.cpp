#include "stoppers/textfilewriter.h"

#include <QSaveFile>
#include <QTextStream>

namespace TextFileWriter {

QString write(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return file.errorString();

    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream << text;
    stream.flush();
    // A short write shows only here: commit() would otherwise rename a truncated file into
    // place.
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace TextFileWriter
