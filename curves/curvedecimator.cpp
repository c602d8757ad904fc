/*
 * Decides, from one pass over the points, which of them survive; thins() is the gate that
 * decimate() checks first and returns the input unchanged when it fails. While scanning, three
 * indices track the current column's run: where it began, its lowest point and its highest point.
 * A change of column flushes the run through keepRun and starts a new one at the changing point.
 */
#include "curves/curvedecimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool CurveDecimator::thins(qsizetype count, const Columns &columns)
{
    // ceil() counts a partly covered column as whole, so a width of 799.5 gives 800 columns and
    // 801 points are thinned.
    return columns.width > 0.0 && std::isfinite(columns.width) && std::isfinite(columns.left)
           && double(count) > std::ceil(columns.width);
}

QList<QPointF> CurveDecimator::decimate(const QList<QPointF> &points, const Columns &columns)
{
    const qsizetype n = points.size();
    if (!thins(n, columns))
        return points;

    const double span = columns.xMax - columns.xMin;
    // A range without width (one sample, or a clock that stood still) is drawn in one column.
    const double scale = span > 0.0 && std::isfinite(span) ? columns.width / span : 0.0;
    constexpr qint64 leftOfRange = std::numeric_limits<qint64>::min();
    constexpr qint64 rightOfRange = std::numeric_limits<qint64>::max();
    const auto columnOf = [&](double x) -> qint64 {
        if (!(x >= columns.xMin)) // a NaN too
            return leftOfRange;
        if (x > columns.xMax)
            return rightOfRange;
        // For example, xMin 0, xMax 10, left 2.5 and width 100 give scale 10, so x 3.04 falls in
        // column floor(2.5 + 30.4) = 32.
        return static_cast<qint64>(std::floor(columns.left + (x - columns.xMin) * scale));
    };

    QList<QPointF> kept;
    kept.reserve(std::min<qsizetype>(n, 4 * (qsizetype(std::ceil(columns.width)) + 3)));
    qsizetype first = 0;
    qsizetype low = 0;
    qsizetype high = 0;
    const auto keepRun = [&](qsizetype last) {
        qsizetype indices[4] = {first, low, high, last};
        // Sorting puts the four back in curve order and brings repeats together, so a one-point
        // run {5, 5, 5, 5} adds one point.
        std::sort(std::begin(indices), std::end(indices));
        qsizetype previous = -1;
        for (const qsizetype index : indices) {
            if (index != previous)
                kept.append(points[index]);
            previous = index;
        }
    };

    qint64 column = columnOf(points[0].x());
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF &p = points[i];
        const qint64 c = columnOf(p.x());
        if (c != column) {
            keepRun(i - 1);
            first = low = high = i;
            column = c;
            continue;
        }
        // Strict comparisons keep the earliest of equal extremes.
        if (p.y() < points[low].y())
            low = i;
        if (p.y() > points[high].y())
            high = i;
    }
    // thins() guaranteed at least two points, so points[0] above exists and this last run always
    // gets flushed.
    keepRun(n - 1);
    return kept;
}
