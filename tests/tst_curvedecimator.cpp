#include "curves/curvedecimator.h"

#include "curvesamples.h"

#include <QTest>

#include <functional>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using Points = QList<QPointF>;
using Columns = CurveDecimator::Columns;
Q_DECLARE_METATYPE(Columns)

namespace {

using namespace CurveSamples;

// The vertical extent a polyline covers inside the pixel column [column, column + 1), with X
// mapped to pixels the way the plot draws it. Computed from the segments, so it sees what a
// pen drawing the polyline sees, whichever points the polyline is made of.
struct Extent
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool empty() const { return low > high; }
    void add(double y)
    {
        low = std::min(low, y);
        high = std::max(high, y);
    }
};

double pixelX(const Columns &c, double x)
{
    const double span = c.xMax - c.xMin;
    return span > 0 ? c.left + (x - c.xMin) * (c.width / span) : c.left;
}

// The extents of a polyline in every pixel column from `first` to `last`.
QList<Extent> extentsInColumns(const Points &points, const Columns &c, int first, int last)
{
    QList<Extent> extents(last - first + 1);
    // Only what lies inside the plotted range is drawn.
    const double visibleFrom = c.left;
    const double visibleTo = c.left + c.width + 1e-9;
    const auto addSegment = [&](const QPointF &a, const QPointF &b) {
        const double ax = pixelX(c, a.x());
        const double bx = pixelX(c, b.x());
        const double lo = std::max(std::min(ax, bx), visibleFrom);
        const double hi = std::min(std::max(ax, bx), visibleTo);
        if (lo > hi)
            return;
        const auto yAt = [&](double px) {
            return ax == bx ? a.y() : a.y() + (b.y() - a.y()) * (px - ax) / (bx - ax);
        };
        for (int column = std::max(first, int(std::floor(lo)));
             column <= std::min(last, int(std::floor(hi))); ++column) {
            // The part of the segment inside [column, column + 1).
            const double from = std::max(lo, double(column));
            const double to = std::min(hi, column + 1.0);
            if (from > to || (from == to && to == column + 1.0 && hi > to))
                continue;
            Extent &extent = extents[column - first];
            if (ax == bx) {
                extent.add(a.y());
                extent.add(b.y());
            } else {
                extent.add(yAt(from));
                extent.add(yAt(to));
            }
        }
    };
    if (points.size() == 1)
        addSegment(points[0], points[0]);
    for (qsizetype i = 1; i < points.size(); ++i)
        addSegment(points[i - 1], points[i]);
    return extents;
}


} // namespace

class TestCurveDecimator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatTheWholeCurveDraws_data();
    void drawsWhatTheWholeCurveDraws();
    void smallInputsPassThrough_data();
    void smallInputsPassThrough();
    void keepsEveryExtremeOfASpike();
};

void TestCurveDecimator::drawsWhatTheWholeCurveDraws_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Columns>("columns");

    Sequence random(7);
    const Points noise = evenlySpaced(10000, [&](int) { return 400.0 + random.next(600); });
    const Columns plot{0, 999900, 45.5, 700};

    QTest::newRow("noise, 10000 points on 700 columns") << noise << plot;
    QTest::newRow("same, plot widened") << noise << Columns{0, 999900, 45.5, 1400};
    QTest::newRow("same, plot narrowed to an odd width") << noise << Columns{0, 999900, 12.25, 333.5};
    QTest::newRow("same, two device pixels per pixel")
        << noise << Columns{0, 999900, 91.0, 1400};
    // Drops of 100 mm every five samples, put back every seven drops, some noise.
    QTest::newRow("drops")
        << evenlySpaced(10000, [&](int i) { return 1000.0 - 100 * ((i / 5) % 7) + random.next(7); })
        << plot;
    QTest::newRow("slow drift") << evenlySpaced(6000, [](int i) { return 700 + 200 * std::sin(i / 500.0); })
                                << plot;
    QTest::newRow("constant") << evenlySpaced(3000, [](int) { return 512.0; }) << plot;

    // The X axis starts at the first displayed (smoothed) point: raw points lie left of it.
    QTest::newRow("points left and right of the range") << noise << Columns{150000, 700000, 45.5, 700};
    // A sensor clock that steps back: X runs backwards for a while.
    Points backwards;
    for (int i = 0; i < 6000; ++i) {
        const double t = i < 3000 ? 10.0 * i : 10.0 * (i - 2000);
        backwards.append(QPointF(t, 500 + random.next(300)));
    }
    QTest::newRow("clock steps back") << backwards << Columns{0, 39990, 45.5, 700};
    // A clock that stood still: every point at one X.
    Points still;
    for (int i = 0; i < 2000; ++i)
        still.append(QPointF(0, random.next(900)));
    QTest::newRow("no time span") << still << Columns{0, 0, 45.5, 700};
}

