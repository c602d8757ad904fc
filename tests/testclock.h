#pragma once

#include "drops/dropdetector.h"

#include <QDateTime>

#include <chrono>

// Monotonic and wall-clock time that only move when the test moves them.
class TestClock
{
public:
    QDateTime now{QDate(2024, 3, 5), QTime(14, 2, 3, 120)};
    DropDetector::Stamp steady{std::chrono::hours(1)};
    DropDetector::Clock function()
    {
        return {[this] { return steady; }, [this] { return now; }};
    }
    void advance(qint64 ms)
    {
        now = now.addMSecs(ms);
        steady += std::chrono::milliseconds(ms);
    }
    // The wall clock is set, as by the user or a time service; monotonic time is not.
    void shiftWall(qint64 ms) { now = now.addMSecs(ms); }
};
