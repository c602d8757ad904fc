/*
 * Tests the session file format end to end. Batches are written either through SessionWriter into
 * a temporary file or by SessionFileBuilder straight into memory, then read back through
 * SessionReader or SessionReadBack and compared batch by batch. Other tests check the block index,
 * the size on disk per frame, and the status and damage the reader reports for empty, truncated,
 * corrupted or foreign input. Every test slot with a _data twin is data-driven: QTest fills the
 * rows from the _data slot and then runs the test once per row, fetching each column with QFETCH.
 */
#include "rawview/framelog.h"
#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "recording/sessionindex.h"
#include "recording/sessionreader.h"
#include "recording/sessionwriter.h"
#include "sensorstream.h"
#include "sessionfilebuilder.h"
#include "sessionreadback.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// How a file ends: its index and its end, the end alone, nothing (a crash), or as the first
// version of the format ended one.
enum class Ending { IndexAndEnd, EndOnly, None, FirstVersion };

// Registering both types lets QTest::addColumn and QFETCH carry a batch list and an Ending as row
// values.
Q_DECLARE_METATYPE(std::vector<FrameBatch>)
Q_DECLARE_METATYPE(Ending)

namespace {

using Stamp = FrameBatch::Stamp;

// Turns a nanosecond count into an arrival stamp, so hand-built rows can use small, distinct or
// extreme stamps.
Stamp at(qint64 ns)
{
    return Stamp(std::chrono::nanoseconds(ns));
}

// Leaves readings empty. roundTrip's parsed path fills them from the text, while the text path
// hands port, text and arrivals to the writer separately.
FrameBatch batchOf(int port, const QString &text, std::vector<Stamp> arrivals)
{
    FrameBatch batch;
    batch.port = port;
    batch.text = text;
    batch.arrivals = std::move(arrivals);
    return batch;
}

// The seed is passed to the stream so that rows needing two different streams, such as two ports,
// can ask for them.
std::vector<FrameBatch> sensorBatches(int port, int count, quint32 seed = 1)
{
    SensorStream stream(port, seed);
    std::vector<FrameBatch> batches;
    for (int i = 0; i < count; ++i)
        batches.push_back(stream.next());
    return batches;
}

// Port, text, readings and arrival stamps of every batch, in order: each frame of a line read
// back with the stamp the writer was given for its line.
void compareBatches(const std::vector<FrameBatch> &actual, const std::vector<FrameBatch> &expected)
{
    // Sizes are compared first so the indexing below stays in range.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].text, expected[i].text);
        // The actual batch is checked against asReadBack of the expected one rather than the
        // expected batch as given. The message names the failing index.
        QVERIFY2(sameBatch(actual[i], asReadBack(expected[i])), qPrintable(QStringLiteral("batch %1").arg(i)));
    }
}

// Every batch of a port, in order.
std::vector<FrameBatch> ofPort(const std::vector<FrameBatch> &batches, int port)
{
    // Keeps the relative order, which matters because order is only guaranteed within one port.
    std::vector<FrameBatch> kept;
    for (const FrameBatch &batch : batches) {
        if (batch.port == port)
            kept.push_back(batch);
    }
    return kept;
}

} // namespace

// Each private slot is one test; a slot named X_data supplies the rows for slot X.
class TestSessionFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void sensorTimes();
    void indexFindsBlocks_data();
    void indexFindsBlocks();
    void bytesPerFrame_data();
    void bytesPerFrame();
    void tornTail_data();
    void tornTail();
    void corruptBlockInTheMiddle_data();
    void corruptBlockInTheMiddle();
    void notReadAsFrames_data();
    void notReadAsFrames();
};

