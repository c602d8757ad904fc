#include "drops/dropdetector.h"
#include "testclock.h"

#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <utility>

// One reading, `afterMs` after the previous one; before it the wall clock is moved by
// `wallShiftMs` (set back when negative) while monotonic time goes on.
struct Reading
{
    qint64 afterMs = 0;
    qint32 distance = 0;
    qint64 wallShiftMs = 0;
};
Q_DECLARE_METATYPE(QList<Reading>)

namespace {

constexpr int notCounted = -1;
constexpr int countedWithoutInterval = 0;

// What one reading did: notCounted, countedWithoutInterval or the interval in ms.
int outcomeCode(const DropDetector::Outcome &outcome)
{
    if (!outcome.counted)
        return notCounted;
    return outcome.intervalMs ? static_cast<int>(*outcome.intervalMs) : countedWithoutInterval;
}

QList<Reading> steps(std::initializer_list<Reading> list)
{
    return QList<Reading>(list);
}

} // namespace

class TestDropDetector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_data();
    void readings();
    void stampedReadings_data();
    void stampedReadings();
    void sensorTimedReadings_data();
    void sensorTimedReadings();
    void intervalLogLine_data();
    void intervalLogLine();
    void historyAndDiagnostics();
    void disabledSensorKeepsLastDistance();
    void resetReturnsToFirstDrop();
    void resetSensorKeepsHistory();
    void sensitivityChangeKeepsCounts();
    void measurementStartsAfresh_data();
    void measurementStartsAfresh();
    void sensorNumberOutOfRange_data();
    void sensorNumberOutOfRange();
};

void TestDropDetector::readings_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<QList<Reading>>("steps");
    QTest::addColumn<QList<int>>("outcomes");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("previous");

    const int no = notCounted;
    const int first = countedWithoutInterval;

    QTest::newRow("difference equal to sensitivity") << 50 << steps({{0, 500}, {0, 450}})
        << QList<int>{no, first} << 1 << 450;
    QTest::newRow("one short of sensitivity") << 50 << steps({{0, 500}, {0, 451}})
        << QList<int>{no, no} << 0 << 451;
    QTest::newRow("first reading is compared with 0") << 1 << steps({{0, 0}, {0, 812}})
        << QList<int>{no, no} << 0 << 812;
    QTest::newRow("150 ms apart counts once") << 50 << steps({{0, 500}, {0, 400}, {150, 300}})
        << QList<int>{no, first, no} << 1 << 300;
    QTest::newRow("199 ms apart counts once") << 50 << steps({{0, 500}, {0, 400}, {199, 300}})
        << QList<int>{no, first, no} << 1 << 300;
    QTest::newRow("200 ms apart counts twice") << 50 << steps({{0, 500}, {0, 400}, {200, 300}})
        << QList<int>{no, first, 200} << 2 << 300;
    QTest::newRow("held-off reading becomes the previous distance")
        << 50 << steps({{0, 500}, {0, 400}, {150, 300}, {150, 260}, {100, 210}})
        << QList<int>{no, first, no, no, 400} << 2 << 210;
    QTest::newRow("falls in steps below sensitivity")
        << 50 << steps({{0, 600}, {300, 570}, {300, 540}, {300, 510}})
        << QList<int>{no, no, no, no} << 0 << 510;
    QTest::newRow("increase only moves the previous distance")
        << 50 << steps({{0, 500}, {300, 700}, {300, 640}})
        << QList<int>{no, no, first} << 1 << 640;
    QTest::newRow("next reading is compared with the dropped distance")
        << 50 << steps({{0, 812}, {0, 640}, {300, 590}})
        << QList<int>{no, first, 300} << 2 << 590;
    QTest::newRow("sensitivity 1") << 1 << steps({{0, 500}, {0, 499}})
        << QList<int>{no, first} << 1 << 499;
    QTest::newRow("sensitivity 100") << 100 << steps({{0, 500}, {0, 401}, {300, 301}})
        << QList<int>{no, no, first} << 1 << 301;
    QTest::newRow("interval log values")
        << 50 << steps({{0, 1000}, {0, 900}, {1523, 800}, {12005, 700}, {1050, 600}})
        << QList<int>{no, first, 1523, 12005, 1050} << 4 << 600;
    // Intervals are monotonic time: setting the wall clock back or forward changes none.
    QTest::newRow("wall clock set back")
        << 50 << steps({{0, 500}, {0, 400}, {300, 300, -1000}, {150, 200, -5000}, {100, 100}})
        << QList<int>{no, first, 300, no, 250} << 3 << 100;
    QTest::newRow("wall clock set forward")
        << 50 << steps({{0, 500}, {0, 400}, {100, 300, 3600000}, {150, 200}})
        << QList<int>{no, first, no, 250} << 2 << 200;
}

