#pragma once

#include "stoppers/dropdetector.h"

#include <QDateTime>

// A wall clock that only moves when the test moves it.
class TestClock
{
public:
    QDateTime now{QDate(2024, 3, 5), QTime(14, 2, 3, 120)};
    DropDetector::Clock function()
    {
        return [this] { return now; };
    }
    void advance(qint64 ms) { now = now.addMSecs(ms); }
};
