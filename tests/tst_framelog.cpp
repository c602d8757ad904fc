#include "mainwindow/framelog.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

class TestFrameLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameTextAsTextEdit_data();
    void sameTextAsTextEdit();
    void textFromReturnsOnlyNewLines();
    void spansChunks();
};

void TestFrameLog::sameTextAsTextEdit_data()
{
    QTest::addColumn<QStringList>("batches");

    QTest::newRow("nothing") << QStringList();
    QTest::newRow("one frame") << QStringList{QStringLiteral("YY1T2E\n")};
    QTest::newRow("one batch of two") << QStringList{QStringLiteral("YY1T2E\nYY3T4E\n")};
    QTest::newRow("three batches") << QStringList{QStringLiteral("YY1T2E\n"),
        QStringLiteral("YY3T4E\nYY5T6E\n"), QStringLiteral("YY7T8E\n")};
}

void TestFrameLog::sameTextAsTextEdit()
{
    QFETCH(QStringList, batches);

    QTextEdit reference;
    reference.setReadOnly(true);
    FrameLog log;
    for (const QString &batch : batches) {
        reference.append(batch);
        log.appendBatch(batch);
    }
    QCOMPARE(log.toPlainText(), reference.toPlainText());
    QCOMPARE(log.length(), reference.toPlainText().size());
    QCOMPARE(log.isEmpty(), batches.isEmpty());
}

void TestFrameLog::textFromReturnsOnlyNewLines()
{
    FrameLog log;
    log.appendBatch(QStringLiteral("YY1T2E\n"));
    const qsizetype seen = log.length();
    log.appendBatch(QStringLiteral("YY3T4E\nYY5T6E\n"));
    QCOMPARE(log.textFrom(seen), QStringLiteral("\nYY3T4E\nYY5T6E\n"));
    QCOMPARE(log.textFrom(log.length()), QString());
    QCOMPARE(log.textFrom(0), log.toPlainText());
    QCOMPARE(log.textFrom(-5), log.toPlainText());
    QCOMPARE(log.textFrom(log.length() + 10), QString());
}

void TestFrameLog::spansChunks()
{
    // Enough batches to fill several chunks; every position must read back exactly.
    FrameLog log;
    QString expected;
    for (int i = 0; log.length() < 3 * FrameLog::chunkSize; ++i) {
        const QString batch = QStringLiteral("YY%1T%2E\n").arg(i).arg(i * 7);
        if (!expected.isEmpty())
            expected += QLatin1Char('\n');
        expected += batch;
        log.appendBatch(batch);
    }
    QCOMPARE(log.toPlainText(), expected);
    for (const qsizetype at : {FrameLog::chunkSize - 1, FrameLog::chunkSize, FrameLog::chunkSize + 1,
                               2 * FrameLog::chunkSize + 17}) {
        QCOMPARE(log.textFrom(at), expected.mid(at));
    }
}

QTEST_MAIN(TestFrameLog)
#include "tst_framelog.moc"
