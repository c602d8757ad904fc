#include "graph/chartcurve.h"

#include "graph/curvebanditem.h"

#include <QChart>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsItem>
#include <QLineSeries>
#include <QPen>
#include <QSet>
#include <QValueAxis>

#include <optional>

namespace {

// Every item under `root`, however deep.
QSet<QGraphicsItem *> descendants(const QGraphicsItem *root)
{
    QSet<QGraphicsItem *> items;
    QList<QGraphicsItem *> pending = root->childItems();
    while (!pending.isEmpty()) {
        QGraphicsItem *item = pending.takeLast();
        items.insert(item);
        pending.append(item->childItems());
    }
    return items;
}

} // namespace

ChartCurve::ChartCurve(const Place &placeArg, QObject *ownerArg, QXYSeries *whole,
                       QLineSeries *thinned)
    : where(placeArg)
    , owner(ownerArg)
    , wholeSeries(whole)
    , thinnedSeries(thinned)
{
    wholeSeries->setParent(owner);
    thinnedSeries->setParent(owner);
}

ChartCurve::~ChartCurve()
{
    delete bandItem.data();
}

const CurveBandItem *ChartCurve::band() const
{
    return form == Form::Band && placed ? bandItem.data() : nullptr;
}

bool ChartCurve::setPoints(const QList<QPointF> &points, const Layout &layout)
{
    // A curve off show keeps every point; it is thinned when it comes on show.
    const bool dense = layout.onShow && layout.denseForm != Form::Whole
                       && CurveDecimator::thins(points.size(), layout.columns);
    const QList<QPointF> drawnPoints = dense ? CurveDecimator::decimate(points, layout.columns)
                                             : points;
    // The thinned curve reaches as high and as low as the whole one in every column, so its
    // band is the whole curve's for a fraction of the work.
    std::optional<QList<CurveBand::Outline>> outline;
    if (dense && layout.denseForm == Form::Band) {
        CurveBand::Frame frame = layout.frame;
        frame.penWidth = wholeSeries->pen().widthF() * layout.pixelRatio;
        outline = CurveBand::outline(drawnPoints, frame);
    }
    form = !dense ? Form::Whole : outline ? Form::Band : Form::Thinned;

    bool moved = false;
    if (layout.onShow) {
        QXYSeries *coming = seriesFor(form);
        if (coming != placed) {
            place(coming, layout.visible);
            moved = true;
        }
    }

    wholeSeries->replace(drawnPoints);
    if (thinnedSeries != wholeSeries)
        thinnedSeries->replace(drawnPoints);
    showBand(outline ? &*outline : nullptr);
    return moved;
}

QXYSeries *ChartCurve::seriesFor(Form drawn) const
{
    return drawn == Form::Whole ? wholeSeries : thinnedSeries;
}

void ChartCurve::showBand(const QList<CurveBand::Outline> *parts)
{
    const bool banded = parts && placed && form == Form::Band;
    if (banded) {
        if (!bandItem) {
            bandItem = new CurveBandItem(where.chart, where.layer);
            bandItem->setColour(wholeSeries->pen().color());
        }
        bandItem->setBand(*parts, placed);
        bandItem->setVisible(placed->isVisible());
    } else if (bandItem) {
        bandItem->setVisible(false);
        bandItem->setBand({}, nullptr);
    }
    // The series stays on the chart with its thinned points, drawing nothing under its band.
    if (placed && placed->opacity() != (banded ? 0.0 : 1.0))
        placed->setOpacity(banded ? 0.0 : 1.0);
}

void ChartCurve::join(QXYSeries *series, bool visible)
{
    // The chart makes the series' item as the series joins.
    const QSet<QGraphicsItem *> before = descendants(where.chart);
    where.chart->addSeries(series);
    const QSet<QGraphicsItem *> made = descendants(where.chart).subtract(before);
    QList<QPointer<QObject>> &items = drawnBy[series];
    for (QGraphicsItem *item : made) {
        if (made.contains(item->parentItem()))
            continue;
        if (auto *object = dynamic_cast<QObject *>(item))
            items.append(object);
    }
    series->attachAxis(where.axisX);
    series->attachAxis(where.axisY);
    series->setVisible(visible);
}

void ChartCurve::place(QXYSeries *series, bool visible)
{
    // Swapped before the new points arrive, and joining the chart empty: a series is laid out
    // once, with its new points, and a spline never with a dense curve.
    takeOff();
    series->clear();
    join(series, visible);
    placed = series;
}

void ChartCurve::putOn(bool visible)
{
    if (placed)
        return;
    // Without points for a band yet, the series draws itself.
    if (form == Form::Band)
        form = Form::Thinned;
    place(seriesFor(form), visible);
    showBand(nullptr);
}

void ChartCurve::takeOff()
{
    if (!placed)
        return;
    where.chart->removeSeries(placed);
    placed->setParent(owner);
    const QList<QPointer<QObject>> items = drawnBy.take(placed);
    for (const QPointer<QObject> &item : items) {
        if (item)
            QCoreApplication::sendPostedEvents(item, QEvent::DeferredDelete);
    }
    placed = nullptr;
    if (bandItem)
        bandItem->setVisible(false);
}

void ChartCurve::putBack(bool visible)
{
    QXYSeries *series = placed;
    if (!series)
        return;
    takeOff();
    join(series, visible);
    placed = series;
    if (form == Form::Band && bandItem)
        bandItem->setVisible(visible);
}

void ChartCurve::setVisible(bool visible)
{
    if (!placed)
        return;
    placed->setVisible(visible);
    if (form == Form::Band && bandItem)
        bandItem->setVisible(visible);
}

void ChartCurve::emptyOnChart()
{
    if (placed)
        placed->clear();
}

void ChartCurve::restyle()
{
    if (thinnedSeries != wholeSeries)
        thinnedSeries->setPen(wholeSeries->pen());
    if (bandItem)
        bandItem->setColour(wholeSeries->pen().color());
}
