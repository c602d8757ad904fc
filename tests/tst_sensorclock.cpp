#include "drops/sensorclock.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

using Stamp = SensorClock::Stamp;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// How a link hands frames over: each is delayed by `baseMs` and up to `jitterMs` more; with
// `burstMs` set, the link gathers the frames of each such span and hands them over together
// once the last has come. Frames never overtake one another.
struct Link
{
    int burstMs = 0;
    double baseMs = 1;
    double jitterMs = 0;
};

// What the sensor's time does.
enum class Story {
    // Counts true time, with its oscillator's drift.
    Clock,
    // Starts again from 0 at the event, as after a power cycle.
    RestartAtEvent,
    // Goes back 1 s at the event.
    BackAtEvent,
    // Jumps 5 s ahead at the event.
    AheadAtEvent,
    // Stands still from the event on.
    StopsAtEvent,
    // Nothing is sent for 10 s from the event on; then the clock goes on.
    SilentAtEvent,
    // Is 0 in every frame.
    ZeroForever,
    // Runs at half our pace.
    HalfPace,
    // An unsigned 32-bit counter: wraps to 0.
    Wraps32,
};

} // namespace

Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(Story)

class TestSensorClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streams_data();
    void streams();
    void sensorsAreIndependent();
    void resetForgets();
    void unreadableTimeLetsGo();
};

void TestSensorClock::streams_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("framePeriodUs");
    QTest::addColumn<Story>("story");
    QTest::addColumn<double>("driftPpm");
    QTest::addColumn<qint64>("firstTimeMs");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("eventAtMs");
    // Whether the mapping holds at the end, and whether it let go at the event.
    QTest::addColumn<bool>("holdsAtEnd");
    QTest::addColumn<bool>("letsGoAtEvent");

    const Link direct{0, 1, 0};
    // An adapter's latency timer holds bytes up to 16 ms, then hands them over together.
    const Link usb{16, 1, 2};
    const Link jittery{0, 1, 16};
    const Link bluetooth{20, 2, 50};
    const qint64 int32Max = std::numeric_limits<qint32>::max();
    const qint64 uint32Max = std::numeric_limits<quint32>::max();

    QTest::newRow("steady link") << direct << 5000 << Story::Clock << 0.0 << qint64(61000) << 30
                                 << 0 << true << false;
    QTest::newRow("USB adapter holding bytes up to 16 ms")
        << usb << 5000 << Story::Clock << 0.0 << qint64(0) << 30 << 0 << true << false;
    QTest::newRow("each frame 0-16 ms late") << jittery << 5000 << Story::Clock << 0.0 << qint64(0)
                                             << 30 << 0 << true << false;
    QTest::newRow("bursty link: 20 ms bursts, 0-50 ms late")
        << bluetooth << 5000 << Story::Clock << 0.0 << qint64(0) << 60 << 0 << true << false;
    QTest::newRow("crystal 200 ppm fast for an hour")
        << bluetooth << 10000 << Story::Clock << 200.0 << qint64(0) << 3600 << 0 << true << false;
    QTest::newRow("crystal 200 ppm slow for an hour")
        << bluetooth << 10000 << Story::Clock << -200.0 << qint64(0) << 3600 << 0 << true << false;
    // Ceramic resonators are good to ±0.5 %, trimmed RC oscillators to ±1-2 %.
    for (const double ppm : {1000.0, 3000.0, 5000.0, 20000.0}) {
        for (const double sign : {1.0, -1.0}) {
            QTest::addRow("oscillator %+.0f ppm for an hour", sign * ppm)
                << bluetooth << 10000 << Story::Clock << sign * ppm << qint64(0) << 3600 << 0 << true
                << false;
        }
    }
    // Faster than any oscillator in range: not followed; frames keep their arrival.
    QTest::newRow("sensor time 4 % fast") << bluetooth << 5000 << Story::Clock << 40000.0 << qint64(0)
                                          << 120 << 0 << false << false;
    QTest::newRow("sensor time 4 % slow") << bluetooth << 5000 << Story::Clock << -40000.0 << qint64(0)
                                          << 120 << 0 << false << false;
    QTest::newRow("sensor time 3 % slow on a steady link")
        << direct << 5000 << Story::Clock << -30000.0 << qint64(0) << 60 << 0 << false << false;
    QTest::newRow("restart at 0 mid-run")
        << bluetooth << 5000 << Story::RestartAtEvent << 0.0 << qint64(90000) << 30 << 12000 << true
        << true;
    QTest::newRow("time goes back") << usb << 5000 << Story::BackAtEvent << 0.0 << qint64(5000) << 20
                                    << 8000 << true << true;
    QTest::newRow("time jumps ahead") << usb << 5000 << Story::AheadAtEvent << 0.0 << qint64(5000)
                                      << 20 << 8000 << true << true;
    QTest::newRow("time stops") << direct << 5000 << Story::StopsAtEvent << 0.0 << qint64(5000) << 20
                                << 8000 << false << true;
    QTest::newRow("link silent for 10 s") << bluetooth << 5000 << Story::SilentAtEvent << 0.0
                                          << qint64(0) << 30 << 8000 << true << true;
    // Five frames a millisecond: every time comes five times.
    QTest::newRow("duplicate times") << usb << 200 << Story::Clock << 0.0 << qint64(0) << 10 << 0
                                     << true << false;
    QTest::newRow("time 0 forever") << usb << 5000 << Story::ZeroForever << 0.0 << qint64(0) << 20
                                    << 0 << false << false;
    QTest::newRow("time at half pace") << direct << 5000 << Story::HalfPace << 0.0 << qint64(0) << 20
                                       << 0 << false << false;
    QTest::newRow("time across the signed 32-bit limit")
        << usb << 5000 << Story::Clock << 0.0 << int32Max - 5000 << 20 << 0 << true << false;
    QTest::newRow("time across the signed 32-bit limit, bursty link, 2 % slow")
        << bluetooth << 5000 << Story::Clock << -20000.0 << int32Max - 8000 << 40 << 0 << true << false;
    QTest::newRow("unsigned 32-bit time wraps to 0")
        << usb << 5000 << Story::Wraps32 << 0.0 << uint32Max - 14000 << 30 << 14000 << true << false;
    QTest::newRow("unsigned 32-bit time wraps to 0, bursty link, 2 % fast")
        << bluetooth << 5000 << Story::Wraps32 << 20000.0 << uint32Max - 20000 << 40 << 19600 << true
        << false;
}

