#pragma once

#include <QGraphicsEffect>
#include <QPointer>

class QChart;
class QGraphicsItem;
class QXYSeries;

// Draws a line series' item for Qt Charts, segment by segment with the series' pen as the item
// itself does, but draws a segment taller than a strip of device pixel rows in whole rows: the
// rows its round caps reach are filled from its outline in strips, the rows between them as a
// band (StrokeBand). The raster engine's antialiased fill goes over an outline once for every
// strip of rows its cell buffer holds, so a stroke's cost grows with the square of its height:
// under data that jumps across the whole plot at every sample, those strokes are most of what a
// repaint costs. Each part owns whole pixel rows, so it shows what the whole stroke shows there,
// give or take the rounding of where a strip cuts the outline (a level or two of an edge
// pixel's shade). A curve without tall segments is left to the item.
class SegmentStrokes : public QGraphicsEffect
{
    Q_OBJECT

public:
    // `item` is the one `chart` draws `series` with; it takes this effect.
    SegmentStrokes(QXYSeries *series, QChart *chart, const QGraphicsItem *item);

    // Device pixel rows a stroke may span before it is filled in strips of this many rows.
    static constexpr int stripRows = 32;

protected:
    void draw(QPainter *painter) override;

private:
    QPointer<QXYSeries> series;
    QPointer<QChart> chart;
    const QGraphicsItem *item;
};
