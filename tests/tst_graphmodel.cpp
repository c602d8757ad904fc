/*
 * Exercises GraphModel, which turns each GraphInput tick into points on a raw curve for sensor 1
 * and, in dual mode, one for sensor 2. It can also keep moving-average curves, and it returns a
 * GraphChange naming the series that changed and the axis ranges to apply. In relative mode the
 * first sample's time becomes timeOffset and X is time minus that offset; in absolute mode X is
 * the sensor time itself. The tests set public fields such as pointsLimit, autoScroll, smoothing
 * and fixedYRange between update() calls, and the next tick acts on them. clear() and
 * rebuildSmoothed() are the other entry points checked.
 */
#include "curves/graphmodel.h"
#include "curves/movingaverage.h"
#include "curves/testsignalclock.h"

#include <QTest>

using Points = QList<QPointF>;
// Lets AxisRange serve as a data-table column and a QFETCH type.
Q_DECLARE_METATYPE(AxisRange)

char *toString(const AxisRange &range)
{
    // QCOMPARE finds this overload to print both ranges when a comparison fails; QTest::toString
    // returns a heap copy that the test framework frees.
    return QTest::toString(QStringLiteral("%1 to %2").arg(range.min).arg(range.max));
}

namespace {

// Builds a tick taken while reading; distance2 and dual matter only to the dual-port tests.
GraphInput reading(qint32 time1, qint32 distance1, qint32 distance2 = 0, bool dual = false)
{
    GraphInput input;
    input.isReading = true;
    input.time1 = time1;
    input.distance1 = distance1;
    input.distance2 = distance2;
    input.dualMode = dual;
    return input;
}

// Pulls out the X values so tests can compare times without the distances.
QList<double> xs(const Points &points)
{
    QList<double> result;
    for (const QPointF &p : points)
        result.append(p.x());
    return result;
}

} // namespace

class TestGraphModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void testSignalClockStartsAtZero();
    void relativeTime_data();
    void relativeTime();
    void absoluteTime();
    void pointLimit_data();
    void pointLimit();
    void loweringTheLimitTrimsAtOnce();
    void autoScrollOffKeepsEverything();
    void yRange_data();
    void yRange();
    void fixedYRangeLeavesYAlone();
    void xRangeNeverEmpty_data();
    void xRangeNeverEmpty();
    void notReadingChangesNothing();
    void switchingToDualMode();
    void smoothingFromOnePoint();
    void smoothedCurveFollowsRaw();
    void smoothingOffLeavesSmoothedCurves();
    void clear_data();
    void clear();
};

void TestGraphModel::testSignalClockStartsAtZero()
{
    // Declared first: nothing else in this process has touched the clock yet.
    QCOMPARE(TestSignalClock::current(), 0);
    // Each advance() moves the clock on by 10 and returns the new value.
    QCOMPARE(TestSignalClock::advance(), 10);
    QCOMPARE(TestSignalClock::advance(), 20);
    QCOMPARE(TestSignalClock::current(), 20);
}

void TestGraphModel::relativeTime_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<double>>("expectedX");
    QTest::addColumn<qint64>("offset");

    // The first time, 61005, becomes the offset, so 61105 plots at 100 and 61230 at 225.
    QTest::newRow("starts at 0") << QList<int>{61005, 61105, 61230}
                                 << QList<double>{0, 100, 225} << qint64(61005);
    // Time may go backwards and the point is kept at a negative X; the X range still runs from the
    // first point to the last (0 to 500), not from the minimum of -1000.
    QTest::newRow("sensor clock steps back") << QList<int>{5000, 4000, 5500}
                                             << QList<double>{0, -1000, 500} << qint64(5000);
    // The difference does not fit 32 bits.
    QTest::newRow("full int32 span") << QList<int>{-2000000000, 2000000000}
                                     << QList<double>{0, 4000000000.0} << qint64(-2000000000);
}

void TestGraphModel::relativeTime()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<double>, expectedX);
    QFETCH(qint64, offset);

    GraphModel model;
    model.timeOffset = 123; // whatever an earlier run left
    GraphChange last;
    for (int t : times)
        last = model.update(reading(t, 400));
    QCOMPARE(xs(model.raw1()), expectedX);
    // The preset 123 is replaced by the first sample's time.
    QCOMPARE(model.timeOffset, offset);
    QVERIFY(last.xRange.has_value());
    // The X range spans the first stored point to the newest one.
    QCOMPARE(*last.xRange, (AxisRange{expectedX.first(), expectedX.last()}));
}

