/*
 * Checks MovingAverage's smoothing-factor table, and checks smooth() against a reference that
 * recomputes every window mean from scratch. windowTable pins the width and half-width for factors
 * 1 to 10. matchesDirectMean compares smooth() with directSmooth on generated curves, including
 * times far from zero. centredWindowAtFactorFive uses power-of-two values, so each mean shows
 * exactly which points were in its window. shortInputs covers empty and tiny curves with exact
 * expected points. Every window is centred on its point and clipped at the curve's ends, so
 * windows at the edges hold fewer points.
 */
#include "curves/movingaverage.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using Points = QList<QPointF>;
// Registers the point list as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Points)

namespace {

// Mean of points lo..hi, summed afresh.
QPointF directMean(const Points &points, qsizetype lo, qsizetype hi)
{
    double x = 0.0;
    double y = 0.0;
    for (qsizetype i = lo; i <= hi; ++i) {
        x += points[i].x();
        y += points[i].y();
    }
    const auto count = static_cast<double>(hi - lo + 1);
    return {x / count, y / count};
}

// Point j averages indexes j-half..j+half, clipped to 0..n-1, so edge windows shrink instead of
// padding: with n=20 and half=6, point 0 averages 0..6 and point 19 averages 13..19. An empty
// input gives an empty result.
Points directSmooth(const Points &points, int half)
{
    Points result;
    const qsizetype n = points.size();
    for (qsizetype j = 0; j < n; ++j)
        result.append(directMean(points, std::max<qsizetype>(0, j - half), std::min(j + half, n - 1)));
    return result;
}

// Sensor-like samples: irregular times starting at `startMs`, distances jumping about.
Points samples(int count, qint64 startMs)
{
    Points points;
    qint64 t = startMs;
    for (int i = 0; i < count; ++i) {
        // Each step adds 90 to 112 ms, so times rise strictly and the first point lies at
        // startMs+90, not at startMs; y runs from -300 to 1300.
        t += 90 + (i * 37) % 23;
        points.append(QPointF(static_cast<double>(t), static_cast<double>((i * 7919) % 1601 - 300)));
    }
    return points;
}

} // namespace

class TestMovingAverage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowTable_data();
    void windowTable();
    void matchesDirectMean_data();
    void matchesDirectMean();
    void centredWindowAtFactorFive();
    void shortInputs_data();
    void shortInputs();
};

void TestMovingAverage::windowTable_data()
{
    QTest::addColumn<int>("smoothing");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("half");

    const int widths[] = {3, 7, 9, 11, 13, 17, 19, 21, 23, 27};
    // Each half-width is (width-1)/2, e.g. width 27 gives 13, so a window is its own point plus
    // half points on each side.
    const int halves[] = {1, 3, 4, 5, 6, 8, 9, 10, 11, 13};
    for (int s = 1; s <= 10; ++s)
        QTest::addRow("s=%d", s) << s << widths[s - 1] << halves[s - 1];
}

void TestMovingAverage::windowTable()
{
    QFETCH(int, smoothing);
    QFETCH(int, width);
    QFETCH(int, half);
    QCOMPARE(MovingAverage::windowWidth(smoothing), width);
    QCOMPARE(MovingAverage::halfWidth(smoothing), half);
}

void TestMovingAverage::matchesDirectMean_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("half");

    QTest::newRow("relative times, s=1") << samples(200, 0) << 1;
    // The half-widths 1, 6 and 13 are the table's values for factors 1, 5 and 10.
    QTest::newRow("relative times, s=5") << samples(200, 0) << 6;
    QTest::newRow("relative times, s=10") << samples(500, 0) << 13;
    // Times near the top of the sensor clock: a running sum that drifted or a prefix sum over
    // the whole curve would miss here by far more than the tolerance.
    QTest::newRow("absolute times near 2^31") << samples(10000, 2147483647LL - 1200000) << 13;
    QTest::newRow("negative relative times") << samples(300, -4000000000LL) << 11;
    // Nine points with half 13 clip every window at both ends, so each output is the mean of all
    // nine points.
    QTest::newRow("window wider than the curve") << samples(9, 0) << 13;
    QTest::newRow("two points") << samples(2, 100) << 6;
}

void TestMovingAverage::matchesDirectMean()
{
    QFETCH(Points, points);
    QFETCH(int, half);

    const Points smoothed = MovingAverage::smooth(points, half);
    const Points expected = directSmooth(points, half);
    // Sizes are compared first, so the loop can index smoothed by the positions of expected.
    QCOMPARE(smoothed.size(), points.size());
    for (qsizetype j = 0; j < expected.size(); ++j) {
        if (std::abs(smoothed[j].x() - expected[j].x()) > 1e-9
            || std::abs(smoothed[j].y() - expected[j].y()) > 1e-9)
            QFAIL(qPrintable(QStringLiteral("point %1: (%2, %3) instead of (%4, %5)")
                                 .arg(j)
                                 .arg(smoothed[j].x(), 0, 'f', 9)
                                 .arg(smoothed[j].y(), 0, 'f', 9)
                                 .arg(expected[j].x(), 0, 'f', 9)
                                 .arg(expected[j].y(), 0, 'f', 9)));
    }
}

void TestMovingAverage::centredWindowAtFactorFive()
{
    // Distinct powers-of-two weights: every mean names exactly which points went into it.
    Points raw;
    for (int i = 0; i < 20; ++i)
        raw.append(QPointF(100.0 * i, std::ldexp(1.0, i)));
    // halfWidth(5) is 6, so a full window holds 13 points.
    const Points smoothed = MovingAverage::smooth(raw, MovingAverage::halfWidth(5));

    const auto weightSum = [](int lo, int hi) {
        double sum = 0;
        for (int i = lo; i <= hi; ++i)
            sum += std::ldexp(1.0, i);
        return sum;
    };
    // Point 0's window is 0..6, which is seven points, so the x mean is (0+100+...+600)/7 = 300.
    QCOMPARE(smoothed[0].y(), weightSum(0, 6) / 7);
    QCOMPARE(smoothed[0].x(), 300.0);
    // Point 10 gets the full window 4..16, so its x stays at 1000.
    QCOMPARE(smoothed[10].y(), weightSum(4, 16) / 13);
    QCOMPARE(smoothed[10].x(), 1000.0);
    // The last point's window shrinks to 13..19, pulling it inwards in time.
    QCOMPARE(smoothed[19].y(), weightSum(13, 19) / 7);
    QCOMPARE(smoothed[19].x(), 1600.0);
}

void TestMovingAverage::shortInputs_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Points>("expected");

    QTest::newRow("empty") << Points() << Points();
    QTest::newRow("one point") << Points{{5, 7}} << Points{{5, 7}};
    // With half 1 both windows cover both points, so each output is ((0+10)/2, (10+30)/2) = (5,
    // 20).
    QTest::newRow("two points") << Points{{0, 10}, {10, 30}} << Points{{5, 20}, {5, 20}};
    // The end points average two points each, e.g. ((0+10)/2, (0+30)/2) = (5, 15); the middle
    // point averages all three and gives (10, 30).
    QTest::newRow("three points") << Points{{0, 0}, {10, 30}, {20, 60}}
                                  << Points{{5, 15}, {10, 30}, {15, 45}};
}

void TestMovingAverage::shortInputs()
{
    QFETCH(Points, points);
    QFETCH(Points, expected);
    QCOMPARE(MovingAverage::smooth(points, 1), expected);
}

// No QApplication is created; only list arithmetic is tested.
QTEST_APPLESS_MAIN(TestMovingAverage)
#include "tst_movingaverage.moc"
