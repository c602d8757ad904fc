#include "graph/chartcurve.h"

#include "graph/segmentstrokes.h"

#include <QAreaSeries>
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

// A band is the area the curve's pen covers: filled in the pen's colour, without an outline of
// its own.
void styleBand(QAreaSeries *band, const QPen &pen)
{
    band->setPen(Qt::NoPen);
    band->setBrush(pen.color());
}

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

// Leaves a series of any of the curve forms without points.
void empty(QAbstractSeries *series)
{
    if (auto *xy = qobject_cast<QXYSeries *>(series)) {
        xy->clear();
    } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
        area->upperSeries()->clear();
        area->lowerSeries()->clear();
    }
}

} // namespace

ChartCurve::ChartCurve(const Place &place, QObject *ownerArg, QXYSeries *whole,
                       QLineSeries *thinned)
    : where(place)
    , owner(ownerArg)
    , wholeSeries(whole)
    , thinnedSeries(thinned)
{
    wholeSeries->setParent(owner);
    thinnedSeries->setParent(owner);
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
        while (outline && band.size() < outline->size())
            band.append(newBandPart());
    }
    drawnForm = !dense ? Form::Whole : outline ? Form::Band : Form::Thinned;

    bool moved = false;
    if (layout.onShow) {
        const QList<QAbstractSeries *> coming = drawnSeries();
        if (coming != placed) {
            place(coming, layout.visible);
            moved = true;
        }
    }

    wholeSeries->replace(drawnPoints);
    if (thinnedSeries != wholeSeries)
        thinnedSeries->replace(drawnPoints);
    for (qsizetype part = 0; part < band.size(); ++part) {
        QLineSeries *upper = band[part]->upperSeries();
        QLineSeries *lower = band[part]->lowerSeries();
        if (outline && part < outline->size()) {
            upper->replace(outline->at(part).upper);
            lower->replace(outline->at(part).lower);
        } else if (upper->count() > 0 || lower->count() > 0) {
            upper->clear();
            lower->clear();
        }
    }
    return moved;
}

QList<QAbstractSeries *> ChartCurve::drawnSeries() const
{
    switch (drawnForm) {
    case Form::Thinned:
        return {thinnedSeries};
    case Form::Band:
        return QList<QAbstractSeries *>(band.cbegin(), band.cend());
    case Form::Whole:
        break;
    }
    return {wholeSeries};
}

QAreaSeries *ChartCurve::newBandPart()
{
    auto *part = new QAreaSeries(owner);
    part->setUpperSeries(new QLineSeries(part));
    part->setLowerSeries(new QLineSeries(part));
    styleBand(part, wholeSeries->pen());
    return part;
}

void ChartCurve::join(QAbstractSeries *series, bool visible)
{
    // The chart makes the series' item as the series joins.
    const QSet<QGraphicsItem *> before = descendants(where.chart);
    where.chart->addSeries(series);
    const QSet<QGraphicsItem *> made = descendants(where.chart).subtract(before);
    QList<QPointer<QObject>> &items = drawnBy[series];
    for (QGraphicsItem *item : made) {
        if (made.contains(item->parentItem()))
            continue;
        auto *object = dynamic_cast<QObject *>(item);
        if (!object)
            continue;
        items.append(object);
        // The item a line series is stroked with (its class is Qt Charts' own; under another
        // name the item keeps its own painting).
        if (series->type() == QAbstractSeries::SeriesTypeLine
            && qstrcmp(object->metaObject()->className(), "LineChartItem") == 0) {
            item->setGraphicsEffect(
                new SegmentStrokes(static_cast<QXYSeries *>(series), where.chart, item));
        }
    }
    series->attachAxis(where.axisX);
    series->attachAxis(where.axisY);
    series->setVisible(visible);
}

void ChartCurve::place(const QList<QAbstractSeries *> &coming, bool visible)
{
    // Swapped before the new points arrive, and joining the chart empty: a series is laid out
    // once, with its new points, and a spline never with a dense curve.
    takeOff();
    for (QAbstractSeries *series : coming) {
        empty(series);
        join(series, visible);
    }
    placed = coming;
}

void ChartCurve::putOn(bool visible)
{
    if (placed.isEmpty())
        place(drawnSeries(), visible);
}

void ChartCurve::takeOff()
{
    for (QAbstractSeries *series : std::as_const(placed)) {
        where.chart->removeSeries(series);
        series->setParent(owner);
        const QList<QPointer<QObject>> items = drawnBy.take(series);
        for (const QPointer<QObject> &item : items) {
            if (item)
                QCoreApplication::sendPostedEvents(item, QEvent::DeferredDelete);
        }
    }
    placed.clear();
}

void ChartCurve::putBack(bool visible)
{
    const QList<QAbstractSeries *> series = placed;
    takeOff();
    for (QAbstractSeries *one : series)
        join(one, visible);
    placed = series;
}

void ChartCurve::setVisible(bool visible)
{
    for (QAbstractSeries *series : std::as_const(placed))
        series->setVisible(visible);
}

void ChartCurve::emptyOnChart()
{
    for (QAbstractSeries *series : std::as_const(placed))
        empty(series);
}

void ChartCurve::restyle()
{
    if (thinnedSeries != wholeSeries)
        thinnedSeries->setPen(wholeSeries->pen());
    for (QAreaSeries *part : std::as_const(band))
        styleBand(part, wholeSeries->pen());
}
