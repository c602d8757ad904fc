/*
 * Fixes the bin width first, for about √n bins limited to 1..maxBins across the least to the
 * greatest interval, and then counts each interval into its bin.
 */
#include "review/intervalhistogram.h"

#include <algorithm>
#include <cmath>

IntervalHistogram IntervalHistogram::of(const QList<qint64> &intervalsMs, int maxBins)
{
    IntervalHistogram histogram;
    if (intervalsMs.isEmpty())
        return histogram;
    const auto [low, high] = std::minmax_element(intervalsMs.cbegin(), intervalsMs.cend());
    // The +1 makes equal intervals give range 1, and so one bin.
    const qint64 range = *high - *low + 1;
    const qint64 wanted = std::clamp<qint64>(
        qint64(std::ceil(std::sqrt(double(intervalsMs.size())))), 1, std::max(1, maxBins));
    histogram.from = *low;
    // Ten intervals from 100 to 129 ms: range 30, wanted ⌈√10⌉ = 4, width ⌈30/4⌉ = 8, and ⌈30/8⌉ =
    // 4 bins, the last [124, 132).
    histogram.width = std::max<qint64>(1, (range + wanted - 1) / wanted);
    histogram.counts.assign(std::size_t((range + histogram.width - 1) / histogram.width), 0);
    for (const qint64 interval : intervalsMs)
        ++histogram.counts[std::size_t((interval - histogram.from) / histogram.width)];
    return histogram;
}
