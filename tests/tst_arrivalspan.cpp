/*
 * Checks ArrivalSpan::spread, which gives each frame of one read a time stamp between the start
 * and the end of that read. Each row turns raw sensor times into readings, spreads them over a
 * span that ends at a fixed read time, and compares how many milliseconds before the read each
 * stamp lands.
 */
#include "frames/arrivalspan.h"

#include <QTest>

#include <chrono>
#include <limits>

class TestArrivalSpan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spread_data();
    void spread();
};

void TestArrivalSpan::spread_data()
{
    QTest::addColumn<QList<qint64>>("sensorTimes");
    QTest::addColumn<int>("spanMs");
    // How long before the read each frame is placed, in ms.
    QTest::addColumn<QList<int>>("beforeReadMs");

    QTest::newRow("nothing read") << QList<qint64>{} << 5 << QList<int>{};
    QTest::newRow("one frame") << QList<qint64>{5000} << 300 << QList<int>{0};
    QTest::newRow("a burst sent within a millisecond")
        << QList<qint64>{1000, 1000, 1000, 1001, 1001} << 1 << QList<int>{1, 1, 1, 0, 0};
    // The last frame is placed at the read and the others by how far back their sensor times are.
    // For example, 1300 minus 1000 gives 300, which fits inside the span of 310.
    QTest::newRow("reader held up: frames placed by their sensor times")
        << QList<qint64>{1000, 1005, 1010, 1300} << 310 << QList<int>{300, 295, 290, 0};
    // Gaps larger than the span are clamped: 1000 minus 0 would be 1000, so it is cut to the span
    // of 400.
    QTest::newRow("sensor times wider apart than the span")
        << QList<qint64>{0, 100, 1000} << 400 << QList<int>{400, 400, 0};
    QTest::newRow("sensor clock restarted within the read")
        << QList<qint64>{5000, 5100, 20} << 300 << QList<int>{0, 0, 0};
    // The frame with time 50 lands 100 before the read. The frame with time 100 would land 50
    // before, but it is held at 100 so that it never comes after the frame that follows it.
    QTest::newRow("sensor times out of order") << QList<qint64>{100, 50, 150} << 1000
        << QList<int>{100, 100, 0};
    QTest::newRow("times past 2^31 ms, as their digits are")
        << QList<qint64>{3000000000, 3000000045, 3000000050} << 300 << QList<int>{50, 5, 0};
    QTest::newRow("times past 2^32 ms") << QList<qint64>{5000000000, 5000000100} << 300
        << QList<int>{100, 0};
    QTest::newRow("a time beyond 63 bits goes with the frame after it")
        << QList<qint64>{1000, -1, 1010, 1020} << 300 << QList<int>{20, 10, 10, 0};
    QTest::newRow("the last time beyond 63 bits: every frame keeps the stamp")
        << QList<qint64>{1000, 1010, -1} << 300 << QList<int>{0, 0, 0};
    QTest::newRow("a stamp alone, no span") << QList<qint64>{0, 100} << 0 << QList<int>{0, 0};
}

// Frames of one read are placed by their sensor times, never outside the read's span and
// never one before the frame ahead of it.
void TestArrivalSpan::spread()
{
    QFETCH(QList<qint64>, sensorTimes);
    QFETCH(int, spanMs);
    QFETCH(QList<int>, beforeReadMs);

    // A read two hours in keeps the read time minus any span above zero.
    const ArrivalSpan::Stamp read{std::chrono::hours(2)};
    const ArrivalSpan span{read - std::chrono::milliseconds(spanMs), read};
    QList<FrameParser::Reading> readings;
    for (const qint64 time : sensorTimes) {
        FrameParser::Reading reading;
        reading.distanceMm = 500;
        reading.distance = 500;
        // What the time field shows keeps its 32-bit rule; the spread must not use it.
        reading.timeMs = time >= 0 && time <= std::numeric_limits<qint32>::max() ? qint32(time) : 0;
        reading.sensorTimeMs = time;
        readings.append(reading);
    }

    QList<int> placed;
    for (const ArrivalSpan::Stamp stamp : span.spread(readings))
        placed << int(std::chrono::duration_cast<std::chrono::milliseconds>(read - stamp).count());
    QCOMPARE(placed, beforeReadMs);
}

QTEST_APPLESS_MAIN(TestArrivalSpan)
#include "tst_arrivalspan.moc"
