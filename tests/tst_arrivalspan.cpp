#include "frames/arrivalspan.h"

#include <QTest>

#include <chrono>

class TestArrivalSpan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spread_data();
    void spread();
};

void TestArrivalSpan::spread_data()
{
    QTest::addColumn<QList<int>>("sensorTimes");
    QTest::addColumn<int>("spanMs");
    // How long before the read each frame is placed, in ms.
    QTest::addColumn<QList<int>>("beforeReadMs");

    QTest::newRow("nothing read") << QList<int>{} << 5 << QList<int>{};
    QTest::newRow("one frame") << QList<int>{5000} << 300 << QList<int>{0};
    QTest::newRow("a burst sent within a millisecond")
        << QList<int>{1000, 1000, 1000, 1001, 1001} << 1 << QList<int>{1, 1, 1, 0, 0};
    QTest::newRow("reader held up: frames placed by their sensor times")
        << QList<int>{1000, 1005, 1010, 1300} << 310 << QList<int>{300, 295, 290, 0};
    QTest::newRow("sensor times wider apart than the span")
        << QList<int>{0, 100, 1000} << 400 << QList<int>{400, 400, 0};
    QTest::newRow("sensor clock restarted within the read")
        << QList<int>{5000, 5100, 20} << 300 << QList<int>{0, 0, 0};
    QTest::newRow("sensor times out of order") << QList<int>{100, 50, 150} << 1000
        << QList<int>{100, 100, 0};
    QTest::newRow("time beyond 32 bits read as 0") << QList<int>{0, 2000, 2005} << 50
        << QList<int>{50, 5, 0};
    QTest::newRow("a stamp alone, no span") << QList<int>{0, 100} << 0 << QList<int>{0, 0};
}

// Frames of one read are placed by their sensor times, never outside the read's span and
// never one before the frame ahead of it.
void TestArrivalSpan::spread()
{
    QFETCH(QList<int>, sensorTimes);
    QFETCH(int, spanMs);
    QFETCH(QList<int>, beforeReadMs);

    const ArrivalSpan::Stamp read{std::chrono::hours(2)};
    const ArrivalSpan span{read - std::chrono::milliseconds(spanMs), read};
    QList<FrameParser::Reading> readings;
    for (const int time : sensorTimes)
        readings.append(FrameParser::Reading{500, time});

    QList<int> placed;
    for (const ArrivalSpan::Stamp stamp : span.spread(readings))
        placed << int(std::chrono::duration_cast<std::chrono::milliseconds>(read - stamp).count());
    QCOMPARE(placed, beforeReadMs);
}

QTEST_APPLESS_MAIN(TestArrivalSpan)
#include "tst_arrivalspan.moc"
