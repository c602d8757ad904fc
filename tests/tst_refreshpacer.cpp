/*
 * Runs RefreshPacer through tables of tick times and frame periods. Each row moves an injected
 * clock to its millisecond offsets, asks due at each, and compares the resulting string of 1s and
 * 0s with the expected one.
 */
#include "common/refreshpacer.h"

#include <QStringList>
#include <QTest>

using namespace std::chrono;

class TestRefreshPacer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticks_data();
    void ticks();
};

// Ticks at the given milliseconds, each asking whether its refresh would show; "1" where it
// is allowed, "0" where the screen would not have shown it.
void TestRefreshPacer::ticks_data()
{
    QTest::addColumn<qint64>("framePeriodUs");
    QTest::addColumn<QString>("tickMs");
    QTest::addColumn<QString>("allowed");

    // At 16.667 ms a frame, a tick 10 ms after an allowed one is refused, so the result
    // alternates.
    QTest::newRow("60 Hz, every 10 ms") << qint64(16667) << "0 10 20 30 40 50 60" << "1 0 1 0 1 0 1";
    QTest::newRow("50 Hz, every 10 ms") << qint64(20000) << "0 10 20 30 40" << "1 0 1 0 1";
    QTest::newRow("120 Hz shows every tick") << qint64(8333) << "0 10 20 30" << "1 1 1 1";
    // A period of 0 lets every tick through, however close together.
    QTest::newRow("rate unknown") << qint64(0) << "0 1 2 3" << "1 1 1 1";
    QTest::newRow("a tick a little early") << qint64(16667) << "0 10 19 29 38" << "1 0 1 0 1";
    QTest::newRow("a late tick, then on time") << qint64(16667) << "0 15 20 30" << "1 1 0 1";
    QTest::newRow("far too early") << qint64(16667) << "0 14 16" << "1 0 1";
    QTest::newRow("after a pause") << qint64(16667) << "0 500 505 520" << "1 1 0 1";
}

void TestRefreshPacer::ticks()
{
    QFETCH(qint64, framePeriodUs);
    QFETCH(QString, tickMs);
    QFETCH(QString, allowed);

    const RefreshPacer::TimePoint start{hours(5)};
    RefreshPacer::TimePoint now = start;
    // The lambda captures now by reference, so each assignment in the loop moves the pacer's
    // clock.
    RefreshPacer pacer([&now] { return now; });
    QStringList got;
    const QStringList ticks = tickMs.split(QLatin1Char(' '));
    for (const QString &tick : ticks) {
        now = start + milliseconds(tick.toLongLong());
        // int() turns due's bool into the 1 or 0 the expected string uses.
        got << QString::number(int(pacer.due(microseconds(framePeriodUs))));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), allowed);
}

QTEST_GUILESS_MAIN(TestRefreshPacer)
#include "tst_refreshpacer.moc"
