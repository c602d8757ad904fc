#pragma once

#include <QString>
#include <QtGlobal>

// Texts of non-negative millisecond durations. Hours take as many digits as they need.

// "hh:mm:ss.cc" with hundredths, as the stopwatch displays show it: 1000 ms is 00:00:01.00.
QString formatStopwatch(qint64 ms);

// "hh:mm:ss.zzz" with milliseconds, as the interval export writes it: 312340 ms is 00:05:12.340.
QString formatDuration(qint64 ms);