void TestDropDetector::readings()
{
    QFETCH(int, sensitivity);
    QFETCH(QList<Reading>, steps);
    QFETCH(QList<int>, outcomes);
    QFETCH(int, count);
    QFETCH(int, previous);

    // Both sensors follow the same rules, each on its own state.
    for (const int sensor : {1, 2}) {
        const int other = 3 - sensor;
        TestClock clock;
        DropDetector detector(clock.function());
        detector.setSensitivity(sensitivity);
        QList<int> seen;
        for (const Reading &step : steps) {
            clock.shiftWall(step.wallShiftMs);
            clock.advance(step.afterMs);
            seen << outcomeCode(detector.check(sensor, step.distance));
        }
        QCOMPARE(seen, outcomes);
        QCOMPARE(detector.dropCount(sensor), count);
        QCOMPARE(detector.previousDistance(sensor), previous);
        QCOMPARE(detector.dropEvents().size(), count);
        QCOMPARE(detector.lastDropTime(sensor).isValid(), count > 0);
        QCOMPARE(detector.dropCount(other), 0);
        QCOMPARE(detector.previousDistance(other), 0);
        QVERIFY(!detector.lastDropTime(other).isValid());
    }
}

void TestDropDetector::stampedReadings_data()
{
    QTest::addColumn<QList<qint64>>("checkedAtMs");

    // Readings arrive at 0, 100, 600 and 1100 ms; only when they are checked differs.
    QTest::newRow("checked as they arrive") << QList<qint64>{0, 100, 600, 1100};
    QTest::newRow("checked together, late") << QList<qint64>{1400, 1400, 1400, 1400};
    QTest::newRow("checked late by different amounts") << QList<qint64>{250, 400, 650, 1400};
    // 100 ms apart by the time of the check, inside the hold-off; 500 ms by arrival.
    QTest::newRow("late drop checked just before the next") << QList<qint64>{0, 550, 650, 1100};
}

// A reading is timed by its arrival stamp, however late it is checked: intervals, hold-off,
// the history's times and the last drop time all follow the stamps.
void TestDropDetector::stampedReadings()
{
    QFETCH(QList<qint64>, checkedAtMs);
    const QList<qint64> arrivalMs{0, 100, 600, 1100};
    const QList<qint32> distances{500, 400, 300, 200};

    TestClock clock;
    const QDateTime wallStart = clock.now;
    const DropDetector::Stamp steadyStart = clock.steady;
    DropDetector detector(clock.function());
    QList<int> seen;
    for (int i = 0; i < arrivalMs.size(); ++i) {
        clock.advance(checkedAtMs.at(i) - (clock.steady - steadyStart) / std::chrono::milliseconds(1));
        const DropDetector::Stamp arrival = steadyStart + std::chrono::milliseconds(arrivalMs.at(i));
        seen << outcomeCode(detector.check(1, distances.at(i), arrival));
    }
    QCOMPARE(seen, (QList<int>{notCounted, countedWithoutInterval, 500, 500}));
    const QList<DropEvent> expected{
        {wallStart.addMSecs(100), 500, 400, 100, 1},
        {wallStart.addMSecs(600), 400, 300, 100, 1},
        {wallStart.addMSecs(1100), 300, 200, 100, 1},
    };
    QCOMPARE(detector.dropEvents(), expected);
    QCOMPARE(detector.lastDropTime(1), wallStart.addMSecs(1100));

    // A reading without a stamp is timed when it is checked.
    clock.advance(400);
    QCOMPARE(outcomeCode(detector.check(1, 100)), int(checkedAtMs.last() + 400 - 1100));
    QCOMPARE(detector.dropEvents().last().time, clock.now);
}

void TestDropDetector::sensorTimedReadings_data()
{
    // How late each frame arrives, in ms, cycling: a steady link, and one whose frames come
    // up to 45 ms late (never overtaking one another).
    QTest::addColumn<QList<int>>("lateMs");
    QTest::addColumn<bool>("disabledWhileSettling");

    QTest::newRow("steady link") << QList<int>{1} << false;
    const QList<int> jittery{5, 14, 23, 31, 40, 45, 36, 27, 18, 9, 1};
    QTest::newRow("jittery link") << jittery << false;
    QTest::newRow("sensor disabled while its clock settles") << jittery << true;
}

