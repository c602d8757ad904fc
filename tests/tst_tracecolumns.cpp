#include "recording/sessionindex.h"
#include "recording/sessionreader.h"
#include "review/tracecolumns.h"
#include "sensorstream.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

using Stamp = FrameBatch::Stamp;
using TestFiles::writeRaw;

struct Recorded
{
    std::vector<std::pair<qint64, qint32>> frames; // ns from the start, distance
    std::shared_ptr<SessionIndex> index;
    Stamp origin;
};

// Port 1 of a sensor-like stream, `perBlock` frames to a block (as a writer makes them at 200
// and at 5,000 frames a second), with its index.
Recorded record(const QString &path, int blocks, int perBlock)
{
    SessionFileBuilder file;
    SensorStream stream(1, 7);
    Recorded recorded;
    recorded.origin = Stamp(std::chrono::nanoseconds(123'456'789));
    for (int b = 0; b < blocks; ++b) {
        std::vector<FrameBatch> block;
        qsizetype frames = 0;
        while (frames < perBlock) {
            block.push_back(stream.next());
            frames += block.back().readings.size();
            for (qsizetype r = 0; r < block.back().readings.size(); ++r)
                recorded.frames.emplace_back((block.back().arrivals[std::size_t(r)] - recorded.origin).count(),
                                             block.back().readings.at(r).distanceMm);
        }
        file.addBlock(block);
    }
    file.addIndexAndEnd();
    writeRaw(path, file.bytes);
    SessionReader reader(path);
    const std::optional<SessionIndex> index = reader.index();
    if (index)
        recorded.index = std::make_shared<SessionIndex>(*index);
    return recorded;
}

// The least and greatest distance of the frames that arrived within [from, to).
TraceColumns::Column envelope(const Recorded &recorded, double from, double to)
{
    TraceColumns::Column column;
    auto it = std::partition_point(recorded.frames.cbegin(), recorded.frames.cend(),
                                   [from](const std::pair<qint64, qint32> &f) { return double(f.first) < from; });
    for (; it != recorded.frames.cend() && double(it->first) < to; ++it)
        column.take(it->second, it->second);
    return column;
}

} // namespace

class TestTraceColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void holdsEveryFrameOfItsColumn_data();
    void holdsEveryFrameOfItsColumn();
    void wholeRecordingFromTheIndexAlone();

private:
    // About 1,000 s of frames 5 ms apart, in blocks of 100 and of 2,500 frames.
    QTemporaryDir dir;
    std::map<int, Recorded> recordings;
};

void TestTraceColumns::initTestCase()
{
    QVERIFY(dir.isValid());
    for (const int perBlock : {100, 2500}) {
        recordings[perBlock] = record(dir.filePath(QStringLiteral("%1.tvsession").arg(perBlock)), 200'000 / perBlock, perBlock);
        QVERIFY(recordings[perBlock].index);
    }
}

void TestTraceColumns::holdsEveryFrameOfItsColumn_data()
{
    QTest::addColumn<int>("perBlock");
    QTest::addColumn<double>("fromShare");
    QTest::addColumn<double>("toShare");
    QTest::addColumn<int>("count");
    // Columns narrower than the time between two frames: each frame in its own column, exactly.
    QTest::addColumn<bool>("exact");

    for (const int perBlock : {100, 2500}) {
        QTest::addRow("%d a block, the whole recording", perBlock) << perBlock << 0.0 << 1.0 << 800 << false;
        QTest::addRow("%d a block, a tenth", perBlock) << perBlock << 0.45 << 0.55 << 800 << false;
        QTest::addRow("%d a block, a few columns", perBlock) << perBlock << 0.3 << 0.31 << 7 << false;
        QTest::addRow("%d a block, a second over 1,500 columns", perBlock) << perBlock << 0.5 << 0.5 + 1.0 / 1000
                                                                          << 1500 << true;
        QTest::addRow("%d a block, past both ends", perBlock) << perBlock << -0.2 << 1.3 << 333 << false;
    }
}

// A column holds every frame that arrived within it, and nothing from further away than the
// column's own width; narrow enough, exactly its own frames.
void TestTraceColumns::holdsEveryFrameOfItsColumn()
{
    QFETCH(int, perBlock);
    QFETCH(double, fromShare);
    QFETCH(double, toShare);
    QFETCH(int, count);
    QFETCH(bool, exact);

    const QString path = dir.filePath(QStringLiteral("%1.tvsession").arg(perBlock));
    const Recorded &recorded = recordings[perBlock];
    TraceColumns trace(recorded.index, path, 1, recorded.origin);
    const qint64 first = trace.firstNs();
    const qint64 last = trace.lastNs();
    QCOMPARE(first, recorded.frames.front().first);
    QCOMPARE(last, recorded.frames.back().first);
    const auto from = qint64(double(first) + fromShare * double(last - first));
    const auto to = qint64(double(first) + toShare * double(last - first));
    const std::vector<TraceColumns::Column> columns = trace.columns(from, to, count);
    QCOMPARE(columns.size(), std::size_t(count));
    const double width = double(to - from) / count;
    for (int c = 0; c < count; ++c) {
        const double start = double(from) + c * width;
        const TraceColumns::Column own = envelope(recorded, start, start + width);
        const TraceColumns::Column got = columns[std::size_t(c)];
        if (exact) {
            QCOMPARE(got.any, own.any);
            if (own.any) {
                QCOMPARE(got.min, own.min);
                QCOMPARE(got.max, own.max);
            }
            continue;
        }
        if (own.any) {
            QVERIFY2(got.any && got.min <= own.min && got.max >= own.max, qPrintable(QStringLiteral("column %1").arg(c)));
        }
        const TraceColumns::Column near = envelope(recorded, start - width, start + 2 * width);
        if (got.any) {
            QVERIFY2(near.any && got.min >= near.min && got.max <= near.max,
                     qPrintable(QStringLiteral("column %1: %2..%3 beyond %4..%5").arg(c).arg(got.min).arg(got.max)
                                    .arg(near.min).arg(near.max)));
        }
    }
}

// A long recording drawn whole, its chunks narrower than a column, reads no block: the index
// says it all.
void TestTraceColumns::wholeRecordingFromTheIndexAlone()
{
    const QString path = dir.filePath(QStringLiteral("2500.tvsession"));
    const Recorded &recorded = recordings[2500];
    TraceColumns trace(recorded.index, path, 1, recorded.origin);
    // 1,000 s over 600 columns of 1.7 s; a chunk is 256 frames 5 ms apart, 1.28 s.
    const std::vector<TraceColumns::Column> columns = trace.columns(trace.firstNs(), trace.lastNs() + 1, 600);
    QCOMPARE(trace.blocksRead(), qint64(0));
    QVERIFY(std::all_of(columns.cbegin(), columns.cend(), [](const TraceColumns::Column &c) { return c.any; }));
    // Close up, only the blocks shown are read, and read once while they are kept.
    const qint64 middle = (trace.firstNs() + trace.lastNs()) / 2;
    trace.columns(middle, middle + 2'000'000'000, 1500);
    const qint64 read = trace.blocksRead();
    QVERIFY(read >= 1 && read <= 2);
    trace.columns(middle, middle + 2'000'000'000, 1500);
    QCOMPARE(trace.blocksRead(), read);
}

QTEST_GUILESS_MAIN(TestTraceColumns)
#include "tst_tracecolumns.moc"
