#include "curves/curveband.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

bool positiveFinite(double value)
{
    return value > 0.0 && std::isfinite(value);
}

// How far a boundary may run from the steps it follows, either way, in device pixels: less than
// the antialiased edge of a stroke shows.
constexpr double slack = 0.25;

// A polyline over the columns whose heights are `h[0..n)`, the first column starting at pixel
// x0, that over every column c stays within the slack of h[c], in few points, found in one pass.
// Where the next column is no more than twice the slack higher or lower, one straight segment
// may run on across the edge; otherwise the boundary goes straight up or down at the edge.
// Segments keep to the middle of the slopes that fit and start on the line through the centres
// of their first two columns, so a level or evenly sloping stretch is drawn exactly. The points
// are appended to `out` in pixel units.
void fitSteps(const double *h, std::size_t n, double x0, QList<QPointF> &out)
{
    constexpr double any = std::numeric_limits<double>::infinity();
    // Where a segment starting at the left edge of column k begins.
    const auto startAt = [&](std::size_t k) {
        const double step = k + 1 < n ? h[k + 1] - h[k] : 0.0;
        return QPointF(x0 + double(k), std::abs(step) <= 2 * slack ? h[k] - step / 2 : h[k]);
    };
    QPointF start = startAt(0);
    out.append(start);
    // The slopes from `start` that keep the segment within every edge's range so far.
    double lowest = -any;
    double highest = any;
    const auto endAt = [&](double x) {
        return QPointF(x, start.y() + (lowest + highest) / 2 * (x - start.x()));
    };
    for (std::size_t k = 1; k <= n; ++k) {
        const double edge = x0 + double(k);
        // At this edge the segment is within the range of the column on its left and, unless
        // it turns straight up or down here, of the column on its right.
        double lo = h[k - 1] - slack;
        double hi = h[k - 1] + slack;
        const bool turns = k < n && std::abs(h[k] - h[k - 1]) > 2 * slack;
        if (k < n && !turns) {
            lo = std::max(lo, h[k] - slack);
            hi = std::min(hi, h[k] + slack);
        }
        double dx = edge - start.x();
        double newLowest = std::max(lowest, (lo - start.y()) / dx);
        double newHighest = std::min(highest, (hi - start.y()) / dx);
        if (newLowest > newHighest) {
            // No straight segment from `start` reaches this far: it ends one edge earlier,
            // where every slope left was still in range, and a new one starts there.
            start = endAt(edge - 1.0);
            out.append(start);
            dx = 1.0;
            newLowest = (lo - start.y()) / dx;
            newHighest = (hi - start.y()) / dx;
        }
        lowest = newLowest;
        highest = newHighest;
        if (turns) {
            out.append(endAt(edge));
            start = startAt(k);
            out.append(start);
            lowest = -any;
            highest = any;
        }
    }
    out.append(endAt(x0 + double(n)));
}

} // namespace

