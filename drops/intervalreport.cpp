/*
 * Builds the per-sensor interval export as text: a header block, a CSV table of the intervals
 * between consecutive drops of the chosen sensor, and summary statistics. Values that a locale may
 * write with commas go through csvField, so the table keeps four columns.
 */
#include "drops/intervalreport.h"

#include "drops/durationformat.h"

#include <algorithm>
#include <limits>

namespace IntervalReport {

// Quoted only when a comma, quote or line break would break the row; inner quotes are doubled, so
// a"b,c becomes "a""b,c".
QString csvField(const QString &value)
{
    const bool needsQuotes = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
                             || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString format(const Header &header, const QList<DropEvent> &events, const QLocale &locale)
{
    QList<DropEvent> drops;
    std::copy_if(events.cbegin(), events.cend(), std::back_inserter(drops),
                 [&header](const DropEvent &e) { return e.sensor == header.sensor; });

    QString text;
    text += QStringLiteral("Drop Measurement Data - Sensor %1\n").arg(header.sensor);
    text += QStringLiteral("Generated: %1\n")
                .arg(header.generated.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    text += QStringLiteral("Sensitivity: %1 mm\n").arg(header.sensitivity);
    text += QStringLiteral("Total drops: %1\n").arg(header.totalDrops);
    text += QStringLiteral("Session duration: %1\n").arg(formatDuration(header.sessionMs));
    text += QLatin1Char('\n');
    text += QStringLiteral("Time [hh:mm:ss.zzz],Interval [ms],Interval [s],Drop Amount [mm]\n");

    // Intervals need pairs, so with fewer than two drops only the header and the column row are
    // written.
    if (drops.size() < 2)
        return text;

    QDateTime previous = drops.first().time;
    qint64 sum = 0;
    qint64 smallest = std::numeric_limits<qint64>::max();
    qint64 largest = 0;
    for (qsizetype k = 1; k < drops.size(); ++k) {
        const DropEvent &drop = drops.at(k);
        // Measured between the wall times in the history, so each row shows the gap since the
        // previous drop; the first drop gets no row of its own.
        const qint64 interval = previous.msecsTo(drop.time);
        text += QStringLiteral("%1,%2,%3,%4\n")
                    .arg(drop.time.toString(QStringLiteral("hh:mm:ss.zzz")))
                    .arg(interval)
                    .arg(csvField(locale.toString(static_cast<double>(interval) / 1000.0, 'f', 3)))
                    .arg(drop.difference);
        sum += interval;
        smallest = std::min(smallest, interval);
        largest = std::max(largest, interval);
        previous = drop.time;
    }

    const qsizetype count = drops.size() - 1;
    const double average = static_cast<double>(sum) / static_cast<double>(count);
    text += QLatin1Char('\n');
    text += QStringLiteral("Summary Statistics\n");
    text += QStringLiteral("Number of intervals: %1\n").arg(count);
    text += QStringLiteral("Average interval: %1 ms\n").arg(locale.toString(average, 'f', 1));
    text += QStringLiteral("Minimum interval: %1 ms\n").arg(smallest);
    text += QStringLiteral("Maximum interval: %1 ms\n").arg(largest);
    // Only a clock set back between drops makes the sum zero or negative; a rate is then
    // meaningless, and inf or nan would read as a measurement.
    if (sum > 0) {
        // Intervals per second of total interval time: 4 intervals over 2000 ms give 2.000 Hz.
        const double frequency = static_cast<double>(count) / (static_cast<double>(sum) / 1000.0);
        text += QStringLiteral("Drop frequency: %1 Hz\n").arg(locale.toString(frequency, 'f', 3));
    } else {
        text += QStringLiteral("Drop frequency: n/a\n");
    }
    return text;
}

} // namespace IntervalReport
