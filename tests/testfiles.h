#pragma once

// Reading and writing the files a test looks at, byte for byte.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace TestFiles {

// The file's bytes; a marker no test expects when it cannot be read, so that a missing file
// fails the comparison instead of passing as empty.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Puts exactly `bytes` into the file, as an earlier file would have left them.
inline void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a text-mode file holds for `text`: the platform's line ends.
inline QByteArray onDisk(const QString &text)
{
    QByteArray bytes = text.toUtf8();
#ifdef Q_OS_WIN
    bytes.replace("\n", "\r\n");
#endif
    return bytes;
}

} // namespace TestFiles
