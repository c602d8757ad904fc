#include "review/intervalhistogram.h"
#include "review/intervalstats.h"

#include <QTest>

#include <numeric>

class TestIntervalStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stats_data();
    void stats();
    void longRecordingKeepsItsPrecision();
    void histogram_data();
    void histogram();
};

void TestIntervalStats::stats_data()
{
    QTest::addColumn<QList<qint64>>("intervals");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");

    QTest::newRow("none") << QList<qint64>{} << qsizetype(0) << 0.0 << 0.0 << 0.0 << qint64(0) << qint64(0);
    QTest::newRow("one") << QList<qint64>{523} << qsizetype(1) << 523.0 << 523.0 << 0.0 << qint64(523) << qint64(523);
    // Sample deviation: sqrt(((523-511.5)^2 + (500-511.5)^2) / 1).
    QTest::newRow("two, even count takes the middle two")
        << QList<qint64>{523, 500} << qsizetype(2) << 511.5 << 511.5 << 16.263455967290593 << qint64(500)
        << qint64(523);
    // Unsorted, with an outlier that moves the mean but not the median.
    QTest::newRow("odd count, outlier")
        << QList<qint64>{500, 2000, 498, 502, 500} << qsizetype(5) << 800.0 << 500.0 << 670.8218839602656 << qint64(498)
        << qint64(2000);
    // A clock set back between drops gives a negative interval; it counts like any other.
    QTest::newRow("negative interval") << QList<qint64>{-20, 40} << qsizetype(2) << 10.0 << 10.0
                                       << 42.42640687119285 << qint64(-20) << qint64(40);
}

void TestIntervalStats::stats()
{
    QFETCH(QList<qint64>, intervals);
    const IntervalStats stats = IntervalStats::of(intervals);
    QTEST(stats.count, "count");
    QTEST(stats.mean, "mean");
    QTEST(stats.median, "median");
    QFETCH(double, deviation);
    QVERIFY2(qAbs(stats.standardDeviation - deviation) < 1e-6, qPrintable(QString::number(stats.standardDeviation, 'g', 17)));
    QTEST(stats.minimum, "minimum");
    QTEST(stats.maximum, "maximum");
}

// Intervals of about a day with a spread of 1 ms: a one-pass sum of squares (1e16 against a
// spread of 1) would lose the spread against the large mean.
void TestIntervalStats::longRecordingKeepsItsPrecision()
{
    QList<qint64> intervals;
    for (int i = 0; i < 172'800; ++i)
        intervals << 100'000'000 + (i % 2 == 0 ? 1 : -1);
    const IntervalStats stats = IntervalStats::of(intervals);
    QCOMPARE(stats.mean, 100'000'000.0);
    QVERIFY2(qAbs(stats.standardDeviation - 1.0) < 1e-3, qPrintable(QString::number(stats.standardDeviation)));
}

void TestIntervalStats::histogram_data()
{
    QTest::addColumn<QList<qint64>>("intervals");
    QTest::addColumn<int>("maxBins");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<QList<qsizetype>>("counts");

    QTest::newRow("none") << QList<qint64>{} << 40 << qint64(0) << qint64(1) << QList<qsizetype>{};
    QTest::newRow("all alike: one bin of 1 ms") << QList<qint64>{500, 500, 500} << 40 << qint64(500) << qint64(1)
                                                << QList<qsizetype>{3};
    // Nine intervals: three bins over 100..129 (30 ms), 10 ms each; the greatest in the last.
    QTest::newRow("square root of the count")
        << QList<qint64>{100, 101, 109, 110, 115, 119, 120, 125, 129} << 40 << qint64(100) << qint64(10)
        << QList<qsizetype>{3, 3, 3};
    // 100 intervals would want 10 bins; at most 4 are allowed: 25 ms each over 0..99.
    QTest::newRow("capped") << [] {
        QList<qint64> list;
        for (qint64 i = 0; i < 100; ++i)
            list << i;
        return list;
    }() << 4 << qint64(0) << qint64(25) << QList<qsizetype>{25, 25, 25, 25};
    // Narrower than 1 ms is never made: two intervals 1 ms apart give two bins of 1 ms.
    QTest::newRow("whole milliseconds") << QList<qint64>{7, 8} << 40 << qint64(7) << qint64(1)
                                        << QList<qsizetype>{1, 1};
}

void TestIntervalStats::histogram()
{
    QFETCH(QList<qint64>, intervals);
    QFETCH(int, maxBins);
    QFETCH(QList<qsizetype>, counts);
    const IntervalHistogram histogram = IntervalHistogram::of(intervals, maxBins);
    QTEST(histogram.from, "from");
    QTEST(histogram.width, "width");
    QCOMPARE(QList<qsizetype>(histogram.counts.cbegin(), histogram.counts.cend()), counts);
    QVERIFY(qsizetype(histogram.counts.size()) <= std::max(1, maxBins));
    QCOMPARE(std::accumulate(histogram.counts.cbegin(), histogram.counts.cend(), qsizetype(0)), intervals.size());
}

QTEST_GUILESS_MAIN(TestIntervalStats)
#include "tst_intervalstats.moc"
