#include "curves/curveband.h"

#include "curvesamples.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using Points = QList<QPointF>;
using Frame = CurveBand::Frame;
using Outline = CurveBand::Outline;
Q_DECLARE_METATYPE(Frame)

namespace {

using namespace CurveSamples;

// How far the boundaries may run from what the pen covers, either way, in device pixels, and
// what floating point leaves over.
constexpr double slack = 0.25;
constexpr double rounding = 1e-6;

Frame frameFor(double xMin, double xMax, double left, double width, double penWidth)
{
    Frame frame;
    frame.columns = {xMin, xMax, left, width};
    frame.yMin = 0;
    frame.yMax = 1500;
    frame.height = 600;
    frame.penWidth = penWidth;
    frame.columnsPerPart = 96;
    return frame;
}

// Data to device pixels, Y upwards.
QPointF toPixels(const Frame &f, const QPointF &p)
{
    const CurveDecimator::Columns &c = f.columns;
    return {c.left + (p.x() - c.xMin) * c.width / (c.xMax - c.xMin),
            (p.y() - f.yMin) * f.height / (f.yMax - f.yMin)};
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// What a round pen of radius r drawing the polyline covers on the vertical line x = xc (pixel
// units): the lowest and highest y within r of some segment, found by bisection on the distance,
// a way apart from the band's own. Empty (low > high) where the pen does not reach.
struct Reach
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
};

Reach penReach(const QList<QPointF> &pixels, double xc, double r)
{
    Reach reach;
    const auto consider = [&](const QPointF &a, const QPointF &b) {
        // The pen reaches the line from (xc - r, xc + r]: one column of two, for a line on the
        // edge between them.
        if (xc < std::min(a.x(), b.x()) - r || std::max(a.x(), b.x()) <= xc - r)
            return;
        // The point of the segment nearest the line lies within r of it; search up and down
        // from there for the last y still within r.
        double nearestY = a.y();
        if (a.x() != b.x()) {
            const double t = std::clamp((xc - a.x()) / (b.x() - a.x()), 0.0, 1.0);
            nearestY = a.y() + t * (b.y() - a.y());
        }
        if (distanceToSegment({xc, nearestY}, a, b) > r) {
            if (a.x() == b.x())
                return;
            // Only a cap reaches the line: start from the nearer end.
            const QPointF &end = std::abs(a.x() - xc) < std::abs(b.x() - xc) ? a : b;
            if (std::abs(end.x() - xc) > r)
                return;
            nearestY = end.y();
        }
        const auto edge = [&](double direction) {
            double inside = nearestY;
            double outside = nearestY + direction * (std::abs(b.y() - a.y()) + 2 * r + 1);
            for (int i = 0; i < 60; ++i) {
                const double middle = (inside + outside) / 2;
                (distanceToSegment({xc, middle}, a, b) <= r ? inside : outside) = middle;
            }
            return inside;
        };
        if (a.x() == b.x()) {
            // A vertical segment: its whole span, and the caps' reach past it.
            const double h = std::sqrt(std::max(0.0, r * r - (a.x() - xc) * (a.x() - xc)));
            reach.low = std::min(reach.low, std::min(a.y(), b.y()) - h);
            reach.high = std::max(reach.high, std::max(a.y(), b.y()) + h);
            return;
        }
        reach.low = std::min(reach.low, edge(-1));
        reach.high = std::max(reach.high, edge(1));
    };
    if (pixels.size() == 1)
        consider(pixels[0], pixels[0]);
    for (qsizetype i = 1; i < pixels.size(); ++i)
        consider(pixels[i - 1], pixels[i]);
    return reach;
}

// The height of a boundary polyline (pixel units) at x; NaN outside it. At an x where it goes
// straight up or down, the extreme `pick` chooses.
double boundaryAt(const QList<QPointF> &pixels, double x, const std::function<double(double, double)> &pick)
{
    double result = std::numeric_limits<double>::quiet_NaN();
    for (qsizetype i = 1; i < pixels.size(); ++i) {
        const QPointF &a = pixels[i - 1];
        const QPointF &b = pixels[i];
        if (x < a.x() - rounding || x > b.x() + rounding)
            continue;
        const double y = b.x() - a.x() > rounding ? a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())
                                                  : pick(a.y(), b.y());
        result = std::isnan(result) ? y : pick(result, y);
    }
    return result;
}

