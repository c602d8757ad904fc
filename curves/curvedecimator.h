#pragma once

#include <QList>
#include <QPointF>

// Thins a curve down to what a plot can show. Each point falls into the device pixel column
// its X is drawn in; of every run of consecutive points in the same column only the first, the
// lowest, the highest and the last are kept, in their original order. Drawn as a polyline, the
// result covers the same pixels as the whole curve: every extreme is still a vertex, and the
// segments that enter and leave a column are unchanged. Points left of the visible X range,
// and points right of it, count as one column each, since no segment between two of them is
// visible.
class CurveDecimator
{
public:
    // How X maps onto device pixels: xMin is drawn at `left` and xMax at `left + width`
    // (device pixels; `left` may be fractional, as a plot area's edge often is).
    struct Columns
    {
        double xMin = 0.0;
        double xMax = 0.0;
        double left = 0.0;
        double width = 0.0;
    };

    // Whether a curve of `count` points gets thinned: the width is positive and there are more
    // points than pixel columns.
    static bool thins(qsizetype count, const Columns &columns);

    // The kept points, a subsequence of `points`; `points` unchanged unless thins() says so.
    static QList<QPointF> decimate(const QList<QPointF> &points, const Columns &columns);
};