// A sensor streams through a link into the mapping. While the mapping holds, every frame is
// placed within 5 ms of where it was made (plus the link's least delay, which no receiver can
// tell from the clocks' offset), and once the drift is known, frames made 500 ms apart by our
// clock are placed 500 ms apart, whatever the sensor's oscillator counted between them; while
// it does not hold, a frame is placed at its arrival. Placed times never decrease and never
// pass the arrival.
void TestSensorClock::streams()
{
    QFETCH(Link, link);
    QFETCH(int, framePeriodUs);
    QFETCH(Story, story);
    QFETCH(double, driftPpm);
    QFETCH(qint64, firstTimeMs);
    QFETCH(int, seconds);
    QFETCH(int, eventAtMs);
    QFETCH(bool, holdsAtEnd);
    QFETCH(bool, letsGoAtEvent);

    QRandomGenerator random(20261217);
    SensorClock clock;
    const Stamp origin{std::chrono::hours(3)};
    const double totalUs = double(seconds) * 1e6;
    const double eventUs = double(eventAtMs) * 1000;
    const int framesPerBurst = link.burstMs > 0 ? link.burstMs * 1000 / framePeriodUs : 1;
    const int sampleEveryFrames = 500000 / framePeriodUs;
    // Once the mapping has held this long, the drift is known well.
    const double driftKnownUs = 7e6;
    // A crystal off by `driftPpm` makes its frames by its own time, which runs that much fast.
    const double realUsPerFrame = framePeriodUs / (1.0 + driftPpm * 1e-6);

    Stamp lastDelivery = origin;
    Stamp previous = origin;
    bool heldBeforeEvent = false;
    bool letGo = false;
    // When the mapping last came to hold: until a link's delay has passed, frames are held at
    // the last arrival, so that no time goes back.
    double heldSinceUs = 0;
    double worstMs = 0;
    QString worstAt;
    double worstIntervalMs = 0;
    QString worstIntervalAt;
    // The last frame placed while the mapping held, sampled every 500 ms of the sensor's time:
    // when it was made and where it was placed.
    std::optional<std::pair<double, Stamp>> sample;
    // A wrap of the counter goes on as a clock does; the other events mislead.
    const bool misleads = story != Story::Clock && story != Story::Wraps32;
    double burstDelayMs = 0;

    for (qint64 frame = 0;; ++frame) {
        const double sentUs = double(frame) * realUsPerFrame;
        if (sentUs >= totalUs)
            break;
        const bool afterEvent = eventAtMs > 0 && sentUs >= eventUs;
        if (story == Story::SilentAtEvent && afterEvent && sentUs < eventUs + 10e6)
            continue;
        const qint64 ownUs = frame * framePeriodUs;
        qint64 sensorMs = firstTimeMs + ownUs / 1000;
        switch (story) {
        case Story::Clock:
        case Story::SilentAtEvent:
            break;
        case Story::RestartAtEvent:
            if (afterEvent)
                sensorMs = qint64(sentUs - eventUs) / 1000;
            break;
        case Story::BackAtEvent:
            sensorMs -= afterEvent ? 1000 : 0;
            break;
        case Story::AheadAtEvent:
            sensorMs += afterEvent ? 5000 : 0;
            break;
        case Story::StopsAtEvent:
            sensorMs = afterEvent ? firstTimeMs + eventAtMs : sensorMs;
            break;
        case Story::ZeroForever:
            sensorMs = 0;
            break;
        case Story::HalfPace:
            sensorMs = firstTimeMs + ownUs / 2000;
            break;
        case Story::Wraps32:
            sensorMs = qint64(quint32(sensorMs));
            break;
        }

        // A burst leaves with its last frame; all of it is late by the same draw.
        if (frame % framesPerBurst == 0)
            burstDelayMs = link.baseMs + (link.jitterMs > 0 ? random.bounded(link.jitterMs) : 0.0);
        const double lastOfBurstUs = double((frame / framesPerBurst + 1) * framesPerBurst - 1) * realUsPerFrame;
        const Stamp delivered = std::max(
            lastDelivery, origin + microseconds(qint64(lastOfBurstUs + burstDelayMs * 1000)));
        lastDelivery = delivered;

        const bool held = clock.holds();
        const Stamp placed = clock.place(sensorMs, delivered);
        QVERIFY2(placed >= previous, qPrintable(QStringLiteral("frame %1 placed earlier than the one before").arg(frame)));
        QVERIFY2(placed <= delivered, qPrintable(QStringLiteral("frame %1 placed after its arrival").arg(frame)));
        previous = placed;

        if (!afterEvent && clock.holds())
            heldBeforeEvent = true;
        if (afterEvent && !clock.holds() && sentUs < eventUs + 12e6)
            letGo = true;
        if (!clock.holds()) {
            QCOMPARE(placed, delivered);
            sample.reset();
            heldSinceUs = 0;
            continue;
        }
        if (!held)
            heldSinceUs = sentUs;
        // Until the mapping has noticed, a sensor time that misleads places its frames wrong;
        // and just after it came to hold, frames wait for the last arrival.
        const double settlingUs = 1000 * (link.burstMs + link.baseMs + link.jitterMs) + 1000;
        if ((misleads && afterEvent && sentUs < eventUs + 2.5e6) || sentUs < heldSinceUs + settlingUs) {
            sample.reset();
            continue;
        }
        // Where the frame was made, as the receiver can know it: plus the link's least delay.
        const Stamp made = origin + microseconds(qint64(sentUs + link.baseMs * 1000));
        const double errorMs = std::chrono::duration<double, std::milli>(placed - made).count();
        if (std::abs(errorMs) > std::abs(worstMs)) {
            worstMs = errorMs;
            worstAt = QStringLiteral("frame %1 (%2 ms)").arg(frame).arg(sentUs / 1000);
        }
        if (frame % sampleEveryFrames == 0) {
            if (sample) {
                // Against our time between the two frames, not the sensor's.
                const double realMs = (sentUs - sample->first) / 1000;
                const double placedMs = std::chrono::duration<double, std::milli>(placed - sample->second).count();
                const double off = std::abs(placedMs - realMs);
                if (sample->first >= heldSinceUs + driftKnownUs && off > worstIntervalMs) {
                    worstIntervalMs = off;
                    worstIntervalAt = QStringLiteral("%1 ms").arg(sentUs / 1000);
                }
            }
            sample = std::make_pair(sentUs, placed);
        }
    }

    QCOMPARE(clock.holds(), holdsAtEnd);
    if (eventAtMs > 0) {
        QVERIFY(heldBeforeEvent);
        QCOMPARE(letGo, letsGoAtEvent);
    }
    QVERIFY2(worstIntervalMs <= 1.0,
             qPrintable(QStringLiteral("the 500 ms of sensor time ending at %1 placed %2 ms off our time between them")
                            .arg(worstIntervalAt).arg(worstIntervalMs)));
    QVERIFY2(std::abs(worstMs) <= 5.0,
             qPrintable(QStringLiteral("%1 placed %2 ms from where it was made").arg(worstAt).arg(worstMs)));
}