QList<QPointF> inPixels(const Frame &f, const QList<QPointF> &data)
{
    QList<QPointF> pixels;
    for (const QPointF &p : data)
        pixels.append(toPixels(f, p));
    return pixels;
}

} // namespace

class TestCurveBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coversWhatThePenCovers_data();
    void coversWhatThePenCovers();
    void noBandWhereColumnsCouldHoldGaps_data();
    void noBandWhereColumnsCouldHoldGaps();
    void flatStretchIsThePenWide_data();
    void flatStretchIsThePenWide();
    void gentleSlopeTakesOneSegment();
    void spikeKeepsItsHeightAcrossItsColumn();
};

void TestCurveBand::coversWhatThePenCovers_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Frame>("frame");

    Sequence random(11);
    const Points noise = evenlySpaced(3000, [&](int) { return 400.0 + random.next(600); });
    const Points drops = evenlySpaced(3000, [&](int i) { return 1000.0 - 100 * ((i / 5) % 7) + random.next(7); });
    const Points drift = evenlySpaced(3000, [](int i) { return 700 + 200 * std::sin(i / 500.0); });
    Points spikes = evenlySpaced(3000, [](int) { return 600.0; });
    spikes[1200].setY(1300);
    spikes[1201].setY(100);
    spikes[2999].setY(50);
    const Frame plot = frameFor(0, 299900, 45.5, 700, 3);

    QTest::newRow("noise, pen 3") << noise << plot;
    QTest::newRow("noise, pen 1") << noise << frameFor(0, 299900, 45.5, 700, 1);
    QTest::newRow("drops, pen 10") << drops << frameFor(0, 299900, 45.5, 700, 10);
    QTest::newRow("drops, pen 3, fractional plot edges") << drops << frameFor(0, 299900, 12.25, 333.5, 3);
    QTest::newRow("slow drift, pen 3") << drift << plot;
    QTest::newRow("slow drift, pen 10, in one part") << drift << [] {
        Frame f = frameFor(0, 299900, 45.5, 700, 10);
        f.columnsPerPart = 0;
        return f;
    }();
    QTest::newRow("spikes on a flat line, pen 10") << spikes << frameFor(0, 299900, 45.5, 700, 10);
    QTest::newRow("spikes on a flat line, pen 1") << spikes << frameFor(0, 299900, 45.5, 700, 1);
    // Fewer points than columns: long segments, steep and shallow.
    QTest::newRow("sparse zigzag, pen 3")
        << evenlySpaced(60, [](int i) { return i % 2 ? 1400.0 : 100.0 + 10 * i; }) << frameFor(0, 5900, 45.5, 700, 3);
    // The X axis starts at the first smoothed point: raw points lie outside the range.
    QTest::newRow("points left and right of the range") << noise << frameFor(50000, 200000, 45.5, 700, 3);
    QTest::newRow("one point") << Points{{100, 700}} << frameFor(0, 200, 45.5, 700, 10);
    // A clock that stood still for a while: points on one X.
    Points pause = evenlySpaced(2000, [&](int) { return 300.0 + random.next(900); });
    for (int i = 1000; i < 1100; ++i)
        pause[i].setX(pause[999].x());
    QTest::newRow("a clock that stood still") << pause << frameFor(0, 199900, 45.5, 700, 3);
}