// Readings that carry the sensor's time are placed by it once the sensor's clock holds:
// intervals, the hold-off and the history follow the sensor, not the link. The mapping
// learns also while the sensor is disabled.
void TestDropDetector::sensorTimedReadings()
{
    QFETCH(QList<int>, lateMs);
    QFETCH(bool, disabledWhileSettling);

    TestClock clock;
    const QDateTime wallStart = clock.now;
    const DropDetector::Stamp steadyStart = clock.steady;
    DropDetector detector(clock.function());
    detector.setEnabled(2, !disabledWhileSettling);
    const qint64 firstTimeMs = 400000;
    // Frames every 10 ms of the sensor's time; each is checked as it arrives.
    QList<int> seen;
    qint64 latest = 0;
    const auto frame = [&](qint64 sentMs, qint32 distance) {
        const qint64 arrivesMs = std::max(latest, sentMs + lateMs.at(int(sentMs / 10) % lateMs.size()));
        latest = arrivesMs;
        clock.advance(arrivesMs - (clock.steady - steadyStart) / std::chrono::milliseconds(1));
        return outcomeCode(detector.check(2, distance, firstTimeMs + sentMs,
                                          steadyStart + std::chrono::milliseconds(arrivesMs)));
    };
    for (qint64 sentMs = 0; sentMs < 4490; sentMs += 10)
        QCOMPARE(frame(sentMs, 1000), notCounted);
    QVERIFY(detector.onSensorClock(2));
    QVERIFY(!detector.onSensorClock(1));
    // Enabled again, it compares with the last distance it saw before.
    detector.setEnabled(2, true);
    QCOMPARE(frame(4490, 1000), notCounted);
    // Dips made 500, 150 (held off) and 250 ms apart by the sensor's clock.
    for (const auto &[sentMs, distance] : {std::pair<qint64, qint32>{4500, 900}, {4510, 1000}, {5000, 900},
                                           {5010, 1000}, {5150, 900}, {5160, 1000}, {5400, 900}})
        seen << frame(sentMs, distance);
    QCOMPARE(seen, (QList<int>{countedWithoutInterval, notCounted, 500, notCounted, notCounted,
                               notCounted, 400}));
    // The history's times are where the sensor made the dips, plus the link's least delay.
    const int leastLate = *std::min_element(lateMs.cbegin(), lateMs.cend());
    QCOMPARE(detector.dropEvents().size(), 3);
    QCOMPARE(detector.dropEvents().at(0).time, wallStart.addMSecs(4500 + leastLate));
    QCOMPARE(detector.dropEvents().at(2).time, wallStart.addMSecs(5400 + leastLate));
}

void TestDropDetector::intervalLogLine_data()
{
    QTest::addColumn<qint64>("intervalMs");
    QTest::addColumn<QString>("line");

    QTest::newRow("1523 ms") << qint64(1523) << QStringLiteral("Drop interval: 1.523s\n");
    QTest::newRow("12005 ms") << qint64(12005) << QStringLiteral("Drop interval: 12.005s\n");
    QTest::newRow("1050 ms") << qint64(1050) << QStringLiteral("Drop interval: 1.050s\n");
    QTest::newRow("hold-off") << qint64(200) << QStringLiteral("Drop interval: 0.200s\n");
    QTest::newRow("beyond 32 bits") << qint64(5000000000) << QStringLiteral("Drop interval: 5000000.000s\n");
}

void TestDropDetector::intervalLogLine()
{
    QFETCH(qint64, intervalMs);
    QFETCH(QString, line);
    QCOMPARE(DropDetector::intervalLogLine(intervalMs), line);
}

void TestDropDetector::historyAndDiagnostics()
{
    TestClock clock;
    DropDetector detector(clock.function());
    const QDateTime start = clock.now;

    QTest::ignoreMessage(QtDebugMsg, "Drop detected on sensor 1 - Previous: 812 Current: 640 Difference: 172");
    QTest::ignoreMessage(QtDebugMsg, "Drop detected on sensor 2 - Previous: 300 Current: 100 Difference: 200");
    QTest::ignoreMessage(QtDebugMsg, "Drop detected on sensor 1 - Previous: 640 Current: 500 Difference: 140");
    detector.check(1, 812);
    detector.check(2, 300);
    detector.check(1, 640);
    clock.advance(50);
    detector.check(2, 100);
    clock.advance(250);
    detector.check(1, 500);

    const QList<DropEvent> expected{
        {start, 812, 640, 172, 1},
        {start.addMSecs(50), 300, 100, 200, 2},
        {start.addMSecs(300), 640, 500, 140, 1},
    };
    QCOMPARE(detector.dropEvents(), expected);
    QCOMPARE(detector.lastDropTime(1), start.addMSecs(300));
    QCOMPARE(detector.lastDropTime(2), start.addMSecs(50));
}