void TestSessionFile::roundTrip_data()
{
    QTest::addColumn<std::vector<FrameBatch>>("batches");
    // Appended as the serial reader makes them (one frame a line, read as it was cut), or as
    // text of any shape.
    QTest::addColumn<bool>("asRead");

    // Three thousand generated batches on port 1, appended after parsing. The next row writes the
    // same batches as plain text.
    QTest::newRow("sensor-like stream, one port") << sensorBatches(1, 3000) << true;
    QTest::newRow("sensor-like stream, one port, as text") << sensorBatches(1, 3000) << false;
    // Port-2 batch i goes to position 2*i+1. Inserting second[0] at 1 and then second[1] at 3
    // yields p1,p2,p1,p2… over 1,000 batches.
    std::vector<FrameBatch> both = sensorBatches(1, 500, 1);
    const std::vector<FrameBatch> second = sensorBatches(2, 500, 2);
    for (std::size_t i = 0; i < second.size(); ++i)
        both.insert(both.begin() + std::ptrdiff_t(2 * i + 1), second[i]);
    QTest::newRow("two ports interleaved") << both << true;
    // Each edge-case row is added twice, parsed and as text; the format string appends ", as text"
    // to the tag of the second.
    for (const bool asRead : {true, false}) {
        const char *how = asRead ? "" : ", as text";
        // Runs of 254, 255 and 256 zeros before a 7 sit on either side of 255, alongside leading
        // zeros and all-zero values.
        QTest::addRow("leading zeros, zero values, longest zero runs%s", how)
            << std::vector<FrameBatch>{
                   batchOf(1, QStringLiteral("YY0812T0065432E\nYY0T0E\nYY000T00E\n"), {at(1), at(2), at(3)}),
                   batchOf(1, QStringLiteral("YY%1T1E\nYY%2T1E\nYY%3T1E\n")
                                  .arg(QString(254, u'0') + u'7', QString(255, u'0') + u'7', QString(256, u'0') + u'7'),
                           {at(4), at(5), at(6)})}
            << asRead;
        // Numbers at 2^63-1, 2^63, 2^64-1 and 2^64, plus a 23-digit time.
        QTest::addRow("numbers at and beyond 63 and 64 bits%s", how)
            << std::vector<FrameBatch>{batchOf(
                   1, QStringLiteral("YY9223372036854775807T9223372036854775808E\n"
                                     "YY18446744073709551615T9223372036854775807E\nYY18446744073709551616T1E\n"
                                     "YY1T99999999999999999999999E\n"),
                   {at(1), at(2), at(3), at(4)})}
            << asRead;
    }
    // Only the text path is used, because roundTrip's parsed path requires one arrival per parsed
    // reading and these batches break that. Covered: lowercase markers, missing parts, a
    // non-digit, empty lines, non-ASCII text, an unfinished last line and a lone surrogate.
    QTest::newRow("lines that are no frames, kept as they are")
        << std::vector<FrameBatch>{
               batchOf(1, QStringLiteral("noise\nYYT5E\nYY5TE\nYY12T34\nyy12T34E\nYY1x2T3E\n"), {at(1)}),
               batchOf(1, QStringLiteral("\n\nPróg \U0001F600\n"), {at(7), at(8), at(9)}),
               batchOf(1, QStringLiteral("YY1T2E\nunfinished"), {at(10), at(11)}),
               batchOf(1, QString(1, QChar(0xD800)) + QStringLiteral("\n"), {at(12)})}
        << false;
    // Stamps out of order, far apart and at the qint64 maximum, one negative stamp for three
    // lines, and an empty stamp list.
    QTest::newRow("stamps going back, far apart, fewer than lines, none")
        << std::vector<FrameBatch>{
               batchOf(2, QStringLiteral("YY1T100E\nYY1T50E\nYY1T200E\n"),
                       {at(9'000'000'000'000), at(1), at(std::numeric_limits<qint64>::max())}),
               batchOf(2, QStringLiteral("YY1T1E\nYY1T2E\nYY1T3E\n"), {at(-5)}),
               batchOf(2, QStringLiteral("YY1T1E\n"), {})}
        << false;
}

