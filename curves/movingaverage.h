#pragma once

#include <QList>
#include <QPointF>

// Centred moving average whose window shrinks at both ends of the curve.
class MovingAverage
{
public:
    // Window width for a smoothing factor s (1 to 10): s * 2.5 + 1 truncated, made odd.
    static int windowWidth(int smoothing);
    // Points taken on each side of the centre: windowWidth / 2.
    static int halfWidth(int smoothing);

    // Point j of the result is the mean (x and y separately) of points
    // max(0, j - half) .. min(j + half, n - 1) of `points`. Runs in O(n) whatever `half` is.
    static QList<QPointF> smooth(const QList<QPointF> &points, int half);
};
