#pragma once

#include <QLineF>
#include <QRgb>

class QImage;
class QPainter;
class QRegion;

// Fills the part of a straight stroke between its caps, where only its two long edges bound
// it, straight into the image a painter draws on. Each pixel gets the pen's colour over what
// lay there in the share of its area inside the band, as the raster engine's antialiased fill
// gives it (to a level or two of rounding), but a row costs a few arithmetic steps instead of
// the engine's pass through its span pipeline: under data that jumps across the whole plot at
// every sample, those rows are most of what a repaint of the graph costs.
class StrokeBand
{
public:
    // The image `painter` draws on when writing into it is the same as drawing with it: the
    // raster engine on a 32-bit image without alpha or with premultiplied alpha, antialiased,
    // source over at full opacity. Null otherwise.
    static QImage *target(const QPainter &painter);

    // Fills, in the image's device pixels, the rows [firstRow, endRow) of the band `width` wide
    // around `line` with the opaque `colour`, only where `clip` lets through. The line must not
    // be horizontal; the rows must lie between the stroke's caps.
    static void fill(QImage &image, const QLineF &line, double width, int firstRow, int endRow,
                     const QRegion &clip, QRgb colour);
};
