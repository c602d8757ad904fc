#include "graph/segmentstrokes.h"

#include "graph/strokeband.h"

#include <QAbstractAxis>
#include <QChart>
#include <QGraphicsItem>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRegion>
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
        // A horizontal line adds at most two corners to a convex polygon.
        out.reserve(in.size() + 2);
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
    const auto toRow = [&](double y) { return y * scale + offset; };
    const auto fromRow = [&](double row) { return (row - offset) / scale; };
    // Rows outside the clip are not drawn; leaving them out also keeps a point far outside a
    // range set by hand from making millions of strips.
    const QRectF deviceClip = device.mapRect(clip);
    const double firstRow = std::floor(deviceClip.top()) - 1.0;
    const double endRow = std::ceil(deviceClip.bottom()) + 1.0;

    // Between its caps a stroke is a band of two parallel edges. Where the painter draws on an
    // image this can write to, the band goes straight into it; elsewhere a flat-capped line
    // covers it alike, which the raster engine at least draws row by row.
    QImage *image = StrokeBand::target(*painter);
    const QColor colour = pen.color();
    if (pen.brush().style() != Qt::SolidPattern || colour.alpha() != 255 || device.m11() != scale)
        image = nullptr;
    QRegion bandClip;
    if (image) {
        bandClip = QRegion(QRect(QPoint(qRound(deviceClip.left()), qRound(deviceClip.top())),
                                 QPoint(qRound(deviceClip.right()) - 1, qRound(deviceClip.bottom()) - 1)));
        const QRegion system = painter->paintEngine()->systemClip();
        if (!system.isEmpty())
            bandClip &= system;
    }
    QPen body(pen);
    body.setCapStyle(Qt::FlatCap);
    // Pens are switched only when they change: setting one is not free.
    enum class Using { Pen, Fill, Body } current = Using::Pen;
    painter->setPen(pen);
    const auto use = [&](Using what) {
        if (what != current)
            painter->setPen(what == Using::Pen ? pen : what == Using::Body ? body : QPen(Qt::NoPen));
        current = what;
    };
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF &from = points[i - 1];
        const QPointF &to = points[i];
        const double high = std::min(from.y(), to.y());
        const double low = std::max(from.y(), to.y());
        const double top = std::floor(toRow(high - halfWidth));
        const double bottom = std::ceil(toRow(low + halfWidth));
        // In the order the item draws them, so that overlapping strokes blend alike.
        if (bottom - top <= stripRows) {
            use(Using::Pen);
            painter->drawLine(from, to);
            continue;
        }
        // Whole rows only, so that no pixel is drawn twice: the rows the caps reach are filled
        // from the stroke's outline, the rows between them as a band.
        const double bodyTop = std::clamp(std::ceil(toRow(high + halfWidth)), firstRow, endRow);
        const double bodyBottom = std::clamp(std::floor(toRow(low - halfWidth)), firstRow, endRow);
        QPolygonF outline;
        const auto fillRows = [&](double first, double last) {
            first = std::max(first, firstRow);
            last = std::min(last, endRow);
            if (first >= last)
                return;
            if (outline.isEmpty()) {
                QPainterPath segment(from);
                segment.lineTo(to);
                // A round-capped segment's outline is convex, so each strip of it is one polygon.
                outline = stroker.createStroke(segment).toFillPolygon();
            }
            use(Using::Fill);
            for (double row = first; row < last; row += stripRows) {
                const QPolygonF strip = between(outline, fromRow(row), fromRow(std::min(row + stripRows, last)));
                if (strip.size() >= 3)
                    painter->drawPolygon(strip, Qt::WindingFill);
            }
        };
        if (bodyBottom - bodyTop < 1.0) {
            fillRows(top, bottom);
            continue;
        }
        fillRows(top, bodyTop);
        if (image) {
            StrokeBand::fill(*image, QLineF(device.map(from), device.map(to)), pen.widthF() * scale,
                             int(bodyTop), int(bodyBottom), bandClip, colour.rgba());
        } else {
            painter->setClipRect(clip & QRectF(clip.left(), fromRow(bodyTop), clip.width(),
                                               fromRow(bodyBottom) - fromRow(bodyTop)));
            use(Using::Body);
            painter->drawLine(from, to);
            painter->setClipRect(clip);
        }
        fillRows(bodyBottom, bottom);
    }
    painter->restore();
}
