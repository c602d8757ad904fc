#pragma once

#include "curves/curveband.h"
#include "curves/curvedecimator.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QtGlobal>

class CurveBandItem;
class QAbstractSeries;
class QChart;
class QLineSeries;
class QObject;
class QValueAxis;
class QXYSeries;

// One curve of the graph (a sensor's raw or smoothed distances) with the series it can be drawn
// with, and which of them it has on the chart: always one series while it is on the chart. The
// whole series holds every point, except while the curve is on show and has more points than
// the plot has pixel columns: then it holds the points thinned to the columns.
// A smoothed curve drawn thinned takes straight segments in a line series of its own: a spline
// through points less than a pixel apart looks no different, but the chart fills a spline's
// whole outline at once, which for a dense curve takes seconds.
class ChartCurve
{
public:
    // How a curve with more points than the plot has pixel columns is drawn: its thinned
    // series, on the chart but transparent, under a band filled over what its stroke covers in
    // each column (CurveBandItem; a curve whose time goes back somewhere is drawn thinned
    // instead), the thinned series stroked by the chart (CurveDecimator), or whole, every point
    // stroked. A curve that fits the columns is always drawn whole.
    enum class Form { Whole, Thinned, Band };

    // Where the curve is drawn. `layer` orders the bands of the curves: a band of a higher
    // layer lies over one of a lower layer.
    struct Place
    {
        QChart *chart = nullptr;
        QValueAxis *axisX = nullptr;
        QValueAxis *axisY = nullptr;
        int layer = 0;
    };
    // How the next points are to be drawn.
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
    ~ChartCurve();
    Q_DISABLE_COPY_MOVE(ChartCurve)

    // The series the curve has on the chart now; null while it is off the chart.
    QXYSeries *onChart() const { return placed; }
    // The band drawn in the series' place, or null while the series draws itself.
    const CurveBandItem *band() const;
    Form drawnForm() const { return form; }

    // Gives the curve its points. A curve on show takes its place on the chart with the series
    // of the form it is drawn in, joining it empty so that the series is laid out once, with
    // its points; a curve off show keeps every point. Returns whether its series on the chart
    // changed.
    bool setPoints(const QList<QPointF> &points, const Layout &layout);

    // Joins the chart in the form it is drawn in, unless it is there already.
    void putOn(bool visible);
    // Leaves the chart.
    void takeOff();
    // Joins the chart again with the series it had there: drawn over every curve on it.
    void putBack(bool visible);
    void setVisible(bool visible);
    // Empties the series on the chart, for a curve about to get new points: each axis change
    // lays out every series on the chart again, and an empty one costs nothing.
    void emptyOnChart();
    // The whole series' pen, for the thinned series and as the band's colour.
    void restyle();

private:
    QXYSeries *seriesFor(Form drawn) const;
    void join(QXYSeries *series, bool visible);
    void place(QXYSeries *series, bool visible);
    // The band, or the series itself, draws the curve.
    void showBand(const QList<CurveBand::Outline> *parts);

    Place where;
    QObject *owner;
    QXYSeries *wholeSeries;
    QLineSeries *thinnedSeries;
    QPointer<CurveBandItem> bandItem;
    Form form = Form::Whole;
    QXYSeries *placed = nullptr;
    // What Qt Charts drew each series on the chart with. It deletes that later once the series
    // leaves, and until then any change to the series (its pen, say) reaches that item, which
    // then works with the chart the series has left: a crash. Those items go at once instead.
    QHash<QAbstractSeries *, QList<QPointer<QObject>>> drawnBy;
};