void TestSessionFile::roundTrip()
{
    QFETCH(std::vector<FrameBatch>, batches);
    QFETCH(bool, asRead);

    // The directory and the session file inside it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s.tvsession"));
    {
        SessionWriter writer(path);
        QSignalSpy failed(&writer, &SessionWriter::failed);
        QSignalSpy finished(&writer, &SessionWriter::finished);
        // start comes before any append.
        writer.start();
        for (const FrameBatch &batch : batches) {
            // The parsed path mirrors the serial reader: the readings are parsed from the text,
            // and the row must give exactly one arrival per reading, which the QCOMPARE enforces.
            if (asRead) {
                FrameBatch read = batch;
                read.readings = FrameParser::parseAll(batch.text);
                QCOMPARE(qsizetype(read.arrivals.size()), read.readings.size());
                QVERIFY(writer.append(read));
            } else {
                QVERIFY(writer.append(batch.port, batch.text, batch.arrivals));
            }
        }
        // Finishing emits finished asynchronously, so the test waits up to 10 seconds for it and
        // then requires that failed never fired.
        writer.finish();
        QVERIFY(finished.wait(10000));
        QCOMPARE(failed.count(), 0);
        // Once finished, the writer must refuse further appends.
        QVERIFY(!writer.append(1, QStringLiteral("YY1T1E\n"), {}));
    }
    // No lock file may remain once the writer has finished and been destroyed.
    QVERIFY(!QFile::exists(SessionWriter::lockPath(path)));

    SessionReader reader(path);
    std::vector<FrameBatch> read;
    // The callback collects each batch in delivery order and returns true every time.
    QCOMPARE(reader.read([&read](const FrameBatch &batch) {
        read.push_back(batch);
        return true;
    }),
             SessionReader::Status::Ok);
    QVERIFY(reader.endedCleanly());
    QVERIFY(reader.damage().empty());
    // The reader's frame count is compared with the number of lines written, so lines that hold no
    // frame still count.
    qint64 lines = 0;
    for (const FrameBatch &batch : batches)
        lines += FrameBatch::lineCount(batch.text);
    QCOMPARE(reader.frames(), lines);
    // Within a port the order is kept; between ports the stamps tell.
    for (int port : {1, 2}) {
        compareBatches(ofPort(read, port), ofPort(batches, port));
        // What a raw view holds: the batches joined by one line feed.
        FrameLog log;
        QString joined;
        for (const FrameBatch &batch : ofPort(batches, port)) {
            log.appendBatch(batch.text);
            // One line feed joins neighbouring batches, with none before the first. For example,
            // "a\n" and "b" join to "a\n\nb".
            joined += (joined.isEmpty() ? QString() : QStringLiteral("\n")) + batch.text;
        }
        const QString raw = reader.rawText(port);
        QCOMPARE(raw, joined);
        // The Latin-1 and UTF-8 encodings match only for pure ASCII text, so rows with accents,
        // emoji or a lone surrogate skip the FrameLog comparison.
        if (joined.toLatin1() == joined.toUtf8())
            QCOMPARE(raw, log.toPlainText());
    }
}

void TestSessionFile::sensorTimes()
{
    // Builds a one-block file in memory and reads it back without the writer.
    SessionFileBuilder file;
    // Four lines, one of them noise and the last without a line feed, so three readings come back.
    // The leading zeros of 0065432 must not change its value.
    file.addBlock({batchOf(1, QStringLiteral("YY0812T0065432E\nnoise\nYY1T18446744073709551615E\nYY1T7E"),
                           {at(1), at(2), at(3), at(4)})});
    const SessionReadBack back(file.bytes);
    QCOMPARE(back.batches.size(), std::size_t(1));
    std::vector<qint64> times;
    for (const FrameParser::Reading &reading : back.batches[0].readings)
        times.push_back(reading.sensorTimeMs);
    // The noise holds no frame; a time beyond 63 bits is no clock time.
    QCOMPARE(times, (std::vector<qint64>{65432, -1, 7}));
}