// Two sensors with unrelated clocks: each mapping keeps its own offset.
void TestSensorClock::sensorsAreIndependent()
{
    SensorClock first(1);
    SensorClock second(2);
    const Stamp origin{std::chrono::hours(5)};
    Stamp placed1;
    Stamp placed2;
    for (qint64 ms = 0; ms <= 4500; ms += 5) {
        const Stamp arrival = origin + milliseconds(ms + 2);
        placed1 = first.place(1000 + ms, arrival);
        placed2 = second.place(7000000 + ms, arrival);
    }
    QVERIFY(first.holds());
    QVERIFY(second.holds());
    QCOMPARE(placed1, origin + milliseconds(4502));
    QCOMPARE(placed2, origin + milliseconds(4502));
}

void TestSensorClock::resetForgets()
{
    SensorClock clock;
    const Stamp origin{std::chrono::hours(1)};
    for (qint64 ms = 0; ms <= 4000; ms += 10)
        clock.place(ms, origin + milliseconds(ms));
    QVERIFY(clock.holds());
    clock.reset();
    QVERIFY(!clock.holds());
    // Times from before the reset no longer hold anything back.
    const Stamp earlier = origin + milliseconds(5);
    QCOMPARE(clock.place(40, earlier), earlier);
    QVERIFY(!clock.holds());
}