void TestDropDetector::disabledSensorKeepsLastDistance()
{
    TestClock clock;
    DropDetector detector(clock.function());
    detector.check(1, 500);
    detector.setEnabled(1, false);
    QVERIFY(!detector.isEnabled(1));
    QVERIFY(detector.isEnabled(2));
    QCOMPARE(outcomeCode(detector.check(1, 300)), notCounted);
    QCOMPARE(outcomeCode(detector.check(1, 100)), notCounted);
    QCOMPARE(detector.previousDistance(1), 500);
    QCOMPARE(detector.dropCount(1), 0);
    QVERIFY(detector.dropEvents().isEmpty());
    // The other sensor is not affected.
    detector.check(2, 500);
    QCOMPARE(outcomeCode(detector.check(2, 400)), countedWithoutInterval);

    detector.setEnabled(1, true);
    // Compared with the last reading seen before disabling, not with the ignored ones.
    QCOMPARE(outcomeCode(detector.check(1, 450)), countedWithoutInterval);
    QCOMPARE(detector.dropEvents().last().previousDistance, 500);
}

void TestDropDetector::resetReturnsToFirstDrop()
{
    TestClock clock;
    DropDetector detector(clock.function());
    detector.setSensitivity(30);
    detector.setEnabled(2, false);
    detector.check(1, 500);
    detector.check(1, 400);
    clock.advance(300);
    detector.check(1, 300);
    QCOMPARE(detector.dropCount(1), 2);

    detector.reset();
    QCOMPARE(detector.dropCount(1), 0);
    QCOMPARE(detector.dropCount(2), 0);
    QVERIFY(detector.dropEvents().isEmpty());
    QCOMPARE(detector.previousDistance(1), 0);
    QVERIFY(!detector.lastDropTime(1).isValid());
    QCOMPARE(detector.sensitivity(), 30);
    QVERIFY(!detector.isEnabled(2));

    // The next drop is the first again: counted at once, without an interval.
    detector.check(1, 250);
    QCOMPARE(outcomeCode(detector.check(1, 200)), countedWithoutInterval);
}

void TestDropDetector::resetSensorKeepsHistory()
{
    TestClock clock;
    DropDetector detector(clock.function());
    for (const int sensor : {1, 2}) {
        detector.check(sensor, 500);
        detector.check(sensor, 400);
    }
    detector.resetSensor(2);
    QCOMPARE(detector.dropCount(2), 0);
    QCOMPARE(detector.previousDistance(2), 0);
    QVERIFY(!detector.lastDropTime(2).isValid());
    QCOMPARE(detector.dropEvents().size(), 2);
    QCOMPARE(detector.dropEvents().last().sensor, 2);
    QCOMPARE(detector.dropCount(1), 1);
    QCOMPARE(detector.previousDistance(1), 400);

    // No hold-off is left over either.
    detector.check(2, 300);
    QCOMPARE(outcomeCode(detector.check(2, 200)), countedWithoutInterval);
}

void TestDropDetector::sensitivityChangeKeepsCounts()
{
    TestClock clock;
    DropDetector detector(clock.function());
    detector.check(1, 500);
    detector.check(1, 400);
    detector.setSensitivity(100);
    QCOMPARE(detector.dropCount(1), 1);
    QCOMPARE(detector.dropEvents().size(), 1);
    clock.advance(300);
    QCOMPARE(outcomeCode(detector.check(1, 320)), notCounted);
    QCOMPARE(outcomeCode(detector.check(1, 220)), 300);
}

void TestDropDetector::measurementStartsAfresh_data()
{
    // Sensor 1's last measurement: its distance, for how long (10 ms a frame by the sensor's
    // clock, each up to 45 ms late), whether it ends in a dip; then the pause before the next.
    QTest::addColumn<qint32>("distanceBefore");
    QTest::addColumn<qint64>("lastedMs");
    QTest::addColumn<bool>("dipAtTheEnd");
    QTest::addColumn<qint64>("pauseMs");

    // Its first dip would be held off as one seen twice, or logged with the pause in its interval.
    QTest::newRow("drop just before the stop") << 1000 << qint64(500) << true << qint64(100);
    QTest::newRow("drop a while before the stop") << 1000 << qint64(500) << true << qint64(900);
    // The first reading would be a drop from the last measurement's distance.
    QTest::newRow("higher distance at the stop") << 2000 << qint64(500) << false << qint64(300);
    // The dips of the first second would be placed by a mapping learnt before the pause.
    QTest::newRow("sensor clock holding at the stop") << 1000 << qint64(5000) << true << qint64(700);
}