void TestGraphModel::absoluteTime()
{
    GraphModel model;
    model.useAbsoluteTime = true;
    // In absolute mode the offset is neither used nor reset, so 777 survives.
    model.timeOffset = 777;
    model.update(reading(61005, 400));
    model.update(reading(61105, 410));
    QCOMPARE(xs(model.raw1()), (QList<double>{61005, 61105}));
    QCOMPARE(model.timeOffset, qint64(777));
}

void TestGraphModel::pointLimit_data()
{
    QTest::addColumn<bool>("dual");
    QTest::newRow("single port") << false;
    QTest::newRow("dual port") << true;
}

void TestGraphModel::pointLimit()
{
    QFETCH(bool, dual);
    GraphModel model;
    model.pointsLimit = 100;
    GraphChange last;
    for (int i = 1; i <= 150; ++i)
        last = model.update(reading(1000 + 10 * i, i, 1000 + i, dual));

    // Only the newest 100 of 150 samples remain: the 51st, at time 1510, sits at X 500, and the
    // 150th sits at 1490.
    QCOMPARE(model.raw1().size(), 100);
    QCOMPARE(model.raw1().first(), QPointF(500, 51)); // the 51st sample
    QCOMPARE(model.raw1().last(), QPointF(1490, 150));
    // Sensor 2 stays empty in single-port mode and is trimmed in step with sensor 1 in dual mode.
    QCOMPARE(model.raw2().size(), dual ? 100 : 0);
    if (dual) {
        QCOMPARE(model.raw2().first(), QPointF(500, 1051));
        QCOMPARE(xs(model.raw2()), xs(model.raw1()));
    }
    QCOMPARE(*last.xRange, (AxisRange{500, 1490}));
}

void TestGraphModel::loweringTheLimitTrimsAtOnce()
{
    GraphModel model;
    model.pointsLimit = 10000;
    for (int i = 0; i < 10000; ++i)
        model.update(reading(i, i % 700, 0, true));
    QCOMPARE(model.raw1().size(), 10000);
    model.pointsLimit = 10;
    // One tick after the limit drops from 10000 to 10, both curves are cut straight to the newest
    // 10 (X 9991 to 10000), not by one point per tick.
    const GraphChange change = model.update(reading(10000, 5, 0, true));
    QCOMPARE(model.raw1().size(), 10);
    QCOMPARE(model.raw2().size(), 10);
    QCOMPARE(model.raw1().first().x(), 9991.0);
    QCOMPARE(*change.xRange, (AxisRange{9991, 10000}));
}

void TestGraphModel::autoScrollOffKeepsEverything()
{
    GraphModel model;
    // With autoScroll off, pointsLimit is ignored: all 50 points stay, and the X range covers 0 to
    // 980 (times 200 to 1180).
    model.autoScroll = false;
    model.pointsLimit = 10;
    GraphChange last;
    for (int i = 0; i < 50; ++i)
        last = model.update(reading(200 + 20 * i, 300));
    QCOMPARE(model.raw1().size(), 50);
    QCOMPARE(*last.xRange, (AxisRange{0, 980}));
    // Switching it back on trims at the next tick.
    model.autoScroll = true;
    // The next tick cuts the curve straight down to pointsLimit.
    model.update(reading(1200, 300));
    QCOMPARE(model.raw1().size(), 10);
}

void TestGraphModel::yRange_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<QList<int>>("distances1");
    QTest::addColumn<QList<int>>("distances2");
    QTest::addColumn<AxisRange>("expected");

    // The Y range runs from 500 below the lowest distance, floored at 0, to 500 above the highest:
    // 300 - 500 gives 0 and 800 + 500 gives 1300.
    QTest::newRow("300 to 800") << false << QList<int>{300, 800, 550} << QList<int>{}
                                << AxisRange{0, 1300};
    QTest::newRow("1000 to 1200") << false << QList<int>{1000, 1200, 1100} << QList<int>{}
                                  << AxisRange{500, 1700};
    QTest::newRow("exactly 500 above zero") << false << QList<int>{500, 600} << QList<int>{}
                                            << AxisRange{0, 1100};
    // 501 - 500 = 1, so the floor at 0 applies only below 500.
    QTest::newRow("501 keeps 1") << false << QList<int>{501, 600} << QList<int>{}
                                 << AxisRange{1, 1100};
    // Sensor 2 widens the range, visible or not.
    QTest::newRow("dual, sensor 2 higher") << true << QList<int>{1000, 1100} << QList<int>{2000, 1900}
                                           << AxisRange{500, 2500};
    // The lowest value is sensor 2's 1500 and the highest is sensor 1's 3100, giving 1000 to 3600.
    QTest::newRow("dual, sensor 2 lower") << true << QList<int>{3000, 3100} << QList<int>{1500, 1600}
                                          << AxisRange{1000, 3600};
    // If sensor 2 counted, 5000 would push the top to 5500; in single mode sensor 1 alone gives
    // 500 to 1600.
    QTest::newRow("single mode ignores sensor 2") << false << QList<int>{1000, 1100}
                                                  << QList<int>{5000, 5000} << AxisRange{500, 1600};
}