// A frame whose time digits run beyond 63 bits comes with -1: it has no time to place it by,
// so it keeps its arrival and the mapping starts again from the next frame.
void TestSensorClock::unreadableTimeLetsGo()
{
    SensorClock clock;
    const Stamp origin{std::chrono::hours(2)};
    qint64 ms = 0;
    for (; ms <= 4000; ms += 10)
        clock.place(500 + ms, origin + milliseconds(ms + 7));
    QVERIFY(clock.holds());
    // Held frames are placed at their sensor time plus the least delay.
    QCOMPARE(clock.place(500 + ms, origin + milliseconds(ms + 20)), origin + milliseconds(ms + 7));
    ms += 10;
    const Stamp arrival = origin + milliseconds(ms + 30);
    QCOMPARE(clock.place(-1, arrival), arrival);
    QVERIFY(!clock.holds());
    ms += 10;
    const Stamp next = origin + milliseconds(ms + 30);
    QCOMPARE(clock.place(500 + ms, next), next);
    QVERIFY(!clock.holds());
    for (ms += 10; ms <= 9000; ms += 10)
        clock.place(500 + ms, origin + milliseconds(ms + 7));
    QVERIFY(clock.holds());
}

QTEST_APPLESS_MAIN(TestSensorClock)
#include "tst_sensorclock.moc"
