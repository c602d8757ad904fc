#include "stoppers/textfilewriter.h"

#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray onDisk(const QString &text)
{
    QByteArray bytes = text.toUtf8();
#ifdef Q_OS_WIN
    bytes.replace("\n", "\r\n");
#endif
    return bytes;
}

} // namespace

class TestTextFileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writes_data();
    void writes();
    void missingDirectory();
    void failedWriteLeavesFileAlone_data();
    void failedWriteLeavesFileAlone();
};

void TestTextFileWriter::writes_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file before
    QTest::addColumn<QString>("text");

    QTest::newRow("new file") << QByteArray() << QStringLiteral("a,b\n1,2\n");
    QTest::newRow("UTF-8 without byte-order mark") << QByteArray()
        << QStringLiteral("Próg czułości: 50 mm\n");
    QTest::newRow("longer file is replaced whole") << QByteArray(5000, 'x') << QStringLiteral("short\n");
    QTest::newRow("empty text") << QByteArray("old") << QString();
}

void TestTextFileWriter::writes()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    if (!existing.isEmpty())
        writeRaw(path, existing);

    QCOMPARE(TextFileWriter::write(path, text), QString());
    QCOMPARE(readAll(path), onDisk(text));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

void TestTextFileWriter::missingDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing/out.csv"));
    QVERIFY(!TextFileWriter::write(path, QStringLiteral("x\n")).isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestTextFileWriter::failedWriteLeavesFileAlone_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file before

    QTest::newRow("existing file") << QByteArray("previous export\n");
    QTest::newRow("no file before") << QByteArray();
}

void TestTextFileWriter::failedWriteLeavesFileAlone()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, existing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    if (!existing.isEmpty())
        writeRaw(path, existing);
    // Far beyond every buffer on the way, so the failure is not hidden until commit.
    const QString text = QStringLiteral("14:02:03.643,523,0.523,172\n").repeated(4000);

    QString error;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        error = TextFileWriter::write(path, text);
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(QFile::exists(path), !existing.isEmpty());
    if (!existing.isEmpty())
        QCOMPARE(readAll(path), existing);
    // No temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existing.isEmpty() ? 0 : 1);
#else
    QSKIP("The file size cap is a Unix facility");
#endif
}

QTEST_GUILESS_MAIN(TestTextFileWriter)
#include "tst_textfilewriter.moc"
