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
    void tailStart_data();
    void tailStart();
    void tailStartAcrossChunks();
    void linesAsPlainTextSplits_data();
    void linesAsPlainTextSplits();
    void lineWalkStops();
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

void TestFrameLog::tailStart_data()
{
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("tail"); // textFrom(tailStart(frameCount, from))

    const QStringList three{QStringLiteral("YY1T1E\n"), QStringLiteral("YY2T2E\nYY3T3E\n")};
    // The text is "YY1T1E\n\nYY2T2E\nYY3T3E\n": three frames, four line feeds.
    QTest::newRow("empty log") << QStringList() << 5 << 0 << QString();
    QTest::newRow("last frame") << three << 1 << 0 << QStringLiteral("YY3T3E\n");
    QTest::newRow("last two") << three << 2 << 0 << QStringLiteral("YY2T2E\nYY3T3E\n");
    QTest::newRow("the empty line does not count") << three << 3 << 0
                                                   << QStringLiteral("YY1T1E\n\nYY2T2E\nYY3T3E\n");
    QTest::newRow("more than all") << three << 100 << 0 << QStringLiteral("YY1T1E\n\nYY2T2E\nYY3T3E\n");
    QTest::newRow("none") << three << 0 << 0 << QString();
    QTest::newRow("one frame per batch")
        << QStringList{QStringLiteral("YY1T1E\n"), QStringLiteral("YY2T2E\n"), QStringLiteral("YY3T3E\n")}
        << 2 << 0 << QStringLiteral("YY2T2E\n\nYY3T3E\n");
    QTest::newRow("from holds fewer") << three << 2 << 11 << QStringLiteral("T2E\nYY3T3E\n");
    QTest::newRow("from holds more") << three << 1 << 7 << QStringLiteral("YY3T3E\n");
    QTest::newRow("from at the end") << three << 3 << 22 << QString();
    QTest::newRow("unfinished last line") << QStringList{QStringLiteral("YY1T1E\nYY2")} << 1 << 0
                                          << QStringLiteral("YY2");
}

void TestFrameLog::tailStart()
{
    QFETCH(QStringList, batches);
    QFETCH(int, frameCount);
    QFETCH(int, from);
    QFETCH(QString, tail);

    FrameLog log;
    for (const QString &batch : batches)
        log.appendBatch(batch);
    QCOMPARE(log.textFrom(log.tailStart(frameCount, from)), tail);
}

void TestFrameLog::tailStartAcrossChunks()
{
    // Frames counted from the end of a log of several chunks, with the boundaries in between,
    // give the same tail as splitting the whole text.
    FrameLog log;
    for (int i = 0; log.length() < 3 * FrameLog::chunkSize; ++i)
        log.appendBatch(QStringLiteral("YY%1T%2E\n").arg(i).arg(i * 7));
    const QString text = log.toPlainText();
    // Where each frame begins; one frame per batch, so an empty line lies between each two.
    QList<qsizetype> frameStarts;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) != QLatin1Char('\n') && (at == 0 || text.at(at - 1) == QLatin1Char('\n')))
            frameStarts.append(at);
    }
    const qsizetype total = frameStarts.size();
    for (const qsizetype n : {qsizetype(1), qsizetype(10000), total / 2, total - 1, total}) {
        const qsizetype start = log.tailStart(n);
        QCOMPARE(start, frameStarts.at(total - n));
        QCOMPARE(log.textFrom(start).count(QLatin1Char('E')), n);
    }
    // Stopped by `from` inside a chunk other than the last.
    const qsizetype from = FrameLog::chunkSize + 5;
    QCOMPARE(log.tailStart(total, from), from);
    QCOMPARE(log.tailStart(0, from), log.length());
}

void TestFrameLog::linesAsPlainTextSplits_data()
{
    QTest::addColumn<QStringList>("batches");

    QTest::newRow("nothing: one empty line") << QStringList();
    QTest::newRow("one frame") << QStringList{QStringLiteral("YY1T2E\n")};
    QTest::newRow("batches with empty lines between") << QStringList{QStringLiteral("YY1T2E\n"),
        QStringLiteral("YY3T4E\nYY5T6E\n"), QStringLiteral("YY7T8E\n")};
    QTest::newRow("batch without a line end") << QStringList{QStringLiteral("YY1T2E\nYY3")};
    QStringList many;
    qsizetype length = 0;
    // Lines of varying length, so that chunk ends fall at every place in a line.
    for (int i = 0; length < 3 * FrameLog::chunkSize; ++i) {
        many << QStringLiteral("YY%1T%2E\n").arg(i).arg(i * 7).repeated(1 + i % 3);
        length += many.constLast().size() + 1;
    }
    QTest::newRow("lines across chunk ends") << many;
    QTest::newRow("a line longer than a chunk")
        << QStringList{QStringLiteral("YY1T2E\n"), QString(FrameLog::chunkSize * 2 + 5, u'x'),
                       QStringLiteral("YY3T4E\n")};
}

void TestFrameLog::linesAsPlainTextSplits()
{
    QFETCH(QStringList, batches);

    FrameLog log;
    for (const QString &batch : std::as_const(batches))
        log.appendBatch(batch);
    QStringList lines;
    log.forEachLine([&lines](QStringView line) {
        lines << line.toString();
        return true;
    });
    const QStringList expected = log.toPlainText().split(u'\n');
    QCOMPARE(lines.size(), expected.size());
    QCOMPARE(lines, expected);
}

void TestFrameLog::lineWalkStops()
{
    FrameLog log;
    log.appendBatch(QStringLiteral("YY1T2E\nYY3T4E\nYY5T6E\n"));
    QStringList lines;
    log.forEachLine([&lines](QStringView line) {
        lines << line.toString();
        return lines.size() < 2;
    });
    QCOMPARE(lines, (QStringList{QStringLiteral("YY1T2E"), QStringLiteral("YY3T4E")}));
}

QTEST_MAIN(TestFrameLog)
#include "tst_framelog.moc"
