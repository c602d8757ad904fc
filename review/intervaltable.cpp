/*
 * Writes the table: the header, then for sensor 1 and then sensor 2, one row for each drop after
 * that sensor's first, with the milliseconds since its previous drop in the list.
 */
#include "review/intervaltable.h"

#include <QLocale>

namespace IntervalTable {

QString header()
{
    return QStringLiteral("sensor,time,interval_ms\n");
}

QString format(const QList<DropEvent> &events, int sensor)
{
    // The C locale: ASCII digits and the Gregorian calendar, whatever the user's locale.
    const QLocale c = QLocale::c();
    const QString timeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
    QString text = header();
    // Any sensor other than 0, 1 or 2 leaves just the header.
    for (int s = 1; s <= 2; ++s) {
        if (sensor != 0 && sensor != s)
            continue;
        // Reset for each sensor: three drops of sensor 1 give two rows, because the first drop
        // only starts the count.
        const DropEvent *previous = nullptr;
        for (const DropEvent &drop : events) {
            if (drop.sensor != s)
                continue;
            if (previous) {
                text += QString::number(s) + u',' + c.toString(drop.time, timeFormat) + u','
                        + QString::number(previous->time.msecsTo(drop.time)) + u'\n';
            }
            previous = &drop;
        }
    }
    return text;
}

} // namespace IntervalTable