void TestGraphModel::yRange()
{
    QFETCH(bool, dual);
    QFETCH(QList<int>, distances1);
    QFETCH(QList<int>, distances2);
    QFETCH(AxisRange, expected);

    GraphModel model;
    GraphChange last;
    for (int i = 0; i < distances1.size(); ++i)
        last = model.update(reading(100 * i, distances1[i], distances2.value(i), dual));
    QVERIFY(last.yRange.has_value());
    QCOMPARE(*last.yRange, expected);
}

void TestGraphModel::fixedYRangeLeavesYAlone()
{
    GraphModel model;
    // With fixedYRange the model stops suggesting Y ranges but still moves X.
    model.fixedYRange = true;
    model.update(reading(10, 400));
    const GraphChange change = model.update(reading(20, 400));
    QVERIFY(change.xRange.has_value());
    QVERIFY(!change.yRange.has_value());
}

void TestGraphModel::xRangeNeverEmpty_data()
{
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<AxisRange>("last");

    // A lone sample at X 0 gets a range of 0 to 1000 instead of 0 to 0.
    QTest::newRow("one sample") << false << QList<int>{1000} << AxisRange{0, 1000};
    QTest::newRow("no frame since the first, relative")
        << false << QList<int>{1000, 1000, 1000} << AxisRange{0, 1000};
    // In absolute mode the same width of 1000 is added to the sensor time, giving 1000 to 2000.
    QTest::newRow("no frame since the first, absolute")
        << true << QList<int>{1000, 1000, 1000} << AxisRange{1000, 2000};
    // As soon as two times differ, the range shrinks to the real span, 0 to 50.
    QTest::newRow("frames again") << false << QList<int>{1000, 1000, 1050} << AxisRange{0, 50};
    QTest::newRow("no new frame after some") << false << QList<int>{1000, 1100, 1100}
                                             << AxisRange{0, 100};
}

// A chart cannot lay out an empty X range: while every sample has one time, the range is as
// wide as the axis starts out.
void TestGraphModel::xRangeNeverEmpty()
{
    QFETCH(bool, absolute);
    QFETCH(QList<int>, times);
    QFETCH(AxisRange, last);

    GraphModel model;
    model.useAbsoluteTime = absolute;
    GraphChange change;
    for (int t : times) {
        change = model.update(reading(t, 400));
        // Every tick while reading reports raw1 changed, even when its time repeats.
        QVERIFY(change.raw1);
        QVERIFY(change.xRange.has_value());
        QVERIFY(change.xRange->min < change.xRange->max);
    }
    QCOMPARE(*change.xRange, last);
}

void TestGraphModel::notReadingChangesNothing()
{
    GraphModel model;
    model.update(reading(10, 400));
    GraphInput stopped = reading(20, 500);
    // Same values as a live tick; only isReading differs.
    stopped.isReading = false;
    const GraphChange change = model.update(stopped);
    // A stopped tick adds no point and reports neither series nor ranges.
    QVERIFY(!change.anySeries());
    QVERIFY(!change.xRange && !change.yRange);
    QCOMPARE(model.raw1().size(), 1);

    // Reading again: the same curve carries on from the old time base.
    model.update(reading(60, 500));
    // The offset of 10 from the first sample still holds, so time 60 plots at 50.
    QCOMPARE(xs(model.raw1()), (QList<double>{0, 50}));
}

void TestGraphModel::switchingToDualMode()
{
    GraphModel model;
    model.update(reading(100, 400, 900, false));
    model.update(reading(200, 410, 910, false));
    QVERIFY(model.raw2().isEmpty());
    // Sensor 2 starts with this tick only; the single-mode distances 900 and 910 are not
    // back-filled. Its X is 300 - 100 = 200.
    const GraphChange change = model.update(reading(300, 420, 920, true));
    QVERIFY(change.raw2);
    QCOMPARE(model.raw2(), (Points{{200, 920}}));
    QCOMPARE(model.raw1().last().x(), 200.0);
}

