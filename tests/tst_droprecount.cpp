#include "frames/frameparser.h"
#include "recording/sessionreader.h"
#include "recording/sessionwriter.h"
#include "drops/dropdetector.h"
#include "drops/droprecount.h"

#include "dipstream.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <chrono>
#include <optional>

namespace {

using Stamp = FrameBatch::Stamp;
using namespace std::chrono_literals;
using TestFiles::writeRaw;

// Where SessionFileBuilder's recordings start, by the steady clock and the wall clock.
const Stamp builtStart{std::chrono::nanoseconds(123'456'789)};
constexpr qint64 builtStartMsUtc = 1'700'000'000'000;

// A file of the reads as the writer lays them out: every half second of reads, a block of
// port 1's and then one of port 2's; then the end block.
SessionFileBuilder built(const std::vector<FrameBatch> &reads,
                         quint16 version = SessionHeader::currentVersion)
{
    SessionFileBuilder file(builtStartMsUtc, version);
    std::array<std::vector<FrameBatch>, 2> pending;
    Stamp syncAt = reads.empty() ? Stamp() : reads.front().arrivals.back() + 500ms;
    const auto flush = [&file, &pending] {
        for (std::vector<FrameBatch> &port : pending) {
            if (!port.empty())
                file.addBlock(port);
            port.clear();
        }
    };
    for (const FrameBatch &read : reads) {
        if (read.arrivals.back() >= syncAt) {
            flush();
            syncAt += 500ms;
        }
        pending[std::size_t(read.port - 1)].push_back(read);
    }
    flush();
    file.addEnd();
    return file;
}

struct LiveRun
{
    std::array<qint32, 2> drops{0, 0};
    std::array<QList<qint64>, 2> intervals;
    QList<DropEvent> events;
    std::array<bool, 2> onSensorClock{false, false};
};

// What live detection makes of the reads: each parsed as the main window parses a batch, every
// frame checked with its arrival stamp once its read has reached the GUI thread, by a wall
// clock that has run with the steady one since `startWall` at `start`.
LiveRun runLive(const std::vector<FrameBatch> &reads, qint32 sensitivity, std::array<bool, 2> enabled,
                Stamp start, const QDateTime &startWall)
{
    Stamp now = start;
    DropDetector detector({[&now] { return now; },
                           [&now, start, startWall] {
                               return startWall.addMSecs(std::chrono::round<std::chrono::milliseconds>(now - start).count());
                           }});
    detector.setSensitivity(sensitivity);
    detector.setEnabled(1, enabled[0]);
    detector.setEnabled(2, enabled[1]);
    LiveRun live;
    for (const FrameBatch &read : reads) {
        now = read.arrivals.back();
        const QList<FrameParser::Reading> readings = FrameParser::parseAll(read.text);
        for (qsizetype i = 0; i < readings.size(); ++i) {
            const DropDetector::Outcome outcome = detector.check(
                read.port, readings.at(i).distanceMm, readings.at(i).sensorTimeMs, read.arrivals.at(std::size_t(i)));
            if (outcome.intervalMs)
                live.intervals[std::size_t(read.port - 1)].append(*outcome.intervalMs);
        }
    }
    live.drops = {detector.dropCount(1), detector.dropCount(2)};
    live.events = detector.dropEvents();
    live.onSensorClock = {detector.onSensorClock(1), detector.onSensorClock(2)};
    return live;
}

QList<DropEvent> eventsOf(const QList<DropEvent> &events, int sensor)
{
    QList<DropEvent> of;
    for (const DropEvent &event : events) {
        if (event.sensor == sensor)
            of.append(event);
    }
    return of;
}

Stamp startOf(const SessionReader &reader)
{
    return Stamp(std::chrono::duration_cast<Stamp::duration>(std::chrono::nanoseconds(reader.startedSteadyNs())));
}

// Who wrote the file: the builder (in the current format or the first one), or a writer given
// the frames as text or as the serial reader hands them over, read.
enum class Source { Built, BuiltFirstVersion, Writer, WriterAsRead };

} // namespace

