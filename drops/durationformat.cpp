/*
 * Both formats share the hours, minutes and seconds part and differ only in the fraction, which is
 * truncated, not rounded.
 */
#include "drops/durationformat.h"

namespace {

QString hoursMinutesSeconds(qint64 ms)
{
    const QLatin1Char zero('0');
    // Hours are not taken modulo a day, so 90000000 ms gives 25:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, zero)
        .arg(ms % 3600000 / 60000, 2, 10, zero)
        .arg(ms % 60000 / 1000, 2, 10, zero);
}

} // namespace

QString formatStopwatch(qint64 ms)
{
    // Hundredths are truncated: 1239 ms shows as 00:00:01.23.
    return hoursMinutesSeconds(ms) + QLatin1Char('.')
           + QStringLiteral("%1").arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
}

QString formatDuration(qint64 ms)
{
    return hoursMinutesSeconds(ms) + QLatin1Char('.')
           + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
