/*
 * Sorts one copy of the intervals for the least, the greatest and the median, then takes the mean
 * and the sample standard deviation in two passes.
 */
#include "review/intervalstats.h"

#include <algorithm>
#include <cmath>

IntervalStats IntervalStats::of(const QList<qint64> &intervalsMs)
{
    IntervalStats stats;
    stats.count = intervalsMs.size();
    if (intervalsMs.isEmpty())
        return stats;

    std::vector<qint64> sorted(intervalsMs.cbegin(), intervalsMs.cend());
    std::sort(sorted.begin(), sorted.end());
    stats.minimum = sorted.front();
    stats.maximum = sorted.back();
    const std::size_t n = sorted.size();
    // An even count averages the middle two values: 1, 2, 4, 10 gives 3.
    stats.median = n % 2 == 1 ? double(sorted[n / 2])
                              : (double(sorted[n / 2 - 1]) + double(sorted[n / 2])) / 2.0;

    // Two passes: the differences from the mean keep their precision for long recordings.
    double sum = 0;
    for (const qint64 interval : sorted)
        sum += double(interval);
    stats.mean = sum / double(n);
    // One interval leaves the deviation at 0, where n − 1 would make the divisor zero.
    if (n > 1) {
        double squares = 0;
        for (const qint64 interval : sorted)
            squares += (double(interval) - stats.mean) * (double(interval) - stats.mean);
        stats.standardDeviation = std::sqrt(squares / double(n - 1));
    }
    return stats;
}
