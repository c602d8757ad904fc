#pragma once

#include <QString>
#include <QtGlobal>

// The latest reading of one sensor.
struct SensorState
{
    qint32 distanceMm = 0;
    qint32 timeMs = 0;
    qint32 minutes = 0;
    qint32 seconds = 0;
    qint32 milliseconds = 0;

    static SensorState fromReading(qint32 distanceMm, qint32 timeMs);

    // "mm:ss.zzz", minutes taking more digits from 100 on.
    QString timeText() const;
    // The same text for any millisecond count, e.g. the later of two sensors' times.
    static QString formatTime(qint32 timeMs);

    friend bool operator==(const SensorState &a, const SensorState &b)
    {
        return a.distanceMm == b.distanceMm && a.timeMs == b.timeMs && a.minutes == b.minutes
               && a.seconds == b.seconds && a.milliseconds == b.milliseconds;
    }
    friend bool operator!=(const SensorState &a, const SensorState &b) { return !(a == b); }
};
