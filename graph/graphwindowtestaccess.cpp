/*
 * Reaches into a graph window's private dense-curve form and shown curves for tests; changing the
 * form pushes every series again, while the getters only read.
 */
#include "graph/graphwindowtestaccess.h"

#include "graph/graphwindow.h"

void GraphWindowTestAccess::setDenseCurveForm(GraphWindow &window, ChartCurve::Form form)
{
    window.denseForm = form;
    // Pushes all series at once so the chart is rebuilt with the form just set.
    window.pushAllSeries();
}

ChartCurve::Form GraphWindowTestAccess::denseCurveForm(const GraphWindow &window)
{
    return window.denseForm;
}

QXYSeries *GraphWindowTestAccess::seriesOnChart(const GraphWindow &window, int sensor)
{
    return window.shownCurve(sensor).onChart();
}

const CurveBandItem *GraphWindowTestAccess::band(const GraphWindow &window, int sensor)
{
    return window.shownCurve(sensor).band();
}