// Where each sensor's time starts.
using SensorStarts = std::array<qint64, 2>;

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(SensorStarts)
Q_DECLARE_METATYPE(SessionReader::Status)

class TestDropRecount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recountMatchesLive_data();
    void recountMatchesLive();
    void progressAndCancel();
    void framesTakeTheirLinesStamps_data();
    void framesTakeTheirLinesStamps();
    void damagedFiles_data();
    void damagedFiles();
};

void TestDropRecount::initTestCase()
{
    // A line per drop and per sensor clock change; the detector's own tests check them.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.drops.debug=false\ntavlin.sensorclock.debug=false"));
}

void TestDropRecount::recountMatchesLive_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<qint32>("sensitivity");
    QTest::addColumn<bool>("sensor1");
    QTest::addColumn<bool>("sensor2");
    QTest::addColumn<SensorStarts>("firstSensorMs");
    const SensorStarts unrelated = DipStream::unrelatedClocks;

    // The dips are 25 to 120 mm deep (see DipStream): from 10 mm every dip counts, and each
    // step up leaves out the shallowest ones.
    QTest::newRow("live default") << Source::Built << qint32(50) << true << true << unrelated;
    QTest::newRow("every dip") << Source::Built << qint32(10) << true << true << unrelated;
    QTest::newRow("40 mm") << Source::Built << qint32(40) << true << true << unrelated;
    QTest::newRow("70 mm") << Source::Built << qint32(70) << true << true << unrelated;
    QTest::newRow("100 mm") << Source::Built << qint32(100) << true << true << unrelated;
    QTest::newRow("above every dip") << Source::Built << qint32(130) << true << true << unrelated;
    QTest::newRow("sensor 2 disabled") << Source::Built << qint32(50) << true << false << unrelated;
    QTest::newRow("first version of the file format") << Source::BuiltFirstVersion << qint32(50) << true << true << unrelated;
    QTest::newRow("recorded by the writer") << Source::Writer << qint32(50) << true << true << unrelated;
    QTest::newRow("recorded by the writer as read") << Source::WriterAsRead << qint32(50) << true << true << unrelated;
    QTest::newRow("recorded by the writer, 70 mm, sensor 1 disabled")
        << Source::Writer << qint32(70) << false << true << unrelated;
    // Sensors that count in 32 bits: one past 2^31 ms (day 24.8), one wrapping at 2^32 to 0.
    QTest::newRow("sensor times past 2^31 and across the 32-bit wrap")
        << Source::Built << qint32(50) << true << true
        << SensorStarts{(qint64{1} << 31) - 7'000, (qint64{1} << 32) - 9'000};
}

