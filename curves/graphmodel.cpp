#include "curves/graphmodel.h"

#include "curves/movingaverage.h"

#include <algorithm>
#include <initializer_list>

GraphChange GraphModel::update(const GraphInput &input)
{
    GraphChange change;
    if (!input.isReading)
        return change;

    const qint64 t = input.time1;
    qint64 x = t;
    if (!useAbsoluteTime) {
        if (rawPoints1.isEmpty()) {
            timeOffset = t;
            x = 0;
        } else {
            x = t - timeOffset;
        }
    }
    const auto xValue = static_cast<double>(x);

    rawPoints1.append(QPointF(xValue, input.distance1));
    change.raw1 = true;
    if (input.dualMode) {
        rawPoints2.append(QPointF(xValue, input.distance2));
        change.raw2 = true;
    }
    if (autoScroll) {
        trim(rawPoints1);
        if (input.dualMode)
            trim(rawPoints2);
    }

    if (smoothingEnabled) {
        const GraphChange rebuilt = rebuildSmoothed();
        change.smooth1 = rebuilt.smooth1;
        change.smooth2 = rebuilt.smooth2;
    }

    const QList<QPointF> &d1 = displayed1();
    const QList<QPointF> &d2 = displayed2();
    if (d1.isEmpty() && (d2.isEmpty() || !input.dualMode))
        return change;

    const double xMin = d1.isEmpty() ? xValue : d1.constFirst().x();

    double yMin = input.distance1;
    double yMax = input.distance1;
    if (input.dualMode) {
        yMin = std::min(input.distance1, input.distance2);
        yMax = std::max(input.distance1, input.distance2);
    }
    // Hidden curves count too: the range does not jump when a curve is shown again.
    for (const QList<QPointF> *points : {&d1, &d2}) {
        for (const QPointF &p : *points) {
            yMin = std::min(yMin, p.y());
            yMax = std::max(yMax, p.y());
        }
    }

    // Every sample so far at one time (a single one, or measuring while no frame arrives)
    // would make an empty X range, which the chart cannot lay out: after a resize it loses its
    // X labels and the curve until the range opens again. Such a range is as wide as the axis
    // starts out instead.
    const double xMax = xValue != xMin ? xValue : xMin + emptySpanWidth;
    change.xRange = AxisRange{xMin, xMax};
    if (!fixedYRange) {
        double lo = yMin - 500.0;
        if (lo <= 0.0)
            lo = 0.0;
        change.yRange = AxisRange{lo, yMax + 500.0};
    }
    return change;
}

void GraphModel::trim(QList<QPointF> &points) const
{
    const qsizetype limit = std::max<qsizetype>(pointsLimit, 0);
    if (points.size() > limit)
        points.remove(0, points.size() - limit);
}

GraphChange GraphModel::clear(bool isReading, qint32 time1)
{
    rawPoints1.clear();
    smoothPoints1.clear();
    rawPoints2.clear();
    smoothPoints2.clear();
    if (!useAbsoluteTime && isReading)
        timeOffset = time1;
    GraphChange change;
    change.raw1 = change.raw2 = change.smooth1 = change.smooth2 = true;
    return change;
}

GraphChange GraphModel::rebuildSmoothed()
{
    GraphChange change;
    if (!smoothingEnabled)
        return change;
    const int half = MovingAverage::halfWidth(smoothing);
    if (rawPoints1.size() >= 2) {
        smoothPoints1 = MovingAverage::smooth(rawPoints1, half);
        change.smooth1 = true;
    }
    if (rawPoints2.size() >= 2) {
        smoothPoints2 = MovingAverage::smooth(rawPoints2, half);
        change.smooth2 = true;
    }
    return change;
}