void TestCurveBand::coversWhatThePenCovers()
{
    QFETCH(Points, points);
    QFETCH(Frame, frame);

    const std::optional<QList<Outline>> parts = CurveBand::outline(points, frame);
    QVERIFY(parts);
    const CurveDecimator::Columns &c = frame.columns;
    const int firstColumn = int(std::floor(c.left));
    const int lastColumn = int(std::ceil(c.left + c.width)) - 1;
    const int perPart = frame.columnsPerPart > 0 ? frame.columnsPerPart : lastColumn - firstColumn + 1;
    QCOMPARE(parts->size(), (lastColumn - firstColumn + perPart) / perPart);

    const QList<QPointF> pixels = inPixels(frame, points);
    const double r = std::max(frame.penWidth, 1.0) / 2;
    int drawn = 0;
    QStringList wrong;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const Outline &part = parts->at((column - firstColumn) / perPart);
        const Reach pen = penReach(pixels, column + 0.5, r);
        const QList<QPointF> upper = inPixels(frame, part.upper);
        const QList<QPointF> lower = inPixels(frame, part.lower);
        // Over the whole column the band runs within the slack of the pen's reach, and only where
        // the pen reaches the column's centre line.
        for (const double x : {column + 0.01, column + 0.5, column + 0.99}) {
            const double top = boundaryAt(upper, x, [](double a, double b) { return std::min(a, b); });
            const double bottom = boundaryAt(lower, x, [](double a, double b) { return std::max(a, b); });
            if (pen.low > pen.high) {
                if (!std::isnan(top) || !std::isnan(bottom))
                    wrong << QStringLiteral("column %1 drawn, the pen does not reach it").arg(column);
                continue;
            }
            if (std::isnan(top) || std::isnan(bottom)) {
                wrong << QStringLiteral("column %1 left out").arg(column);
                continue;
            }
            if (std::abs(top - pen.high) > slack + 1e-4 || std::abs(bottom - pen.low) > slack + 1e-4)
                wrong << QStringLiteral("column %1 at %2: %3..%4 for the pen's %5..%6")
                             .arg(column).arg(x).arg(bottom).arg(top).arg(pen.low).arg(pen.high);
        }
        drawn += pen.low <= pen.high;
    }
    QVERIFY(drawn > 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(QStringLiteral("; "))));

    // Neighbouring parts meet at one pixel edge, so their fills join without a seam.
    for (qsizetype i = 1; i < parts->size(); ++i) {
        const Outline &left = parts->at(i - 1);
        const Outline &right = parts->at(i);
        if (left.upper.isEmpty() || right.upper.isEmpty())
            continue;
        QCOMPARE(left.upper.last().x(), right.upper.first().x());
        QCOMPARE(left.lower.last().x(), right.lower.first().x());
    }
}

void TestCurveBand::noBandWhereColumnsCouldHoldGaps_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Frame>("frame");

    const Points line = evenlySpaced(2000, [](int i) { return 500.0 + i % 7; });
    const Frame plot = frameFor(0, 199900, 45.5, 700, 3);
    Points back = line;
    back[1000].setX(back[990].x()); // the sensor clock stepped back
    QTest::newRow("X steps back") << back << plot;
    Points notANumber = line;
    notANumber[5].setY(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("a distance not a number") << notANumber << plot;
    Points infinite = line;
    infinite[5].setX(std::numeric_limits<double>::infinity());
    QTest::newRow("an infinite time") << infinite << plot;
    QTest::newRow("no time span") << line << frameFor(0, 0, 45.5, 700, 3);
    Frame flat = plot;
    flat.yMax = flat.yMin;
    QTest::newRow("no Y range") << line << flat;
    QTest::newRow("no width") << line << frameFor(0, 199900, 45.5, 0, 3);
    Frame noHeight = plot;
    noHeight.height = 0;
    QTest::newRow("no height") << line << noHeight;
}

void TestCurveBand::noBandWhereColumnsCouldHoldGaps()
{
    QFETCH(Points, points);
    QFETCH(Frame, frame);
    QVERIFY(!CurveBand::outline(points, frame));
}

