#pragma once

#include "curves/curvedecimator.h"

#include <QList>
#include <QPointF>

#include <optional>

// What a curve stroked with a round-capped pen covers, as a band filled between two boundary
// lines. Per device pixel column the band spans what the pen covers on the column's centre line:
// every point within half the pen's width of the polyline, so the segments that cross into the
// column, their caps and their slant count as the pen draws them. That span holds across the
// whole column, to within a quarter of a pixel, so a spike one column wide keeps its full height;
// where neighbouring columns differ by less than half a pixel a boundary runs straight on across
// them instead of stepping. Filling the band costs a polygon of a few points per column at most,
// where stroking the curve costs one stroke per segment.
class CurveBand
{
public:
    // How the curve's data maps onto the device pixels of the plot.
    struct Frame
    {
        CurveDecimator::Columns columns; // X onto pixel columns
        double yMin = 0.0;
        double yMax = 0.0;
        double height = 0.0;   // device pixels from yMin to yMax
        double penWidth = 0.0; // device pixels
        // The band comes in parts of this many columns side by side (the last one narrower),
        // each drawn as a polygon of its own; 0: in one part.
        int columnsPerPart = 0;
    };

    // One part of the band in data coordinates, both boundaries from left to right. A part with
    // no column of the curve in it is empty.
    struct Outline
    {
        QList<QPointF> upper;
        QList<QPointF> lower;
    };

    // The parts of the band of the polyline through `points`, from left to right, as many as the
    // plot's columns make; none when the curve cannot be drawn as a band: X goes back somewhere
    // (a pixel column could then hold pieces of the curve with a gap between them), a coordinate
    // is not finite, or the frame has no size or no range.
    static std::optional<QList<Outline>> outline(const QList<QPointF> &points, const Frame &frame);
};
