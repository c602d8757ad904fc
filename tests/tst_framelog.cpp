#include "rawview/framelog.h"
#include "recording/sessionindex.h"
#include "recording/sessionreader.h"
#include "sessionfilebuilder.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace {

// A batch of 1 to 7 frames with leading zeros here and there: the text must come back exactly.
QString batchText(int n)
{
    QString text;
    for (int frame = 0; frame <= n % 7; ++frame) {
        const int at = n * 7 + frame;
        text += QStringLiteral("YY%1%2T%3E\n")
                    .arg(at % 5 == 0 ? QStringLiteral("00") : QString())
                    .arg(1000 + (at * 37) % 900)
                    .arg(at * 5);
    }
    return text;
}

// Every way of reading `log` gives what `reference` (which never lets go of anything) gives.
void compareReads(const FrameLog &log, const FrameLog &reference)
{
    QCOMPARE(log.length(), reference.length());
    const QString text = reference.toPlainText();
    QCOMPARE(log.toPlainText(), text);
    for (qsizetype at = 0; at <= text.size(); at += 1 + text.size() / 23)
        QCOMPARE(log.textFrom(at), text.mid(at));
    for (const qsizetype frames : {qsizetype(0), qsizetype(1), qsizetype(7), qsizetype(60), qsizetype(100000)}) {
        for (const qsizetype from : {qsizetype(0), text.size() / 3, text.size() - 2}) {
            QCOMPARE(log.tailStart(frames, from), reference.tailStart(frames, from));
        }
    }
    QStringList lines;
    log.forEachLine([&lines](QStringView line) {
        lines << line.toString();
        return true;
    });
    QCOMPARE(lines, text.split(u'\n'));
}

// A session file of `count` batches of port 1 (and one of port 2 after each), in blocks of
// `perBlock` batches of each port, ended; returns its index.
std::shared_ptr<SessionIndex> writeSession(const QString &path, int count, int perBlock)
{
    SessionFileBuilder file;
    for (int first = 0; first < count; first += perBlock) {
        std::vector<FrameBatch> ones;
        std::vector<FrameBatch> twos;
        for (int i = first; i < std::min(count, first + perBlock); ++i) {
            FrameBatch one;
            one.port = 1;
            one.text = batchText(i);
            ones.push_back(one);
            FrameBatch two;
            two.port = 2;
            two.text = QStringLiteral("YY1T1E\n");
            twos.push_back(two);
        }
        file.addBlock(ones);
        file.addBlock(twos);
    }
    file.addEnd();
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size())
        return nullptr;
    out.close();
    SessionReader reader(path);
    std::optional<SessionIndex> index = reader.index();
    return index ? std::make_shared<SessionIndex>(*index) : nullptr;
}

} // namespace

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
    void recordedTextReadsAsKept_data();
    void recordedTextReadsAsKept();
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

void TestFrameLog::recordedTextReadsAsKept_data()
{
    QTest::addColumn<int>("unrecordedBefore");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("onDisk"); // of the recorded batches; the rest never gets there
    QTest::addColumn<int>("lag");    // batches appended before the disk has them
    QTest::addColumn<int>("unrecordedAfter");
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<bool>("flat");  // memory stays within the limits

    QTest::newRow("recorded, all on the disk") << 0 << 600 << 600 << 0 << 0 << false << true;
    QTest::newRow("the disk lags behind") << 0 << 600 << 600 << 40 << 0 << false << true;
    QTest::newRow("unrecorded text around it") << 150 << 600 << 600 << 0 << 80 << false << true;
    QTest::newRow("the recording failed midway") << 0 << 600 << 250 << 0 << 0 << false << false;
    QTest::newRow("failed, then recorded again") << 0 << 600 << 250 << 0 << 0 << false << false;
    QTest::newRow("file removed underneath") << 0 << 600 << 600 << 0 << 0 << true << true;
}

void TestFrameLog::recordedTextReadsAsKept()
{
    QFETCH(int, unrecordedBefore);
    QFETCH(int, recorded);
    QFETCH(int, onDisk);
    QFETCH(int, lag);
    QFETCH(int, unrecordedAfter);
    QFETCH(bool, removeFile);
    QFETCH(bool, flat);

    // The file records port 2 between port 1's batches: the log reads back port 1 only.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("session.tvsession"));
    constexpr int perBlock = 20;
    const std::shared_ptr<SessionIndex> whole = writeSession(path, onDisk, perBlock);
    QVERIFY(whole);
    // Which blocks are on the disk is the test's to move: a block is there once all of its
    // batches are.
    const std::vector<SessionIndex::Block> blocks = whole->all();
    auto synced = std::make_shared<SessionIndex>();
    std::size_t nextBlock = 0;
    const auto syncUpTo = [&](qint64 batches) {
        while (nextBlock < blocks.size()
               && (blocks[nextBlock].port != 1 || blocks[nextBlock].batchesBefore + blocks[nextBlock].batches <= batches))
            synced->add(blocks[nextBlock++]);
    };

    FrameLog log;
    FrameLog reference;
    int n = 100000;
    const auto append = [&](const QString &batch) {
        log.appendBatch(batch);
        reference.appendBatch(batch);
    };
    for (int i = 0; i < unrecordedBefore; ++i)
        append(batchText(n++));
    log.recordInto(synced, path, 1);
    qsizetype mostHeld = 0;
    for (int i = 0; i < recorded; ++i) {
        syncUpTo(std::clamp(i + 1 - lag, 0, onDisk));
        log.appendRecordedBatch(batchText(i));
        reference.appendBatch(batchText(i));
        // Text added on the side is no batch of the recording.
        if (i % 97 == 5)
            append(QStringLiteral("YY7T7E\n"));
        mostHeld = std::max(mostHeld, log.heldLength());
        if (removeFile && i == recorded / 2)
            QVERIFY(QFile::remove(path));
    }
    syncUpTo(onDisk);
    synced->setFinal();
    log.recordInto(nullptr, QString(), 0);
    for (int i = 0; i < unrecordedAfter; ++i) {
        append(batchText(n++));
        mostHeld = std::max(mostHeld, log.heldLength());
    }
    if (QByteArray(QTest::currentDataTag()) == "failed, then recorded again") {
        // A second recording after the failed one lets go again: what the failure kept in
        // memory holds up nothing of it.
        const QString second = folder.filePath(QStringLiteral("second.tvsession"));
        const std::shared_ptr<SessionIndex> all = writeSession(second, 600, perBlock);
        QVERIFY(all);
        const qsizetype heldBefore = log.heldLength();
        log.recordInto(all, second, 1);
        for (int i = 0; i < 600; ++i) {
            log.appendRecordedBatch(batchText(i));
            reference.appendBatch(batchText(i));
        }
        log.recordInto(nullptr, QString(), 0);
        QVERIFY2(log.heldLength() <= heldBefore,
                 qPrintable(QStringLiteral("%1 held after %2").arg(log.heldLength()).arg(heldBefore)));
    }

    compareReads(log, reference);
    // What is held is bounded by the batches not on the disk yet (a block's worth and the lag)
    // and the text never recorded (up to 120 characters a batch), however much was recorded.
    if (flat) {
        QVERIFY2(mostHeld <= (perBlock + lag + 1 + unrecordedBefore) * 120, qPrintable(QString::number(mostHeld)));
    }
    QVERIFY(log.heldLength() < log.length());
}

QTEST_MAIN(TestFrameLog)
#include "tst_framelog.moc"