// Same frames, same sensitivity: the counts, every interval and every drop of the live run.
// The counts are those of the dips deeper than the sensitivity, so that a higher one counts
// fewer.
void TestDropRecount::recountMatchesLive()
{
    QFETCH(Source, source);
    QFETCH(qint32, sensitivity);
    QFETCH(bool, sensor1);
    QFETCH(bool, sensor2);
    QFETCH(SensorStarts, firstSensorMs);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s.tvsession"));
    std::optional<DipStream> stream;
    const bool byBuilder = source == Source::Built || source == Source::BuiltFirstVersion;
    if (byBuilder) {
        stream.emplace(builtStart, 20s, 1, firstSensorMs);
        writeRaw(path, built(stream->reads, source == Source::Built ? SessionHeader::currentVersion : quint16(1)).bytes);
    } else {
        SessionWriter writer(path);
        writer.start();
        stream.emplace(std::chrono::steady_clock::now(), 20s);
        for (const FrameBatch &read : stream->reads)
            QVERIFY(source == Source::WriterAsRead ? writer.append(read) : writer.append(read.port, read.text, read.arrivals));
        // Its end waits for the file to be whole.
    }
    QVERIFY(stream->clearOfDips(sensitivity));

    SessionReader header(path);
    QCOMPARE(header.read(), SessionReader::Status::Ok);
    QVERIFY(header.endedCleanly());
    const Stamp start = startOf(header);
    const QDateTime startWall = header.startedAt().toLocalTime();
    if (byBuilder) {
        QCOMPARE(start, builtStart);
        QCOMPARE(startWall.toMSecsSinceEpoch(), builtStartMsUtc);
    }
    // The builder starts on a whole millisecond of both clocks, so a drop's wall time comes out
    // exactly as live; the writer's start falls between two milliseconds of the wall clock,
    // which the file keeps only to the millisecond.
    const qint64 toleranceMs = byBuilder ? 0 : 1;

    const LiveRun live = runLive(stream->reads, sensitivity, {sensor1, sensor2}, start, startWall);
    // The sensors' clocks held, so most drops were placed by sensor time, not by arrival.
    QVERIFY(live.onSensorClock[0] && live.onSensorClock[1]);

    DropRecount recount(sensitivity);
    recount.setEnabled(1, sensor1);
    recount.setEnabled(2, sensor2);
    const DropRecount::Result result = recount.run(path);
    QCOMPARE(result.status, SessionReader::Status::Ok);
    QCOMPARE(result.problem(), QString());
    QVERIFY(result.readable());
    QCOMPARE(result.path, path);
    QCOMPARE(result.sensitivity, sensitivity);
    QCOMPARE(result.enabled, (std::array<bool, 2>{sensor1, sensor2}));
    QCOMPARE(result.frames, stream->frames);
    QCOMPARE(result.startedAt, startWall);
    QCOMPARE(result.startedAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(result.spanMs, std::chrono::round<std::chrono::milliseconds>(stream->lastArrival - start).count());
    QVERIFY(result.spanMs >= 19'900);

    for (const int sensor : {1, 2}) {
        const std::size_t s = std::size_t(sensor - 1);
        const qint32 expected = (sensor == 1 ? sensor1 : sensor2) ? stream->dropsAt(sensor, sensitivity) : 0;
        QCOMPARE(live.drops[s], expected);
        QCOMPARE(result.dropCount(sensor), expected);
        QCOMPARE(result.intervals(sensor), live.intervals[s]);
        QCOMPARE(result.intervals(sensor).size(), qsizetype(std::max(0, expected - 1)));
        const QList<DropEvent> liveEvents = eventsOf(live.events, sensor);
        const QList<DropEvent> recounted = eventsOf(result.events, sensor);
        QCOMPARE(recounted.size(), liveEvents.size());
        // Once the sensor's clock holds (a few seconds in), the dips are timed by it: whole
        // half seconds apart, however late the link handed them over, across the 32-bit
        // limits too.
        for (qsizetype i = 1; i < liveEvents.size(); ++i) {
            if (startWall.msecsTo(liveEvents.at(i - 1).time) < 5'000)
                continue;
            const qint64 interval = live.intervals[s].at(i - 1);
            const qint64 off = interval - (interval + 250) / 500 * 500;
            QVERIFY2(qAbs(off) <= 1, qPrintable(QStringLiteral("sensor %1, interval %2: %3 ms")
                                                    .arg(sensor).arg(i - 1).arg(interval)));
        }
        for (qsizetype i = 0; i < recounted.size(); ++i) {
            const DropEvent &a = liveEvents.at(i);
            const DropEvent &b = recounted.at(i);
            QCOMPARE(b.sensor, a.sensor);
            QCOMPARE(b.previousDistance, a.previousDistance);
            QCOMPARE(b.currentDistance, a.currentDistance);
            QCOMPARE(b.difference, a.difference);
            // The export writes times of day as they are kept: local, as live.
            QCOMPARE(b.time.timeSpec(), a.time.timeSpec());
            QVERIFY2(qAbs(a.time.msecsTo(b.time)) <= toleranceMs,
                     qPrintable(QStringLiteral("sensor %1, drop %2: live %3, counted again %4")
                                    .arg(sensor)
                                    .arg(i)
                                    .arg(a.time.toString(Qt::ISODateWithMs), b.time.toString(Qt::ISODateWithMs))));
        }
    }
    QCOMPARE(result.events.size(), live.events.size());
}

// The count says how far it has got, block by block, up to the whole; called off, it stops
// at once and says its result is partial.
void TestDropRecount::progressAndCancel()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s.tvsession"));
    const DipStream stream(builtStart, 20s);
    writeRaw(path, built(stream.reads).bytes);

    QList<double> told;
    const DropRecount::Result whole = DropRecount().run(path, [&told](double done) {
        told << done;
        return true;
    });
    QVERIFY(!whole.cancelled);
    QCOMPARE(whole.frames, stream.frames);
    QVERIFY(told.size() > 10);
    QCOMPARE(told.last(), 1.0);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QVERIFY(told.first() < 0.1);

    bool stopped = false;
    int afterStop = 0;
    const DropRecount::Result partial = DropRecount().run(path, [&](double done) {
        afterStop += stopped ? 1 : 0;
        stopped = done >= 0.5;
        return !stopped;
    });
    QVERIFY(partial.cancelled);
    QVERIFY(partial.frames > 0 && partial.frames < stream.frames);
    QVERIFY(partial.dropCount(1) < whole.dropCount(1));
    // Not asked again once it said to stop.
    QCOMPARE(afterStop, 0);
}

void TestDropRecount::framesTakeTheirLinesStamps_data()
{
    // Lines of one read of sensor 1 and when each arrived, in ms from the start; the drops
    // counted, by when (ms from the start).
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("arrivalsMs");
    QTest::addColumn<QList<qint64>>("dropsAtMs");

    QTest::newRow("a frame per line") << 1 << QStringLiteral("YY800T100E\nYY700T105E\nYY600T400E\n")
        << QList<qint64>{10, 30, 330} << QList<qint64>{30, 330};
    QTest::newRow("last line without a line feed") << 1 << QStringLiteral("YY800T100E\nYY700T105E")
        << QList<qint64>{10, 30} << QList<qint64>{30};
    QTest::newRow("a line without a frame") << 1 << QStringLiteral("YY800T100E\nnoise\nYY700T105E\n")
        << QList<qint64>{10, 17, 30} << QList<qint64>{30};
    // As many frames as lines, yet not one on each: the line's stamp, not the n-th.
    QTest::newRow("two frames on one line, none on another") << 1
        << QStringLiteral("YY800T100E\nnoise\nYY700T105EYY600T400E\n")
        << QList<qint64>{10, 20, 500} << QList<qint64>{500};
    QTest::newRow("a frame after noise on its line") << 1 << QStringLiteral("YY800T100E\nxxYY650T105E\n")
        << QList<qint64>{10, 25} << QList<qint64>{25};
    QTest::newRow("sensor 2") << 2 << QStringLiteral("YY800T100E\nYY700T105E\n")
        << QList<qint64>{10, 30} << QList<qint64>{30};
    QTest::newRow("a port that is no sensor") << 3 << QStringLiteral("YY800T100E\nYY700T105E\n")
        << QList<qint64>{10, 30} << QList<qint64>{};
}

// Until a sensor's clock holds, a drop is timed by its frame's arrival: the stamp of the line
// it came on, at the recording's wall-clock start plus the stamp's distance from the start.
void TestDropRecount::framesTakeTheirLinesStamps()
{
    QFETCH(int, port);
    QFETCH(QString, text);
    QFETCH(QList<qint64>, arrivalsMs);
    QFETCH(QList<qint64>, dropsAtMs);

    FrameBatch read;
    read.port = port;
    read.text = text;
    for (const qint64 ms : arrivalsMs)
        read.arrivals.push_back(builtStart + std::chrono::milliseconds(ms));
    SessionFileBuilder file(builtStartMsUtc);
    file.addBlock({read});
    file.addEnd();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lines.tvsession"));
    writeRaw(path, file.bytes);

    const DropRecount::Result result = DropRecount(50).run(path);
    QCOMPARE(result.status, SessionReader::Status::Ok);
    QCOMPARE(result.problem(), QString());
    const QDateTime startWall = QDateTime::fromMSecsSinceEpoch(builtStartMsUtc);
    QCOMPARE(result.startedAt, startWall);
    QCOMPARE(result.frames, port == 1 || port == 2 ? qint64(FrameParser::parseAll(text).size()) : qint64(0));
    QCOMPARE(result.spanMs, port == 1 || port == 2 ? arrivalsMs.last() : qint64(0));
    QList<qint64> seen;
    for (const DropEvent &event : result.events) {
        QCOMPARE(event.sensor, port);
        seen << startWall.msecsTo(event.time);
    }
    QCOMPARE(seen, dropsAtMs);
    QList<qint64> intervals;
    for (qsizetype i = 1; i < dropsAtMs.size(); ++i)
        intervals << dropsAtMs.at(i) - dropsAtMs.at(i - 1);
    for (const int sensor : {1, 2}) {
        QCOMPARE(result.dropCount(sensor), sensor == port ? qint32(dropsAtMs.size()) : 0);
        QCOMPARE(result.intervals(sensor), sensor == port ? intervals : QList<qint64>());
    }
}

void TestDropRecount::damagedFiles_data()
{
    // The file's bytes (null: there is no file); the file a reader should count instead, with
    // the damage taken out (empty: nothing can be counted); what the reader finds; the message,
    // %1 standing for the file's name.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("sound");
    QTest::addColumn<SessionReader::Status>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("allFrames");

    const DipStream stream(builtStart, 6s);
    const SessionFileBuilder whole = built(stream.reads);
    const qsizetype blocks = whole.blockStarts.size();
    QVERIFY(blocks > 10);
    const qsizetype endBlock = blocks - 1;
    const qsizetype lastFrames = endBlock - 1;
    const qsizetype middle = blocks / 2;

    // Cut within the last frames block, as a crash while writing it leaves the file.
    const QByteArray unfinished = whole.bytes.left(whole.blockStarts[lastFrames] + whole.blockSize(lastFrames) / 2);
    const QByteArray beforeCut = whole.bytes.left(whole.blockStarts[lastFrames]);
    const QString tornText = QStringLiteral("%1 ends in an unfinished block (%2 bytes), as a recording "
                                            "still being written or cut off does: it was left out.");
    const QString tornBytes = QString::number(unfinished.size() - beforeCut.size());

    // A flipped bit in the payload of a block in the middle: its header still tells where the
    // next block begins.
    QByteArray corrupt = whole.bytes;
    corrupt[whole.blockStarts[middle] + BlockHeader::size + 3] = char(corrupt[whole.blockStarts[middle] + BlockHeader::size + 3] ^ 0x10);
    QByteArray withoutMiddle = whole.bytes;
    withoutMiddle.remove(whole.blockStarts[middle], whole.blockSize(middle));
    const QString corruptText = QStringLiteral("Damaged parts of %1 (%2 bytes) were skipped: the drops "
                                               "were counted in the rest.");
    const QString corruptBytes = QString::number(whole.blockSize(middle));

    QTest::newRow("torn tail") << unfinished << beforeCut << SessionReader::Status::Ok
                               << tornText.arg(QStringLiteral("%1"), tornBytes) << stream.frames;
    QTest::newRow("corrupt block in the middle") << corrupt << withoutMiddle << SessionReader::Status::Ok
                                                 << corruptText.arg(QStringLiteral("%1"), corruptBytes) << stream.frames;
    QByteArray both = corrupt.left(unfinished.size());
    QByteArray bothSound = withoutMiddle.left(beforeCut.size() - whole.blockSize(middle));
    QTest::newRow("corrupt block and torn tail") << both << bothSound << SessionReader::Status::Ok
        << corruptText.arg(QStringLiteral("%1"), corruptBytes) + u'\n' + tornText.arg(QStringLiteral("%1"), tornBytes) << stream.frames;

    const quint16 later = SessionHeader::currentVersion + 1;
    QTest::newRow("another version") << built(stream.reads, later).bytes << QByteArray()
        << SessionReader::Status::OtherVersion
        << QStringLiteral("%1 is a session file of version %2, which this version of the program cannot read.")
               .arg(QStringLiteral("%1"), QString::number(later))
        << stream.frames;
    QTest::newRow("empty file") << QByteArray("") << QByteArray() << SessionReader::Status::Empty
                                << QStringLiteral("%1 is empty: it holds no recording.") << stream.frames;
    QTest::newRow("not a session") << QByteArray("Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n800,00:01,1,1000\n")
        << QByteArray() << SessionReader::Status::NotASession << QStringLiteral("%1 is not a session file.") << stream.frames;
    QTest::newRow("header cut short") << whole.bytes.left(SessionHeader::size - 4) << QByteArray()
        << SessionReader::Status::TornHeader
        << QStringLiteral("%1 ends within its header: the recording was cut off before it began.") << stream.frames;
    QByteArray badHeader = whole.bytes;
    badHeader[17] = char(badHeader[17] ^ 0x01);
    QTest::newRow("damaged header") << badHeader << QByteArray() << SessionReader::Status::CorruptHeader
        << QStringLiteral("The header of %1 is damaged: the file cannot be read.") << stream.frames;
    QTest::newRow("no such file") << QByteArray() << QByteArray() << SessionReader::Status::CannotOpen
                                  << QStringLiteral("Cannot open %1:\n%2.") << stream.frames;
}

// Damage is reported in words, and what it spoils is never counted: a file that can be read is
// counted as the same file without its damaged stretches.
void TestDropRecount::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, sound);
    QFETCH(SessionReader::Status, status);
    QFETCH(QString, message);
    QFETCH(qint64, allFrames);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("damaged.tvsession"));
    if (bytes.isNull()) {
        QFile missing(path);
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        message = message.arg(QDir::toNativeSeparators(path), missing.errorString());
    } else {
        writeRaw(path, bytes);
        message = message.arg(QDir::toNativeSeparators(path));
    }

    const DropRecount::Result result = DropRecount(20).run(path);
    QCOMPARE(result.status, status);
    QCOMPARE(result.problem(), message);

    if (sound.isEmpty()) {
        QVERIFY(!result.readable());
        QCOMPARE(result.frames, qint64(0));
        QVERIFY(result.events.isEmpty());
        for (const int sensor : {1, 2}) {
            QCOMPARE(result.dropCount(sensor), 0);
            QVERIFY(result.intervals(sensor).isEmpty());
        }
        QCOMPARE(result.spanMs, qint64(0));
        return;
    }

    const QString soundPath = dir.filePath(QStringLiteral("sound.tvsession"));
    writeRaw(soundPath, sound);
    const DropRecount::Result expected = DropRecount(20).run(soundPath);
    QCOMPARE(expected.problem(), QString());
    QVERIFY(result.readable());
    QCOMPARE(result.frames, expected.frames);
    QCOMPARE(result.events, expected.events);
    QCOMPARE(result.spanMs, expected.spanMs);
    for (const int sensor : {1, 2}) {
        QCOMPARE(result.dropCount(sensor), expected.dropCount(sensor));
        QCOMPARE(result.intervals(sensor), expected.intervals(sensor));
    }
    // Something was left out, and drops were still counted in the rest.
    QVERIFY(result.frames > 0 && result.frames < allFrames);
    QVERIFY(result.dropCount(1) > 0 && result.dropCount(2) > 0);
}

QTEST_GUILESS_MAIN(TestDropRecount)
#include "tst_droprecount.moc"
