#pragma once

#include "curves/curveband.h"
#include "curves/curvedecimator.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QtGlobal>

class QAbstractSeries;
class QAreaSeries;
class QChart;
class QLineSeries;
class QObject;
class QPen;
class QValueAxis;
class QXYSeries;

// One curve of the graph (a sensor's raw or smoothed distances) with the series it can be drawn
// with, and what of them it has on the chart. The whole series holds every point, except while
// the curve is on show and drawn thinned or as a band: then it holds the thinned points.
// A smoothed curve drawn thinned takes straight segments in a line series of its own: a spline
// through points less than a pixel apart looks no different, but the chart fills a spline's
// whole outline at once, which for a dense curve takes seconds.
class ChartCurve
{
public:
    // How a curve with more points than the plot has pixel columns is drawn: as a band filled
    // over what its stroke covers in each column (CurveBand; a curve whose time goes back
    // somewhere is drawn thinned instead), as straight segments through its thinned points
    // (CurveDecimator), or whole, every point stroked. A curve that fits the columns is always
    // drawn whole.
    enum class Form { Whole, Thinned, Band };

    // Where the curve is drawn and how the next points are to be drawn.
    struct Place
    {
        QChart *chart = nullptr;
        QValueAxis *axisX = nullptr;
        QValueAxis *axisY = nullptr;
    };
    struct Layout
    {
        bool onShow = false;      // the curve of its sensor that the chart draws
        bool visible = true;      // as "Show Series" says, for a curve joining the chart
        Form denseForm = Form::Band;
        CurveDecimator::Columns columns;
        CurveBand::Frame frame;   // all but the pen's width
        double pixelRatio = 1.0;  // device pixels per plot unit
    };

    // `thinned` is `whole` for a raw curve. Series off the chart are parked under `owner`, so
    // they go with it; on the chart they belong to the chart.
    ChartCurve(const Place &place, QObject *owner, QXYSeries *whole, QLineSeries *thinned);
    Q_DISABLE_COPY_MOVE(ChartCurve)

    // What the curve has on the chart now: the parts of its band or its one line series; none
    // while it is off the chart.
    const QList<QAbstractSeries *> &onChart() const { return placed; }

    // Gives the curve its points. A curve on show takes its place on the chart in the form it
    // is drawn in, joining it empty so that each series is laid out once, with its points;
    // a curve off show keeps every point. Returns whether what it has on the chart changed.
    bool setPoints(const QList<QPointF> &points, const Layout &layout);

    // Joins the chart in the form it is drawn in, unless it is there already.
    void putOn(bool visible);
    // Leaves the chart.
    void takeOff();
    // Joins the chart again with what it had there: drawn over every curve on it.
    void putBack(bool visible);
    void setVisible(bool visible);
    // Empties what the curve has on the chart, for a curve about to get new points: each axis
    // change lays out every series on the chart again, and an empty one costs nothing.
    void emptyOnChart();
    // The whole series' pen, for the thinned series and as the band's colour.
    void restyle();

private:
    QList<QAbstractSeries *> drawnSeries() const;
    QAreaSeries *newBandPart();
    void join(QAbstractSeries *series, bool visible);
    void place(const QList<QAbstractSeries *> &coming, bool visible);

    Place where;
    QObject *owner;
    QXYSeries *wholeSeries;
    QLineSeries *thinnedSeries;
    QList<QAreaSeries *> band; // side by side; each one's boundaries are its children
    Form drawnForm = Form::Whole;
    QList<QAbstractSeries *> placed;
    // What Qt Charts drew each series on the chart with. It deletes that later once the series
    // leaves, and until then any change to the series (its pen, say) reaches that item, which
    // then works with the chart the series has left: a crash. Those items go at once instead.
    QHash<QAbstractSeries *, QList<QPointer<QObject>>> drawnBy;
};
