#pragma once

#include <QList>
#include <QtGlobal>

// What a sensor's drop intervals look like together: how many, their mean, median, standard
// deviation, least and greatest.
struct IntervalStats
{
    qsizetype count = 0;
    double mean = 0;
    double median = 0;
    // Of the sample (n − 1 in the divisor), as spreadsheets' STDEV gives it; 0 for one interval.
    double standardDeviation = 0;
    qint64 minimum = 0;
    qint64 maximum = 0;

    // Zeros for no intervals.
    static IntervalStats of(const QList<qint64> &intervalsMs);
};
