#include "curves/movingaverage.h"

#include <algorithm>

int MovingAverage::windowWidth(int smoothing)
{
    int width = static_cast<int>(smoothing * 2.5 + 1.0);
    if (width % 2 == 0)
        ++width;
    return width;
}

int MovingAverage::halfWidth(int smoothing)
{
    return windowWidth(smoothing) / 2;
}

QList<QPointF> MovingAverage::smooth(const QList<QPointF> &points, int half)
{
    const qsizetype n = points.size();
    QList<QPointF> result;
    if (n == 0)
        return result;
    result.reserve(n);
    const qsizetype h = std::max(half, 0);

    // Running sums over the window [lo, hi]. The plotted coordinates are whole milliseconds and
    // millimetres, so adding and subtracting them is exact and the means match a fresh summation.
    double sumX = 0.0;
    double sumY = 0.0;
    qsizetype lo = 0;
    qsizetype hi = -1;
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype wantHi = std::min(j + h, n - 1);
        while (hi < wantHi) {
            ++hi;
            sumX += points[hi].x();
            sumY += points[hi].y();
        }
        const qsizetype wantLo = std::max<qsizetype>(0, j - h);
        while (lo < wantLo) {
            sumX -= points[lo].x();
            sumY -= points[lo].y();
            ++lo;
        }
        const auto count = static_cast<double>(hi - lo + 1);
        result.append(QPointF(sumX / count, sumY / count));
    }
    return result;
}
