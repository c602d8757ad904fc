/*
 * Tests a stopwatch that reads time through an injected clock function, and the two text
 * formatters for elapsed milliseconds. The scripted test builds each stopwatch on a lambda that
 * reads a local value only the script advances, so every expected result is exact. The
 * monotonic-clock test uses the default clock with real sleeps, so it checks only a lower bound
 * and that a stopped value stays put. The text test pairs each millisecond count with its
 * two-decimal stopwatch text and its three-decimal duration text.
 */
#include "drops/durationformat.h"
#include "drops/stopwatch.h"

#include <QTest>

using std::chrono::milliseconds;

class TestStopwatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void script_data();
    void script();
    void followsTheMonotonicClock();
    void texts_data();
    void texts();
};

// A script of operations on a stopwatch whose clock only the script moves:
// "start", "stop", "reset", or "+<ms>" to let time pass.
void TestStopwatch::script_data()
{
    QTest::addColumn<QString>("operations");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("running");

    QTest::newRow("never started") << QStringLiteral("+100") << qint64(0) << false;
    // Time that passes before the start is not counted: 7 ms, then start, then 1000 ms gives 1000.
    QTest::newRow("running") << QStringLiteral("+7 start +1000") << qint64(1000) << true;
    QTest::newRow("stop freezes") << QStringLiteral("start +100 stop +500") << qint64(100) << false;
    // 100 ms before the stop plus 30 ms after the restart gives 130; the 500 ms while stopped are
    // not counted.
    QTest::newRow("restart goes on from the stop")
        << QStringLiteral("start +100 stop +500 start +30") << qint64(130) << true;
    QTest::newRow("second start changes nothing")
        << QStringLiteral("start +100 start +50") << qint64(150) << true;
    QTest::newRow("second stop changes nothing")
        << QStringLiteral("start +100 stop stop +10") << qint64(100) << false;
    QTest::newRow("reset while running counts from zero")
        << QStringLiteral("start +100 reset +40") << qint64(40) << true;
    QTest::newRow("reset while stopped stays at zero")
        << QStringLiteral("start +100 stop reset +40") << qint64(0) << false;
    // 3,000,000,000 is above 2^31 - 1, so the elapsed count must be held in 64 bits.
    QTest::newRow("beyond 32-bit milliseconds")
        << QStringLiteral("start +3000000000") << qint64(3000000000) << true;
}

void TestStopwatch::script()
{
    QFETCH(QString, operations);
    QFETCH(qint64, elapsed);
    QFETCH(bool, running);

    // A nonzero starting time, so the expected values match only if elapsed is a difference of
    // clock readings.
    milliseconds now{123456};
    // The lambda captures now by reference, so each "+<ms>" step in the loop moves the time the
    // stopwatch reads.
    Stopwatch stopwatch([&now] { return now; });
    const QStringList steps = operations.split(QLatin1Char(' '));
    for (const QString &step : steps) {
        if (step == QLatin1String("start"))
            stopwatch.start();
        else if (step == QLatin1String("stop"))
            stopwatch.stop();
        else if (step == QLatin1String("reset"))
            stopwatch.reset();
        else if (step.startsWith(QLatin1Char('+')))
            now += milliseconds(step.mid(1).toLongLong());
        else
            QFAIL(qPrintable(QStringLiteral("bad step ") + step));
    }
    QCOMPARE(stopwatch.elapsed().count(), elapsed);
    QCOMPARE(stopwatch.isRunning(), running);
}

void TestStopwatch::followsTheMonotonicClock()
{
    Stopwatch stopwatch;
    stopwatch.start();
    // qSleep waits at least the given time, so only a lower bound is checked; the message shows
    // the measured value.
    QTest::qSleep(120);
    QVERIFY2(stopwatch.elapsed() >= milliseconds(120),
             qPrintable(QString::number(stopwatch.elapsed().count())));
    stopwatch.stop();
    // After stop, elapsed must not change across a further 30 ms sleep.
    const milliseconds frozen = stopwatch.elapsed();
    QTest::qSleep(30);
    QCOMPARE(stopwatch.elapsed(), frozen);
}

void TestStopwatch::texts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("stopwatch");
    QTest::addColumn<QString>("duration");

    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00.00") << QStringLiteral("00:00:00.000");
    // 5 ms is below one hundredth of a second, so the stopwatch text shows .00 while the duration
    // text shows .005.
    QTest::newRow("5 ms") << qint64(5) << QStringLiteral("00:00:00.00") << QStringLiteral("00:00:00.005");
    QTest::newRow("100 ticks") << qint64(1000) << QStringLiteral("00:00:01.00") << QStringLiteral("00:00:01.000");
    // Hundredths are truncated, not rounded: 59999 ms shows as 59.99, not 01:00.00.
    QTest::newRow("59999 ms") << qint64(59999) << QStringLiteral("00:00:59.99") << QStringLiteral("00:00:59.999");
    QTest::newRow("312340 ms") << qint64(312340) << QStringLiteral("00:05:12.34") << QStringLiteral("00:05:12.340");
    QTest::newRow("492340 ms") << qint64(492340) << QStringLiteral("00:08:12.34") << QStringLiteral("00:08:12.340");
    QTest::newRow("one hour") << qint64(3600000) << QStringLiteral("01:00:00.00") << QStringLiteral("01:00:00.000");
    // Hours neither wrap nor stop at two digits: 360000000 ms is 100 hours.
    QTest::newRow("100 hours") << qint64(360000000) << QStringLiteral("100:00:00.00") << QStringLiteral("100:00:00.000");
    // 3000000123 ms is 833 h (2998800000 ms) plus 20 min (1200000 ms) plus 123 ms; the stopwatch
    // text drops the last digit.
    QTest::newRow("beyond 32 bits") << qint64(3000000123) << QStringLiteral("833:20:00.12")
                                    << QStringLiteral("833:20:00.123");
}

void TestStopwatch::texts()
{
    QFETCH(qint64, ms);
    QFETCH(QString, stopwatch);
    QFETCH(QString, duration);
    QCOMPARE(formatStopwatch(ms), stopwatch);
    QCOMPARE(formatDuration(ms), duration);
}

QTEST_GUILESS_MAIN(TestStopwatch)
#include "tst_stopwatch.moc"