void TestGraphModel::smoothingFromOnePoint()
{
    GraphModel model;
    model.smoothingEnabled = true;
    const GraphChange first = model.update(reading(100, 400, 600, true));
    QVERIFY(model.smooth1().isEmpty());
    QVERIFY(model.smooth2().isEmpty());
    // With smoothing on, one raw point gives no smoothed point and no range is suggested yet.
    QVERIFY(!first.xRange && !first.yRange);

    const GraphChange second = model.update(reading(200, 500, 700, true));
    QCOMPARE(model.smooth1().size(), 2);
    QCOMPARE(model.smooth2().size(), 2);
    // (50, 450) is the mean of (0, 400) and (100, 500).
    QCOMPARE(model.smooth1().first(), QPointF(50, 450));
    // The X axis starts at the first smoothed point and ends at the newest sample.
    QCOMPARE(*second.xRange, (AxisRange{50, 100}));
    // Sensor 2's 700 sets the top at 700 + 500 = 1200, and 400 - 500 is floored at 0.
    QCOMPARE(*second.yRange, (AxisRange{0, 1200}));
}

void TestGraphModel::smoothedCurveFollowsRaw()
{
    GraphModel model;
    model.smoothingEnabled = true;
    model.smoothing = 5;
    model.pointsLimit = 40;
    for (int i = 0; i < 60; ++i)
        model.update(reading(1000 + 100 * i, (i * 37) % 500 + 200));
    QCOMPARE(model.smooth1().size(), 40);
    // The smoothed curve equals a fresh MovingAverage::smooth over the trimmed raw curve, called
    // with 6 for smoothing 5 (and with 13 for smoothing 10 below), and it keeps the same 40-point
    // length.
    QCOMPARE(model.smooth1(), MovingAverage::smooth(model.raw1(), 6));

    model.smoothing = 10;
    // rebuildSmoothed() recomputes from the current raw points with the new setting and reports
    // smooth1 changed.
    QVERIFY(model.rebuildSmoothed().smooth1);
    QCOMPARE(model.smooth1(), MovingAverage::smooth(model.raw1(), 13));
}

void TestGraphModel::smoothingOffLeavesSmoothedCurves()
{
    GraphModel model;
    model.smoothingEnabled = true;
    model.update(reading(0, 100));
    model.update(reading(100, 300));
    const Points before = model.smooth1();
    // Turning smoothing off freezes the smoothed curves rather than clearing them.
    model.smoothingEnabled = false;
    const GraphChange change = model.update(reading(200, 500));
    QVERIFY(!change.smooth1);
    QCOMPARE(model.smooth1(), before);
    // With smoothing off, a rebuild reports no series changed.
    QVERIFY(!model.rebuildSmoothed().anySeries());
    // The displayed pair is the raw one now.
    QCOMPARE(model.displayed1(), model.raw1());
}

void TestGraphModel::clear_data()
{
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("isReading");
    QTest::addColumn<qint64>("offsetAfterClear");
    QTest::addColumn<double>("nextX");

    // The next tick (time 9000) starts the curve again.
    QTest::newRow("relative, reading") << false << true << qint64(8000) << 0.0;
    QTest::newRow("relative, stopped") << false << false << qint64(1000) << 0.0;
    QTest::newRow("absolute") << true << true << qint64(1000) << 9000.0;
}

void TestGraphModel::clear()
{
    QFETCH(bool, absolute);
    QFETCH(bool, isReading);
    QFETCH(qint64, offsetAfterClear);
    QFETCH(double, nextX);

    GraphModel model;
    model.useAbsoluteTime = absolute;
    model.smoothingEnabled = true;
    model.timeOffset = 1000;
    model.update(reading(1000, 10, 20, true));
    model.update(reading(2000, 30, 40, true));
    // Pins the offset to 1000 so each row's offsetAfterClear is measured from a known value.
    model.timeOffset = 1000;

    // Every series is reported changed, the smoothed ones included.
    const GraphChange change = model.clear(isReading, 8000);
    QVERIFY(change.raw1 && change.raw2 && change.smooth1 && change.smooth2);
    QVERIFY(model.raw1().isEmpty() && model.raw2().isEmpty());
    QVERIFY(model.smooth1().isEmpty() && model.smooth2().isEmpty());
    QCOMPARE(model.timeOffset, offsetAfterClear);

    model.update(reading(9000, 50));
    // In relative mode the first sample after clear becomes the new offset, 9000, so it plots at X
    // 0 whatever clear set; in absolute mode it plots at its own time, 9000.
    QCOMPARE(model.raw1(), (Points{{nextX, 50}}));
    if (!absolute)
        QCOMPARE(model.timeOffset, qint64(9000));
}

// Generates main() that runs these slots without creating an application object.
QTEST_APPLESS_MAIN(TestGraphModel)
#include "tst_graphmodel.moc"
