#pragma once

#include "graph/chartcurve.h"

class CurveBandItem;
class GraphWindow;
class QXYSeries;

// What tests and benchmarks reach inside a graph window and users never do: the form dense
// curves are drawn in, for comparing the forms, and what is on the chart for each sensor.
class GraphWindowTestAccess
{
public:
    static void setDenseCurveForm(GraphWindow &window, ChartCurve::Form form);
    static ChartCurve::Form denseCurveForm(const GraphWindow &window);

    // The curve on show for sensor 1 or 2 (smoothed or raw): its one series on the chart, and
    // the band drawn in its place (null while the series draws itself).
    static QXYSeries *seriesOnChart(const GraphWindow &window, int sensor);
    static const CurveBandItem *band(const GraphWindow &window, int sensor);
};