void TestSessionFile::indexFindsBlocks_data()
{
    // How the file under test is terminated.
    QTest::addColumn<Ending>("ending");

    QTest::newRow("index block before the end") << Ending::IndexAndEnd;
    QTest::newRow("an end without an index") << Ending::EndOnly;
    QTest::newRow("left by a crash") << Ending::None;
    QTest::newRow("first version") << Ending::FirstVersion;
}

// However a file ends, its index names every frames block and what it holds, the same as
// reading the blocks finds; a batch and a character of a raw view's text are found in the
// block that holds them.
void TestSessionFile::indexFindsBlocks()
{
    QFETCH(Ending, ending);

    // The FirstVersion rows write header version 1; all other rows use the current version.
    SessionFileBuilder file(1'700'000'000'000,
                            ending == Ending::FirstVersion ? quint16(1) : SessionHeader::currentVersion);
    // Nine blocks. The port is 1 + block%3/2, so blocks 2, 5 and 8 go to port 2 (2/2 = 1) and the
    // rest go to port 1. Block k holds 10+7k batches from seed k+1.
    for (int block = 0; block < 9; ++block)
        file.addBlock(sensorBatches(1 + block % 3 / 2, 10 + block * 7, quint32(block + 1)));
    // A copy taken before any ending is added; reading it gives the index found by scanning every
    // block.
    const QByteArray blocksOnly = file.bytes;
    if (ending == Ending::IndexAndEnd)
        file.addIndexAndEnd();
    else if (ending != Ending::None)
        file.addEnd();

    QBuffer whole;
    whole.setData(file.bytes);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    SessionReader reader(&whole);
    const std::optional<SessionIndex> index = reader.index();
    QVERIFY(index);
    // Only a crash ending leaves the index not final and the file not cleanly ended.
    QCOMPARE(index->isFinal(), ending != Ending::None);
    QCOMPARE(reader.endedCleanly(), ending != Ending::None);
    QCOMPARE(reader.frames(), qint64(file.frames));

    // What reading every block finds.
    QBuffer crashed;
    crashed.setData(blocksOnly);
    QVERIFY(crashed.open(QIODevice::ReadOnly));
    // With no ending present, the reader builds this index from the blocks themselves, which
    // serves as the expected result for every row.
    const std::optional<SessionIndex> scanned = SessionReader(&crashed).index();
    QVERIFY(scanned);
    const std::vector<SessionIndex::Block> found = index->all();
    const std::vector<SessionIndex::Block> expected = scanned->all();
    QCOMPARE(found.size(), std::size_t(9));
    QCOMPARE(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const SessionIndex::Block &a = found[i];
        const SessionIndex::Block &e = expected[i];
        // Offsets must also match where the builder placed each block.
        QCOMPARE(a.offset, qint64(file.blockStarts[qsizetype(i)]));
        QCOMPARE(a.offset, e.offset);
        QCOMPARE(a.port, e.port);
        QCOMPARE(a.batches, e.batches);
        QCOMPARE(a.lines, e.lines);
        QCOMPARE(a.frames, e.frames);
        QCOMPARE(a.textLength, e.textLength);
        QCOMPARE(a.firstArrival, e.firstArrival);
        QCOMPARE(a.lastArrival, e.lastArrival);
        QCOMPARE(a.firstSensorMs, e.firstSensorMs);
        QCOMPARE(a.lastSensorMs, e.lastSensorMs);
        QCOMPARE(a.minDistanceMm, e.minDistanceMm);
        QCOMPARE(a.maxDistanceMm, e.maxDistanceMm);
        QCOMPARE(a.batchesBefore, e.batchesBefore);
        QCOMPARE(a.textBefore, e.textBefore);
    }

    for (const int port : {1, 2}) {
        const std::vector<FrameBatch> batches = ofPort(file.batches, port);
        QCOMPARE(index->batches(port), qint64(batches.size()));
        qint64 frames = 0;
        for (const FrameBatch &batch : batches)
            frames += batch.readings.size();
        QCOMPARE(index->frames(port), frames);
        // A second reader on the same buffer supplies the port's whole raw text.
        const QString text = SessionReader(&whole).rawText(port);
        // Each block's batches are its stretch of the text.
        for (qsizetype b = 0; b < index->count(port); ++b) {
            const SessionIndex::Block block = index->at(port, b);
            const std::optional<std::vector<FrameBatch>> read = reader.readBlock(block);
            QVERIFY(read);
            QStringList texts;
            for (const FrameBatch &batch : *read)
                texts << batch.text;
            // The block's batch texts, joined by line feeds, must equal the text between its
            // textStart and textEnd.
            QCOMPARE(texts.join(u'\n'), text.mid(qsizetype(block.textStart()), qsizetype(block.textEnd() - block.textStart())));
            QCOMPARE(index->findBatch(port, block.batchesBefore), b);
            QCOMPARE(index->findBatch(port, block.batchesBefore + block.batches - 1), b);
            // From the line feed before its first batch to its last character.
            const qint64 from = block.textStart() - (b > 0 ? 1 : 0);
            QCOMPARE(index->findText(port, from), b);
            QCOMPARE(index->findText(port, block.textEnd() - 1), b);
        }
        // One past the last batch, and one past the last character, find no block.
        QCOMPARE(index->findBatch(port, index->batches(port)), qsizetype(-1));
        QCOMPARE(index->findText(port, text.size()), qsizetype(-1));
    }
}