void TestCurveDecimator::drawsWhatTheWholeCurveDraws()
{
    QFETCH(Points, points);
    QFETCH(Columns, columns);

    const Points kept = CurveDecimator::decimate(points, columns);
    QVERIFY(CurveDecimator::thins(points.size(), columns));
    QVERIFY2(kept.size() < points.size(), qPrintable(QString::number(kept.size())));
    QVERIFY(isSubsequence(kept, points));
    QCOMPARE(kept.first(), points.first());
    QCOMPARE(kept.last(), points.last());

    // Every pixel column of the plot shows the same vertical extent, to the last extreme.
    const int firstColumn = int(std::floor(columns.left));
    const int lastColumn = int(std::floor(columns.left + columns.width));
    const QList<Extent> wholeExtents = extentsInColumns(points, columns, firstColumn, lastColumn);
    const QList<Extent> thinnedExtents = extentsInColumns(kept, columns, firstColumn, lastColumn);
    int drawnColumns = 0;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const Extent &whole = wholeExtents[column - firstColumn];
        const Extent &thinned = thinnedExtents[column - firstColumn];
        QCOMPARE(thinned.empty(), whole.empty());
        if (whole.empty())
            continue;
        ++drawnColumns;
        QVERIFY2(std::abs(thinned.low - whole.low) < 1e-9 && std::abs(thinned.high - whole.high) < 1e-9,
                 qPrintable(QStringLiteral("column %1: %2..%3 drawn as %4..%5")
                                .arg(column)
                                .arg(whole.low)
                                .arg(whole.high)
                                .arg(thinned.low)
                                .arg(thinned.high)));
    }
    QVERIFY(drawnColumns > 0);

    // While X only moves forward, four points per column at most, whatever the point count.
    if (std::is_sorted(points.cbegin(), points.cend(),
                       [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }))
        QVERIFY(kept.size() <= 4 * (qsizetype(std::ceil(columns.width)) + 3));
}

void TestCurveDecimator::smallInputsPassThrough_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<bool>("thinned");

    QTest::newRow("empty") << 0 << Columns{0, 1000, 0, 700} << false;
    QTest::newRow("one point") << 1 << Columns{0, 1000, 0, 700} << false;
    QTest::newRow("as many points as columns") << 700 << Columns{0, 1000, 0, 700} << false;
    QTest::newRow("a fractional width rounds up") << 701 << Columns{0, 1000, 0, 700.5} << false;
    QTest::newRow("one point more than columns") << 701 << Columns{0, 1000, 0, 700} << true;
    // A chart that is not laid out yet has no plot area.
    QTest::newRow("no width") << 5000 << Columns{0, 1000, 0, 0} << false;
    QTest::newRow("negative width") << 5000 << Columns{0, 1000, 0, -3} << false;
    QTest::newRow("width not a number")
        << 5000 << Columns{0, 1000, 0, std::numeric_limits<double>::quiet_NaN()} << false;
}

void TestCurveDecimator::smallInputsPassThrough()
{
    QFETCH(int, count);
    QFETCH(Columns, columns);
    QFETCH(bool, thinned);

    Sequence random(3);
    Points points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(1000.0 * i / std::max(count, 1), random.next(1000)));
    QCOMPARE(CurveDecimator::thins(points.size(), columns), thinned);
    const Points kept = CurveDecimator::decimate(points, columns);
    if (thinned)
        QVERIFY(isSubsequence(kept, points));
    else
        QCOMPARE(kept, points);
}

void TestCurveDecimator::keepsEveryExtremeOfASpike()
{
    // One sample far above a flat line and one far below, each among some thirty in its
    // column: both stay, while the flat stretches shrink to their column's first and last.
    Points points = evenlySpaced(20000, [](int) { return 500.0; });
    points[7001].setY(2500);
    points[13007].setY(-40);
    const Points kept = CurveDecimator::decimate(points, Columns{0, 1999900, 0, 640});
    QVERIFY(kept.contains(points[7001]));
    QVERIFY(kept.contains(points[13007]));
    QVERIFY2(kept.size() <= 2 * 641 + 2, qPrintable(QString::number(kept.size())));
}

QTEST_APPLESS_MAIN(TestCurveDecimator)
#include "tst_curvedecimator.moc"
