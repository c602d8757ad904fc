#pragma once

#include <QList>
#include <QtGlobal>

#include <vector>

// The intervals counted in bins of equal whole-millisecond width from the least interval on:
// bin i holds the intervals in [from + i·width, from + (i+1)·width).
struct IntervalHistogram
{
    qint64 from = 0;
    qint64 width = 1;
    std::vector<qsizetype> counts;

    // At most `maxBins` bins (at least one), about the square root of the number of intervals,
    // and never narrower than 1 ms. No bins for no intervals.
    static IntervalHistogram of(const QList<qint64> &intervalsMs, int maxBins);
};