void TestSessionFile::bytesPerFrame_data()
{
    // Batches are gathered until at least this many lines are collected, then written as one
    // block.
    QTest::addColumn<int>("framesPerBlock");

    // One block per sync interval: 100 frames at 200 frames/s, 2,500 at 5,000 frames/s.
    QTest::newRow("200 frames/s") << 100;
    QTest::newRow("5,000 frames/s") << 2500;
}

void TestSessionFile::bytesPerFrame()
{
    QFETCH(int, framesPerBlock);

    SessionFileBuilder file;
    SensorStream stream;
    std::vector<FrameBatch> block;
    qsizetype inBlock = 0;
    // A block may exceed framesPerBlock by up to one batch's lines. The loop stops once the stream
    // has produced 200,000 frames.
    while (stream.frameCount() < 200'000) {
        block.push_back(stream.next());
        inBlock += FrameBatch::lineCount(block.back().text);
        if (inBlock >= framesPerBlock) {
            file.addBlock(block);
            block.clear();
            inBlock = 0;
        }
    }
    // The leftover batches form a last, shorter block.
    if (!block.empty())
        file.addBlock(block);
    file.addIndexAndEnd();

    // The size covers the whole file, header and index included, divided by the frame count; it
    // must stay at or under 3 bytes.
    const double perFrame = double(file.bytes.size()) / double(file.frames);
    // Printed on every run, so the figure can be seen even when the test passes.
    std::printf("%s: %u frames in %lld bytes, %.2f bytes per frame\n", QTest::currentDataTag(), file.frames,
                static_cast<long long>(file.bytes.size()), perFrame);
    QVERIFY2(perFrame <= 3.0, qPrintable(QString::number(perFrame)));
    // And it is all there.
    const SessionReadBack back(file.bytes);
    QCOMPARE(back.frames, qint64(file.frames));
    compareBatches(back.batches, file.batches);
}

void TestSessionFile::tornTail_data()
{
    QTest::addColumn<bool>("zeroFilled");

    QTest::newRow("cut short") << false;
    // Some file systems leave a grown file's new bytes as zeros when the data did not make it.
    QTest::newRow("cut short, zeros after") << true;
}

