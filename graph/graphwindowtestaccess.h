#pragma once

#include "graph/chartcurve.h"

#include <QList>

class AxisLines;
class GraphWindow;
class QAbstractSeries;

// What tests and benchmarks reach inside a graph window and users never do: the form dense
// curves are drawn in, for comparing the forms, and what is on the chart for each sensor.
class GraphWindowTestAccess
{
public:
    static void setDenseCurveForm(GraphWindow &window, ChartCurve::Form form);
    static ChartCurve::Form denseCurveForm(const GraphWindow &window);

    // The curve on show for sensor 1 or 2 (smoothed or raw) in the form it is drawn in now: the
    // parts of its band, or its one line series.
    static QList<QAbstractSeries *> seriesOnChart(const GraphWindow &window, int sensor);

    // The item that draws the axes' lines, once the chart has laid itself out.
    static AxisLines *axisLines(const GraphWindow &window);
};
