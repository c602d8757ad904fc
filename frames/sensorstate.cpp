/*
 * Splits a millisecond count into minutes, seconds and milliseconds and formats them as
 * zero-padded mm:ss.zzz.
 */
#include "frames/sensorstate.h"

SensorState SensorState::fromReading(qint32 distanceMm, qint32 timeMs)
{
    SensorState s;
    s.distanceMm = distanceMm;
    s.timeMs = timeMs;
    // For example, 125432 ms gives 2 minutes, (125432 % 60000) / 1000 = 5 seconds and 432
    // milliseconds.
    s.minutes = timeMs / 60000;
    s.seconds = (timeMs % 60000) / 1000;
    s.milliseconds = timeMs % 1000;
    return s;
}

QString SensorState::timeText() const
{
    return formatTime(timeMs);
}

QString SensorState::formatTime(qint32 timeMs)
{
    const SensorState s = fromReading(0, timeMs);
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2.%3")
        .arg(s.minutes, 2, 10, zero)
        .arg(s.seconds, 2, 10, zero)
        .arg(s.milliseconds, 3, 10, zero);
}