void TestSessionFile::tornTail()
{
    QFETCH(bool, zeroFilled);

    // Three blocks of 30 batches each; the first two blocks, 60 batches, must survive any cut
    // inside the third.
    SessionFileBuilder file;
    const std::vector<FrameBatch> batches = sensorBatches(1, 90);
    for (std::size_t i = 0; i < batches.size(); i += 30)
        file.addBlock({batches.begin() + std::ptrdiff_t(i), batches.begin() + std::ptrdiff_t(i + 30)});
    const qsizetype lastStart = file.blockStarts.last();
    const std::vector<FrameBatch> whole(file.batches.begin(), file.batches.begin() + 60);
    qint64 wholeFrames = 0;
    for (const FrameBatch &batch : whole)
        wholeFrames += FrameBatch::lineCount(batch.text);

    // Cuts range from the third block's start up to one byte short of the full file. With zero
    // fill, each cut is padded back to the original length.
    for (qsizetype cut = lastStart; cut < file.bytes.size(); ++cut) {
        QByteArray bytes = file.bytes.left(cut);
        if (zeroFilled)
            bytes.append(QByteArray(file.bytes.size() - cut, '\0'));
        const SessionReadBack back(bytes);
        QCOMPARE(back.status, SessionReader::Status::Ok);
        compareBatches(back.batches, whole);
        QCOMPARE(back.frames, wholeFrames);
        QVERIFY(!back.ended);
        // Only an unpadded cut exactly at the block boundary reports no damage. With padding the
        // size never equals lastStart, so even that cut reports the zeros as a torn tail.
        if (bytes.size() == lastStart) {
            QVERIFY(back.damage.empty());
            continue;
        }
        QCOMPARE(back.damage.size(), std::size_t(1));
        QCOMPARE(back.damage[0].kind, SessionReader::Damage::Kind::TornTail);
        QCOMPARE(back.damage[0].offset, qint64(lastStart));
        // The torn tail runs from the third block's start to the end of the bytes read, padding
        // included.
        QCOMPARE(back.damage[0].size, qint64(bytes.size() - lastStart));
    }
}

void TestSessionFile::corruptBlockInTheMiddle_data()
{
    QTest::addColumn<int>("offset"); // within the middle block; negative: from its end
    QTest::addColumn<QByteArray>("bytes");
    // Whether an end is appended after the three blocks.
    QTest::addColumn<bool>("endMarked");

    QTest::newRow("a payload byte") << -5 << QByteArray("\x55", 1) << true;
    QTest::newRow("the sync") << 0 << QByteArray("X", 1) << true;
    QTest::newRow("the stored size, larger") << 21 << QByteArray("\x7f", 1) << true;
    QTest::newRow("the stored size, smaller") << 20 << QByteArray("\x01", 1) << false;
    QTest::newRow("the header checksum") << 30 << QByteArray("\x00\x00", 2) << true;
    QTest::newRow("the whole header zeroed") << 0 << QByteArray(BlockHeader::size, '\0') << false;
    QTest::newRow("the whole block overwritten by another sync") << 0 << QByteArray("TVBKTVBKTVBK") << true;
}

void TestSessionFile::corruptBlockInTheMiddle()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, endMarked);

    SessionFileBuilder file;
    const std::vector<FrameBatch> batches = sensorBatches(1, 60);
    std::vector<FrameBatch> expected;
    // Three blocks of 20 batches; the middle block (i == 20) is left out of the expected batches.
    for (std::size_t i = 0; i < batches.size(); i += 20) {
        const std::vector<FrameBatch> block(batches.begin() + std::ptrdiff_t(i), batches.begin() + std::ptrdiff_t(i + 20));
        file.addBlock(block);
        if (i != 20)
            expected.insert(expected.end(), block.begin(), block.end());
    }
    if (endMarked)
        file.addEnd();
    const qsizetype start = file.blockStarts[1];
    const qsizetype size = file.blockSize(1);
    // A negative offset counts from the block's end: -5 writes at start+size-5. The replacement
    // keeps the byte count, so the third block stays at its offset.
    file.bytes.replace(offset >= 0 ? start + offset : start + size + offset, bytes.size(), bytes);

    const SessionReadBack back(file.bytes);
    QCOMPARE(back.status, SessionReader::Status::Ok);
    compareBatches(back.batches, expected);
    QCOMPARE(back.ended, endMarked);
    // Exactly one damage entry is expected, spanning precisely the middle block, whichever byte
    // was changed.
    QCOMPARE(back.damage.size(), std::size_t(1));
    QCOMPARE(back.damage[0].kind, SessionReader::Damage::Kind::CorruptBlock);
    QCOMPARE(back.damage[0].offset, qint64(start));
    QCOMPARE(back.damage[0].size, qint64(size));
}

