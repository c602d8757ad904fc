#include "graph/curvebanditem.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QPolygonF>
#include <QValueAxis>
#include <QXYSeries>

CurveBandItem::CurveBandItem(QChart *chartArg, int layer)
    : chart(chartArg)
{
    // Above the chart and all it draws: the band takes the place of a series, which the chart
    // draws over its grid.
    setZValue(chart->zValue() + 1 + layer);
    // Only drawn: clicks and hovering go to the chart beneath, as they would with the series.
    setAcceptedMouseButtons(Qt::NoButton);
    if (QGraphicsScene *scene = chart->scene())
        scene->addItem(this);
    bounds = plotArea();
}

QRectF CurveBandItem::plotArea() const
{
    return chart ? chart->mapRectToScene(chart->plotArea()) : QRectF();
}

void CurveBandItem::followChart()
{
    const QRectF area = plotArea();
    if (area != bounds) {
        prepareGeometryChange();
        bounds = area;
    }
}

void CurveBandItem::setBand(const QList<CurveBand::Outline> &parts, QXYSeries *seriesArg)
{
    band = parts;
    series = seriesArg;
    followChart();
    update();
}

void CurveBandItem::setColour(const QColor &colour)
{
    if (colour == fill)
        return;
    fill = colour;
    update();
}

QRectF CurveBandItem::boundingRect() const
{
    return bounds;
}

void CurveBandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!chart || !series || series->chart() != chart || band.isEmpty())
        return;
    // Values map linearly onto the plot area: where the chart puts two corners of the axes'
    // ranges says where it puts everything. Offsets from a corner keep the precision of times
    // far from zero.
    const QValueAxis *axisX = nullptr;
    const QValueAxis *axisY = nullptr;
    const QList<QAbstractAxis *> attached = series->attachedAxes();
    for (QAbstractAxis *axis : attached) {
        if (auto *value = qobject_cast<QValueAxis *>(axis))
            (value->orientation() == Qt::Horizontal ? axisX : axisY) = value;
    }
    if (!axisX || !axisY || !(axisX->max() > axisX->min()) || !(axisY->max() > axisY->min()))
        return;
    const QPointF low(axisX->min(), axisY->min());
    const QPointF high(axisX->max(), axisY->max());
    const QPointF from = chart->mapToPosition(low, series);
    const QPointF to = chart->mapToPosition(high, series);
    const double scaleX = (to.x() - from.x()) / (high.x() - low.x());
    const double scaleY = (to.y() - from.y()) / (high.y() - low.y());
    const QTransform toScene = chart->sceneTransform();
    const auto place = [&](const QPointF &p) {
        return toScene.map(QPointF(from.x() + (p.x() - low.x()) * scaleX,
                                   from.y() + (p.y() - low.y()) * scaleY));
    };

    painter->save();
    painter->setClipRect(bounds, Qt::IntersectClip);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    QPolygonF polygon;
    for (const CurveBand::Outline &part : std::as_const(band)) {
        if (part.upper.isEmpty() || part.lower.isEmpty())
            continue;
        polygon.clear();
        polygon.reserve(part.upper.size() + part.lower.size());
        for (const QPointF &p : part.upper)
            polygon.append(place(p));
        for (auto p = part.lower.crbegin(); p != part.lower.crend(); ++p)
            polygon.append(place(*p));
        painter->drawPolygon(polygon, Qt::WindingFill);
    }
    painter->restore();
}
