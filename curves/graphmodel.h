#pragma once

#include <QList>
#include <QPointF>
#include <QtGlobal>

#include <optional>

// What one tick reads from the measurement side.
struct GraphInput
{
    bool isReading = false;
    qint32 distance1 = 0;
    qint32 time1 = 0;
    qint32 distance2 = 0;
    bool dualMode = false;
};

struct AxisRange
{
    double min = 0.0;
    double max = 0.0;

    friend bool operator==(const AxisRange &a, const AxisRange &b)
    {
        return a.min == b.min && a.max == b.max;
    }
};

// Which of the four curves got new contents, and the axis ranges a tick asks for.
struct GraphChange
{
    bool raw1 = false;
    bool raw2 = false;
    bool smooth1 = false;
    bool smooth2 = false;
    std::optional<AxisRange> xRange;
    std::optional<AxisRange> yRange;

    bool anySeries() const { return raw1 || raw2 || smooth1 || smooth2; }
};

// The samples and update rules of the graph, kept apart from the chart so the chart only ever
// receives whole curves. Each tick appends one sample per plotted sensor, trims to the point
// limit in one step, rebuilds the smoothed curves and works out both axis ranges.
class GraphModel
{
public:
    // Milliseconds the X axis spans while every sample shown has one time.
    static constexpr double emptySpanWidth = 1000.0;

    bool autoScroll = true;
    qint32 pointsLimit = 100;
    bool smoothingEnabled = false;
    int smoothing = 5; // 1 to 10
    bool fixedYRange = false;
    bool useAbsoluteTime = false;
    qint64 timeOffset = 0;

    GraphChange update(const GraphInput &input);

    // Empties all four curves; in relative mode while reading, the time base moves to `time1`.
    GraphChange clear(bool isReading, qint32 time1);

    // Recomputes the smoothed curves from the raw ones; does nothing while smoothing is off,
    // and leaves a smoothed curve alone while its raw curve has fewer than two points.
    GraphChange rebuildSmoothed();

    const QList<QPointF> &raw1() const { return rawPoints1; }
    const QList<QPointF> &raw2() const { return rawPoints2; }
    const QList<QPointF> &smooth1() const { return smoothPoints1; }
    const QList<QPointF> &smooth2() const { return smoothPoints2; }

    // The pair on show: smoothed while smoothing is on, raw otherwise.
    const QList<QPointF> &displayed1() const { return smoothingEnabled ? smoothPoints1 : rawPoints1; }
    const QList<QPointF> &displayed2() const { return smoothingEnabled ? smoothPoints2 : rawPoints2; }

private:
    void trim(QList<QPointF> &points) const;

    QList<QPointF> rawPoints1;
    QList<QPointF> rawPoints2;
    QList<QPointF> smoothPoints1;
    QList<QPointF> smoothPoints2;
};