void TestCurveBand::flatStretchIsThePenWide_data()
{
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<double>("expectedPixels");
    QTest::newRow("pen 10") << 10.0 << 10.0;
    QTest::newRow("pen 3") << 3.0 << 3.0;
    QTest::newRow("pen 1") << 1.0 << 1.0;
    // As the painter draws it: never thinner than a device pixel.
    QTest::newRow("hairline") << 0.0 << 1.0;
}

void TestCurveBand::flatStretchIsThePenWide()
{
    QFETCH(double, penWidth);
    QFETCH(double, expectedPixels);

    const Points line = evenlySpaced(2000, [](int) { return 750.0; });
    Frame frame = frameFor(0, 199900, 45.5, 700, penWidth);
    frame.columnsPerPart = 0;
    const std::optional<QList<Outline>> parts = CurveBand::outline(line, frame);
    QVERIFY(parts);
    QCOMPARE(parts->size(), 1);
    // Exactly as thick as the pen, at one height from end to end (two points), the round caps
    // past both ends included.
    const double halfInData = expectedPixels / 2 * (frame.yMax - frame.yMin) / frame.height;
    QCOMPARE(parts->at(0).upper.size(), 2);
    QCOMPARE(parts->at(0).lower.size(), 2);
    for (const QPointF &p : parts->at(0).upper)
        QCOMPARE(p.y(), 750.0 + halfInData);
    for (const QPointF &p : parts->at(0).lower)
        QCOMPARE(p.y(), 750.0 - halfInData);
}

void TestCurveBand::gentleSlopeTakesOneSegment()
{
    // Rising a third of a pixel per column, less than twice the slack: each boundary is one
    // straight segment, not a step per column. The line runs on past both ends of the plot, so
    // no cap is in sight.
    Frame frame = frameFor(5000, 75000, 0, 700, 3);
    frame.columnsPerPart = 0;
    const double pixel = (frame.yMax - frame.yMin) / frame.height;
    const Points slope = evenlySpaced(800, [&](int i) { return 100 + pixel / 3 * i; });
    const std::optional<QList<Outline>> parts = CurveBand::outline(slope, frame);
    QVERIFY(parts);
    QCOMPARE(parts->at(0).upper.size(), 2);
    QCOMPARE(parts->at(0).lower.size(), 2);
    // Two pixels per column, more than twice the slack: a step at every column edge.
    const Points steep = evenlySpaced(800, [&](int i) { return 100 + 2 * pixel * i; });
    const std::optional<QList<Outline>> stepped = CurveBand::outline(steep, frame);
    QVERIFY(stepped);
    QCOMPARE(stepped->at(0).upper.size(), 2 * 700);
}

void TestCurveBand::spikeKeepsItsHeightAcrossItsColumn()
{
    // One sample far above a flat line among some forty in its column: the band reaches its
    // height over the whole column, not only in a sliver at its centre.
    Points points = evenlySpaced(28000, [](int) { return 500.0; });
    points[14003].setY(1400);
    Frame frame = frameFor(0, 2799900, 0, 700, 1);
    frame.columnsPerPart = 0;
    const std::optional<QList<Outline>> parts = CurveBand::outline(points, frame);
    QVERIFY(parts);
    const QList<QPointF> upper = inPixels(frame, parts->at(0).upper);
    const double spike = toPixels(frame, points[14003]).y();
    const int column = int(std::floor(toPixels(frame, points[14003]).x()));
    for (const double x : {column + 0.01, column + 0.5, column + 0.99})
        QVERIFY(boundaryAt(upper, x, [](double a, double b) { return std::min(a, b); }) >= spike);
    // Two columns on, the flat line again.
    const double flat = toPixels(frame, points[0]).y() + 0.5;
    QCOMPARE(boundaryAt(upper, column + 2.5, [](double a, double b) { return std::min(a, b); }), flat);
}

QTEST_APPLESS_MAIN(TestCurveBand)
#include "tst_curveband.moc"
