/*
 * Draws a chart's axis lines in place of the chart's own, from a pixmap aligned to whole device
 * pixels. adopt() takes over the chart's bounds, collects the child groups that hold only line
 * items, makes them transparent and sits half a step below the lowest of them; paint() repeats it
 * before each draw. The lines of the visible groups are drawn into the pixmap again only when
 * they, the painter's transform or the pixel ratio change; otherwise the cached pixmap is reused.
 */
#include "graph/axislines.h"

#include <QGraphicsItemGroup>
#include <QGraphicsLineItem>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A group of the chart's that holds lines and nothing else.
bool holdsLinesOnly(const QGraphicsItem *item)
{
    // A group with any child that is not a line, or with no child at all, is left alone.
    if (!qgraphicsitem_cast<const QGraphicsItemGroup *>(item))
        return false;
    const QList<QGraphicsItem *> children = item->childItems();
    return !children.isEmpty() && std::all_of(children.cbegin(), children.cend(), [](QGraphicsItem *child) {
        return qgraphicsitem_cast<QGraphicsLineItem *>(child) != nullptr;
    });
}

} // namespace

AxisLines::AxisLines(QGraphicsItem *chartArg)
    : QGraphicsItem(chartArg)
    , chart(chartArg)
{
    adopt();
}

QRectF AxisLines::boundingRect() const
{
    return bounds;
}

void AxisLines::adopt()
{
    const QRectF chartBounds = chart->boundingRect();
    if (chartBounds != bounds) {
        // Geometry must be announced before the bounds change, so that the scene drops the old
        // extent.
        prepareGeometryChange();
        bounds = chartBounds;
    }
    // The chart keeps each axis's lines, labels and title in groups of its own, drawn in the
    // order childItems() lists them.
    groups.clear();
    double below = std::numeric_limits<double>::max();
    const QList<QGraphicsItem *> children = chart->childItems();
    for (QGraphicsItem *child : children) {
        if (!holdsLinesOnly(child))
            continue;
        groups.append(static_cast<QGraphicsItemGroup *>(child));
        // Opacity, not visibility, hides them, because visibleLines() still follows each group's
        // isVisible() to draw only the axes the chart shows.
        if (child->opacity() != 0.0)
            child->setOpacity(0.0);
        below = std::min(below, child->zValue());
    }
    // The z value goes half below the lowest group's; with no group found it stays as it was.
    if (below != std::numeric_limits<double>::max() && zValue() != below - 0.5)
        setZValue(below - 0.5);
}

QList<AxisLines::Line> AxisLines::visibleLines() const
{
    QList<Line> lines;
    // Each line's transform maps its item's coordinates through the scene into this item's.
    const QTransform toThis = sceneTransform().inverted();
    for (const QGraphicsItemGroup *group : groups) {
        if (!group->isVisible())
            continue;
        const QList<QGraphicsItem *> children = group->childItems();
        for (const QGraphicsItem *child : children) {
            const auto *item = qgraphicsitem_cast<const QGraphicsLineItem *>(child);
            if (!item || !item->isVisible())
                continue;
            lines.append({item->line(), item->pen(), item->sceneTransform() * toThis});
        }
    }
    return lines;
}

void AxisLines::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    adopt();
    const QList<Line> lines = visibleLines();
    if (lines.isEmpty())
        return;
    // Whole device pixels from the picture's corner, as the lines would have been drawn.
    const QTransform toDevice = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (lines != drawn || toDevice != drawnDevice || picture.isNull()
        || picture.devicePixelRatio() != ratio) {
        QRectF area;
        for (const Line &line : lines) {
            // Each stroke's box grows on every side by its pen width (at least 1) plus 1.
            const double reach = std::max(1.0, line.pen.widthF()) + 1.0;
            area |= (line.transform * toDevice)
                        .mapRect(QRectF(line.line.p1(), line.line.p2()).normalized())
                        .adjusted(-reach, -reach, reach, reach);
        }
        // Scaled to physical pixels and widened to whole ones: at ratio 1.5 a left edge at 10.2
        // becomes pixel 15, and pictureAt becomes 10.
        const QRect pixels = QRectF(area.topLeft() * ratio, area.bottomRight() * ratio).toAlignedRect();
        pictureAt = QPointF(pixels.topLeft()) / ratio;
        picture = QPixmap(pixels.size());
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter picturePainter(&picture);
        picturePainter.setRenderHints(painter->renderHints());
        const QTransform shift = QTransform::fromTranslate(-pictureAt.x(), -pictureAt.y());
        for (const Line &line : lines) {
            picturePainter.setWorldTransform(line.transform * toDevice * shift);
            picturePainter.setPen(line.pen);
            picturePainter.drawLine(line.line);
        }
        drawn = lines;
        drawnDevice = toDevice;
        ++made;
    }
    painter->save();
    // With the identity transform the pixmap lands on device coordinates one to one, unscaled.
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(pictureAt, picture);
    painter->restore();
}