// A measurement's start takes each sensor up as a fresh detector does: the same readings give
// the same outcomes, intervals, history times and clock mapping. What was counted stays.
void TestDropDetector::measurementStartsAfresh()
{
    QFETCH(qint32, distanceBefore);
    QFETCH(qint64, lastedMs);
    QFETCH(bool, dipAtTheEnd);
    QFETCH(qint64, pauseMs);

    TestClock clock;
    const DropDetector::Stamp steadyStart = clock.steady;
    DropDetector live(clock.function());
    live.setSensitivity(60);
    live.setEnabled(2, false);
    const QList<int> lateMs{5, 14, 23, 31, 40, 45, 36, 27, 18, 9, 1};
    qint64 latest = 0;
    // Sensor 1's frame made at `sentMs` (the sensor's clock started with ours, at 400 s),
    // checked by each detector as it arrives.
    const auto frame = [&](qint64 sentMs, qint32 distance, std::initializer_list<DropDetector *> detectors) {
        const qint64 arrivesMs = std::max(latest, sentMs + lateMs.at(int(sentMs / 10) % lateMs.size()));
        latest = arrivesMs;
        clock.advance(arrivesMs - (clock.steady - steadyStart) / std::chrono::milliseconds(1));
        QList<int> seen;
        for (DropDetector *detector : detectors) {
            seen << outcomeCode(detector->check(1, distance, 400000 + sentMs,
                                                steadyStart + std::chrono::milliseconds(arrivesMs)));
        }
        return seen;
    };

    qint64 sentMs = 0;
    for (; sentMs < lastedMs; sentMs += 10)
        frame(sentMs, distanceBefore, {&live});
    if (dipAtTheEnd) {
        frame(sentMs, distanceBefore - 100, {&live});
        sentMs += 10;
    }
    QCOMPARE(live.onSensorClock(1), lastedMs >= 5000);
    const qint32 countBefore = live.dropCount(1);
    const QList<DropEvent> historyBefore = live.dropEvents();

    live.startMeasurement();
    QCOMPARE(live.previousDistance(1), 0);
    QVERIFY(!live.lastDropTime(1).isValid());
    QVERIFY(!live.onSensorClock(1));
    QCOMPARE(live.dropCount(1), countBefore);
    QCOMPARE(live.dropEvents(), historyBefore);
    QCOMPARE(live.sensitivity(), 60);
    QVERIFY(!live.isEnabled(2));

    DropDetector fresh(clock.function());
    fresh.setSensitivity(60);
    fresh.setEnabled(2, false);
    // 4.5 s at 1000 mm with a dip every 500 ms, the first 50 ms into the measurement.
    const qint64 startMs = sentMs + pauseMs;
    QList<int> outcomes;
    for (qint64 at = 0; at < 4500; at += 10) {
        const QList<int> seen = frame(startMs + at, at % 500 == 50 ? 900 : 1000, {&live, &fresh});
        QCOMPARE(seen.at(0), seen.at(1));
        outcomes << seen.at(0);
    }
    QCOMPARE(std::count(outcomes.cbegin(), outcomes.cend(), countedWithoutInterval), 1);
    QCOMPARE(std::count_if(outcomes.cbegin(), outcomes.cend(), [](int code) { return code > 0; }), 8);
    QCOMPARE(live.dropCount(1), countBefore + fresh.dropCount(1));
    QCOMPARE(live.dropEvents().mid(historyBefore.size()), fresh.dropEvents());
    QCOMPARE(live.onSensorClock(1), fresh.onSensorClock(1));
    QVERIFY(live.onSensorClock(1));
    QCOMPARE(live.lastDropTime(1), fresh.lastDropTime(1));
}

void TestDropDetector::sensorNumberOutOfRange_data()
{
    QTest::addColumn<int>("sensor");
    QTest::newRow("0") << 0;
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
}

void TestDropDetector::sensorNumberOutOfRange()
{
    QFETCH(int, sensor);
    DropDetector detector;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, detector.check(sensor, 1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, detector.setEnabled(sensor, false));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, detector.resetSensor(sensor));
}

QTEST_GUILESS_MAIN(TestDropDetector)
#include "tst_dropdetector.moc"