void TestSessionFile::notReadAsFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SessionReader::Status>("status");
    // The damage column is the expected offset of a single damage entry.
    QTest::addColumn<qint64>("damagedAt"); // -1: no damage reported

    SessionFileBuilder valid;
    valid.addBlock(sensorBatches(1, 10));
    // A header version one above the current one must be refused as another version.
    SessionFileBuilder later(1'700'000'000'000, SessionHeader::currentVersion + 1);
    later.addBlock(sensorBatches(1, 10));
    QByteArray badHeader = valid.bytes;
    // Flips the lowest bit of byte 20, which the "header checksum" row expects to be reported as a
    // corrupt header.
    badHeader[20] = char(badHeader[20] ^ 1);
    const qsizetype block = valid.blockStarts[0];
    // A block whose checksums hold but whose header names one line more than its payload has.
    QByteArray miscounted = valid.bytes;
    {
        std::optional<BlockHeader> header = BlockHeader::decode(miscounted.constData() + block);
        QVERIFY(header);
        ++header->frames;
        miscounted.replace(block, BlockHeader::size, header->encode());
    }
    QByteArray wrongPort = valid.bytes;
    {
        std::optional<BlockHeader> header = BlockHeader::decode(wrongPort.constData() + block);
        QVERIFY(header);
        // Port 0 belongs to none of the ports the tests write.
        header->port = 0;
        wrongPort.replace(block, BlockHeader::size, header->encode());
    }

    // Header-level rows report their status and no damage. The last two rows read as Ok but report
    // one damaged block at the block's offset.
    QTest::newRow("empty file") << QByteArray() << SessionReader::Status::Empty << qint64(-1);
    QTest::newRow("torn header") << valid.bytes.left(20) << SessionReader::Status::TornHeader << qint64(-1);
    QTest::newRow("torn magic") << valid.bytes.left(3) << SessionReader::Status::TornHeader << qint64(-1);
    QTest::newRow("another version") << later.bytes << SessionReader::Status::OtherVersion << qint64(-1);
    // Plain frame text repeated ten times, without any session header.
    QTest::newRow("not a session") << QByteArray("YY0812T65432E\nYY0812T65437E\n").repeated(10)
                                   << SessionReader::Status::NotASession << qint64(-1);
    QTest::newRow("header checksum") << badHeader << SessionReader::Status::CorruptHeader << qint64(-1);
    QTest::newRow("line count beyond the payload") << miscounted << SessionReader::Status::Ok << qint64(block);
    QTest::newRow("frames of no port") << wrongPort << SessionReader::Status::Ok << qint64(block);
}

void TestSessionFile::notReadAsFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SessionReader::Status, status);
    QFETCH(qint64, damagedAt);

    // For every row, no batch and no frame may come back, whatever the status.
    const SessionReadBack back(bytes);
    QCOMPARE(back.status, status);
    QVERIFY(back.batches.empty());
    QCOMPARE(back.frames, qint64(0));
    if (damagedAt < 0) {
        QVERIFY(back.damage.empty());
    } else {
        QCOMPARE(back.damage.size(), std::size_t(1));
        QCOMPARE(back.damage[0].offset, damagedAt);
    }
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