std::optional<QList<CurveBand::Outline>> CurveBand::outline(const QList<QPointF> &points,
                                                           const Frame &frame)
{
    const CurveDecimator::Columns &c = frame.columns;
    const double xSpan = c.xMax - c.xMin;
    const double ySpan = frame.yMax - frame.yMin;
    if (!positiveFinite(xSpan) || !positiveFinite(ySpan) || !positiveFinite(c.width)
        || !std::isfinite(c.left) || !positiveFinite(frame.height) || !std::isfinite(frame.yMin))
        return std::nullopt;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF &p = points[i];
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return std::nullopt;
        if (i > 0 && p.x() < points[i - 1].x())
            return std::nullopt;
    }

    // Pixel units on both axes, so that the pen's reach is a circle.
    const double sx = c.width / xSpan;
    const double sy = frame.height / ySpan;
    const auto px = [&](double x) { return c.left + (x - c.xMin) * sx; };
    const auto py = [&](double y) { return (y - frame.yMin) * sy; };
    // A pen narrower than a device pixel still covers one, as the painter draws it.
    const double r = std::max(frame.penWidth, 1.0) / 2.0;

    // The columns the plot shows, at least partly.
    const double firstColumn = std::floor(c.left);
    const double lastColumn = std::ceil(c.left + c.width) - 1.0;
    // A plot far wider than any screen is no plot this is meant for.
    if (lastColumn - firstColumn >= double(1 << 20))
        return std::nullopt;
    const auto count = static_cast<std::size_t>(lastColumn - firstColumn + 1.0);
    constexpr double none = std::numeric_limits<double>::infinity();
    std::vector<double> top(count, -none);
    std::vector<double> bottom(count, none);

    // The pen's reach around the segment from (ax, ay) to (bx, by), ax <= bx, on the centre line
    // of every column it touches. Above the segment that is the highest of y(x) + sqrt(r² - (x -
    // xc)²) over the part of the segment within r of the centre line xc: a concave function of x,
    // highest where its slope is 0 (the point whose normal passes through the centre line) or,
    // when that lies off the segment, at the nearer end of it. Below, the same mirrored.
    const auto reach = [&](double ax, double ay, double bx, double by) {
        const double from = std::max(firstColumn, std::ceil(ax - r - 0.5));
        const double to = std::min(lastColumn, std::floor(bx + r - 0.5));
        const double dx = bx - ax;
        const double slope = dx > 0.0 ? (by - ay) / dx : 0.0;
        const double normal = slope * r / std::sqrt(1.0 + slope * slope);
        for (double column = from; column <= to; column += 1.0) {
            const double xc = column + 0.5;
            const double lo = std::max(ax, xc - r);
            const double hi = std::min(bx, xc + r);
            // The reach is taken as (xc - r, xc + r]: a line on the edge between two columns
            // falls in one of them, not in both.
            if (lo > hi || bx <= xc - r)
                continue;
            const auto at = [&](double x, double sign) {
                const double u = x - xc;
                const double y = dx > 0.0 ? ay + slope * (x - ax) : (sign > 0 ? std::max(ay, by)
                                                                              : std::min(ay, by));
                return y + sign * std::sqrt(std::max(0.0, r * r - u * u));
            };
            const auto index = static_cast<std::size_t>(column - firstColumn);
            top[index] = std::max(top[index], at(std::clamp(xc + normal, lo, hi), 1.0));
            bottom[index] = std::min(bottom[index], at(std::clamp(xc - normal, lo, hi), -1.0));
        }
    };
    if (points.size() == 1)
        reach(px(points[0].x()), py(points[0].y()), px(points[0].x()), py(points[0].y()));
    for (qsizetype i = 1; i < points.size(); ++i) {
        const double ax = px(points[i - 1].x());
        const double bx = px(points[i].x());
        // Far outside the plot: nothing to draw, and no column range to work out.
        if (bx + r < firstColumn || ax - r > lastColumn + 1.0)
            continue;
        reach(ax, py(points[i - 1].y()), bx, py(points[i].y()));
    }

    const std::size_t perPart = frame.columnsPerPart > 0 ? std::size_t(frame.columnsPerPart)
                                                          : count;
    QList<Outline> parts((qsizetype(count) + qsizetype(perPart) - 1) / qsizetype(perPart));
    const auto toData = [&](QList<QPointF> &boundary) {
        for (QPointF &p : boundary)
            p = QPointF(c.xMin + (p.x() - c.left) / sx, frame.yMin + p.y() / sy);
    };
    for (qsizetype part = 0; part < parts.size(); ++part) {
        // The columns of this part the curve reaches: one run, as X never goes back.
        std::size_t from = std::size_t(part) * perPart;
        std::size_t to = std::min(count, from + perPart);
        while (from < to && top[from] < bottom[from])
            ++from;
        while (to > from && top[to - 1] < bottom[to - 1])
            --to;
        if (from == to)
            continue;
        Outline &outline = parts[part];
        const double x0 = firstColumn + double(from);
        fitSteps(top.data() + from, to - from, x0, outline.upper);
        fitSteps(bottom.data() + from, to - from, x0, outline.lower);
        toData(outline.upper);
        toData(outline.lower);
    }
    return parts;
}
