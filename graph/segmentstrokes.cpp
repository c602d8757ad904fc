#include "graph/segmentstrokes.h"

#include <QAbstractAxis>
#include <QChart>
#include <QGraphicsItem>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QValueAxis>
#include <QXYSeries>

#include <algorithm>
#include <cmath>

namespace {

// The part of the convex polygon `outline` between the horizontal lines y = top and y = bottom.
QPolygonF between(const QPolygonF &outline, double top, double bottom)
{
    const auto cut = [](const QPolygonF &in, double y, bool below) {
        QPolygonF out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF &a = in[i];
            const QPointF &b = in[(i + 1) % in.size()];
            const bool keepA = below ? a.y() >= y : a.y() <= y;
            const bool keepB = below ? b.y() >= y : b.y() <= y;
            if (keepA)
                out.append(a);
            if (keepA != keepB) {
                const double t = (y - a.y()) / (b.y() - a.y());
                out.append(QPointF(a.x() + t * (b.x() - a.x()), y));
            }
        }
        return out;
    };
    return cut(cut(outline, top, true), bottom, false);
}

QValueAxis *valueAxis(const QChart &chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis *> axes = chart.axes(orientation);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.constFirst());
}

} // namespace

SegmentStrokes::SegmentStrokes(QXYSeries *seriesArg, QChart *chartArg, const QGraphicsItem *itemArg)
    : series(seriesArg)
    , chart(chartArg)
    , item(itemArg)
{
}

void SegmentStrokes::draw(QPainter *painter)
{
    const QTransform device = painter->deviceTransform();
    const QValueAxis *axisX = chart ? valueAxis(*chart, Qt::Horizontal) : nullptr;
    const QValueAxis *axisY = chart ? valueAxis(*chart, Qt::Vertical) : nullptr;
    const QPen pen = series ? series->pen() : QPen();
    // Only what the item draws here: a solid line through the points, on a plot that is moved
    // and scaled but not turned, with a pen wider than a pixel (a thinner one the raster engine
    // draws with a cheap line walker of its own).
    if (!axisX || !axisY || device.type() > QTransform::TxScale || pen.style() != Qt::SolidLine
        || pen.isCosmetic() || pen.widthF() * device.m22() <= 1.0 || series->pointsVisible()
        || series->pointLabelsVisible() || series->count() < 2) {
        drawSource(painter);
        return;
    }

    // The points where the item has them: the plot area's size over the axes' ranges, Y
    // pointing down, relative to the plot area's corner, which is where the item sits.
    const QRectF area = chart->plotArea();
    const double deltaX = area.width() / (axisX->max() - axisX->min());
    const double deltaY = area.height() / (axisY->max() - axisY->min());
    const QList<QPointF> values = series->points();
    QPolygonF points(values.size());
    double reach = 0.0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        points[i] = QPointF((values[i].x() - axisX->min()) * deltaX,
                            area.height() - (values[i].y() - axisY->min()) * deltaY);
        if (i > 0)
            reach = std::max(reach, std::abs(points[i].y() - points[i - 1].y()));
    }
    const double scale = device.m22();
    if ((reach + pen.widthF()) * scale <= stripRows) {
        drawSource(painter);
        return;
    }

    // The item's clip: the plot area, widened by the fraction of a pixel that keeps lines along
    // its edges in.
    QRectF clip(QPointF(0, 0), area.size());
    const qreal x1 = item->pos().x() - int(item->pos().x());
    const qreal y1 = item->pos().y() - int(item->pos().y());
    const qreal x2 = (clip.width() + 0.5) - int(clip.width() + 0.5);
    const qreal y2 = (clip.height() + 0.5) - int(clip.height() + 0.5);
    clip.adjust(-x1, -y1, qMax(x1, x2), qMax(y1, y2));

    painter->save();
    painter->setClipRect(clip);
    painter->setBrush(pen.brush());
    const QPainterPathStroker stroker(pen);
    const double offset = device.dy();
    const double halfWidth = pen.widthF() / 2.0;
    bool stroking = true;
    painter->setPen(pen);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF &from = points[i - 1];
        const QPointF &to = points[i];
        const double top = std::floor((std::min(from.y(), to.y()) - halfWidth) * scale + offset);
        const double bottom = std::ceil((std::max(from.y(), to.y()) + halfWidth) * scale + offset);
        // In the order the item draws them, so that overlapping strokes blend alike.
        if (bottom - top <= stripRows) {
            if (!stroking)
                painter->setPen(pen);
            stroking = true;
            painter->drawLine(from, to);
            continue;
        }
        if (stroking)
            painter->setPen(Qt::NoPen);
        stroking = false;
        QPainterPath segment(from);
        segment.lineTo(to);
        // A round-capped segment's outline is convex, so each strip of it is one polygon.
        const QPolygonF outline = stroker.createStroke(segment).toFillPolygon();
        for (double row = top; row < bottom; row += stripRows) {
            const QPolygonF strip = between(outline, (row - offset) / scale,
                                            (std::min(row + stripRows, bottom) - offset) / scale);
            if (strip.size() >= 3)
                painter->drawPolygon(strip, Qt::WindingFill);
        }
    }
    painter->restore();
}
