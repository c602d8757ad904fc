#include "common/pacedcall.h"

#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

class TestPacedCall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pacing_data();
    void pacing();
    void cancelForgetsTheWaitingRequest();
};

void TestPacedCall::pacing_data()
{
    // Requests, each this many ms after the call's first run.
    QTest::addColumn<QList<int>>("requestsAtMs");
    // Whether each request ran the call at once.
    QTest::addColumn<QList<bool>>("ranAtOnce");
    // How often the call ran once the waiting is over.
    QTest::addColumn<int>("runs");

    QTest::newRow("first request runs at once") << QList<int>{0} << QList<bool>{true} << 1;
    QTest::newRow("requests within the interval wait, and run once")
        << QList<int>{0, 1, 5, 39} << QList<bool>{true, false, false, false} << 2;
    QTest::newRow("a request after a quiet spell runs at once")
        << QList<int>{0, 40, 200} << QList<bool>{true, true, true} << 3;
    QTest::newRow("just before the interval is up") << QList<int>{0, 39, 40}
        << QList<bool>{true, false, false} << 2;
}

// The call runs at once after a quiet spell and at most once per interval after that.
void TestPacedCall::pacing()
{
    QFETCH(QList<int>, requestsAtMs);
    QFETCH(QList<bool>, ranAtOnce);
    QFETCH(int, runs);

    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    const auto start = now;
    int calls = 0;
    PacedCall paced(40ms, [&calls] { ++calls; }, nullptr, [&now] { return now; });
    QCOMPARE(paced.interval(), 40ms);
    for (int i = 0; i < requestsAtMs.size(); ++i) {
        now = start + std::chrono::milliseconds(requestsAtMs.at(i));
        const int before = calls;
        paced.request();
        QCOMPARE(calls > before, ranAtOnce.at(i));
        QCOMPARE(paced.isWaiting(), !ranAtOnce.at(i));
    }
    // The waiting request runs when its timer is up; the clock the call reads has moved on.
    now += 1s;
    QTRY_VERIFY(!paced.isWaiting());
    QCOMPARE(calls, runs);
}

void TestPacedCall::cancelForgetsTheWaitingRequest()
{
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    int calls = 0;
    PacedCall paced(20ms, [&calls] { ++calls; }, nullptr, [&now] { return now; });
    paced.request();
    paced.request();
    QVERIFY(paced.isWaiting());
    paced.cancel();
    QVERIFY(!paced.isWaiting());
    QTest::qWait(60);
    QCOMPARE(calls, 1);
}

QTEST_GUILESS_MAIN(TestPacedCall)
#include "tst_pacedcall.moc"
