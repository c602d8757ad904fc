/*
 * Checks TraceViewport, a window [from, to) in nanoseconds over a recording whose length is set
 * with setLength, through zoom, pan, centring, show and length changes. Every test sets a length
 * first, since every bound is held to [0, length]. zoomKeepsTheAnchor checks that the instant
 * under the anchor share stays put; staysWithinTheRecording starts each row from [40 s, 50 s) of
 * 100 s and checks where each step is stopped; wholeFollowsAGrowingRecording checks that a whole
 * view grows with the recording while a zoomed one stays.
 */
#include "review/traceviewport.h"

#include <QTest>

namespace {

// Nanoseconds in a second; every time given to the viewport is in nanoseconds.
constexpr qint64 second = 1'000'000'000;

} // namespace

class TestTraceViewport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoomKeepsTheAnchor_data();
    void zoomKeepsTheAnchor();
    void staysWithinTheRecording_data();
    void staysWithinTheRecording();
    void wholeFollowsAGrowingRecording();
};

void TestTraceViewport::zoomKeepsTheAnchor_data()
{
    QTest::addColumn<double>("anchor");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");

    // 100 s, zoomed by half around: the middle, the left edge, a quarter in.
    QTest::newRow("middle") << 0.5 << 25 * second << 75 * second;
    QTest::newRow("left edge") << 0.0 << qint64(0) << 50 * second;
    // Worked: the instant under 0.25 is 25 s; the span halves to 50 s, so from = 25 − 0.25 × 50 =
    // 12.5 s and to = 62.5 s.
    QTest::newRow("a quarter") << 0.25 << 12'500'000'000LL << 62'500'000'000LL;
}

void TestTraceViewport::zoomKeepsTheAnchor()
{
    QFETCH(double, anchor);
    TraceViewport view;
    view.setLength(100 * second);
    // Right after setLength the view covers the whole recording.
    QVERIFY(view.isWhole());
    // The instant under the anchor before zooming, e.g. 0 + 0.5 × 100 s = 50 s for "middle".
    const double before = double(view.from()) + anchor * double(view.span());
    view.zoom(0.5, anchor);
    QVERIFY(!view.isWhole());
    QTEST(view.from(), "from");
    QTEST(view.to(), "to");
    // Recomputed from the new bounds, e.g. 25 s + 0.5 × 50 s = 50 s; all three rows land on whole
    // nanoseconds, so the doubles compare exactly.
    QCOMPARE(double(view.from()) + anchor * double(view.span()), before);
}

void TestTraceViewport::staysWithinTheRecording_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");

    // From [40 s, 50 s) of 100 s.
    QTest::newRow("pan right") << QStringLiteral("pan 0.5") << 45 * second << 55 * second;
    // A pan of 20 spans would move 200 s; the view stops with its end at 100 s and keeps its 10 s
    // span.
    QTest::newRow("pan past the end stops at it") << QStringLiteral("pan 20") << 90 * second << 100 * second;
    QTest::newRow("pan past the start stops at it") << QStringLiteral("pan -20") << qint64(0) << 10 * second;
    // A factor of 50 asks for a 500 s span, more than the recording, so the whole 100 s is shown.
    QTest::newRow("zoom out beyond the whole shows the whole") << QStringLiteral("zoom 50") << qint64(0)
                                                                << 100 * second;
    // Down to single frames, never below the minimum span.
    QTest::newRow("zoom in deep stops at the minimum span")
        << QStringLiteral("zoom 0.000000001") << 45 * second - TraceViewport::minimumSpanNs / 2
        << 45 * second + TraceViewport::minimumSpanNs / 2;
    // Centring on 99 s would give [94 s, 104 s); the view is shifted back inside, keeping its
    // span.
    QTest::newRow("centre near the end") << QStringLiteral("centre 99") << 90 * second << 100 * second;
    QTest::newRow("show a stretch wider than the recording") << QStringLiteral("show -10 200") << qint64(0)
                                                             << 100 * second;
    // The bounds are taken in order whichever is given first.
    QTest::newRow("show a reversed stretch") << QStringLiteral("show 30 20") << 20 * second << 30 * second;
}

void TestTraceViewport::staysWithinTheRecording()
{
    QFETCH(QString, step);
    TraceViewport view;
    view.setLength(100 * second);
    view.show(40 * second, 50 * second);
    QCOMPARE(view.span(), 10 * second);
    // A step is a verb, then one or two numbers: a share of the span for pan, a factor for zoom,
    // seconds for centre and show.
    const QStringList words = step.split(u' ');
    const double a = words.at(1).toDouble();
    if (words.at(0) == QLatin1String("pan"))
        view.pan(a);
    else if (words.at(0) == QLatin1String("zoom"))
        view.zoom(a);
    else if (words.at(0) == QLatin1String("centre"))
        view.centreOn(qint64(a * double(second)));
    else
        view.show(qint64(a * double(second)), qint64(words.at(2).toDouble() * double(second)));
    QTEST(view.from(), "from");
    QTEST(view.to(), "to");
    // Whatever the step, the view never leaves the recording.
    QVERIFY(view.from() >= 0 && view.to() <= view.length());
    // isWhole holds exactly when the span equals the length.
    QCOMPARE(view.isWhole(), view.span() == view.length());
}

void TestTraceViewport::wholeFollowsAGrowingRecording()
{
    TraceViewport view;
    view.setLength(10 * second);
    QCOMPARE(view.to(), 10 * second);
    view.setLength(20 * second);
    QVERIFY(view.isWhole());
    QCOMPARE(view.to(), 20 * second);
    // A zoomed view stays where it is while the recording grows; Home takes in all of it.
    view.show(2 * second, 4 * second);
    // Growing the recording leaves a zoomed view where it was.
    view.setLength(30 * second);
    QCOMPARE(view.from(), 2 * second);
    QCOMPARE(view.to(), 4 * second);
    // A pan of 1.0 moves by one span, 2 s, giving [4 s, 6 s).
    view.pan(1.0);
    QCOMPARE(view.from(), 4 * second);
    view.showWhole();
    QCOMPARE(view.to(), 30 * second);
    // Panning the whole does nothing.
    view.pan(0.5);
    // The whole view has nowhere to move, so from stays at 0.
    QCOMPARE(view.from(), qint64(0));
}

QTEST_GUILESS_MAIN(TestTraceViewport)
#include "tst_traceviewport.moc"
