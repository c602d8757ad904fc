#pragma once

#include <chrono>
#include <functional>
#include <optional>

// Lets a display that a timer refreshes change at most once per frame of the screen that shows
// it. The stopwatches tick every 10 ms; a 60 Hz screen shows a new picture every 16.7 ms, so
// two refreshes in five would be drawn and never seen.
class RefreshPacer
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Must never go backwards.
    using Clock = std::function<TimePoint()>;

    // An empty clock means the process's monotonic clock.
    explicit RefreshPacer(Clock clock = {});

    // Whether a refresh now reaches a screen frame that the last one allowed did not: true the
    // first time, then once nearly a frame period has passed since the last refresh allowed
    // (timers fire a little early or late). Allows every refresh when the period is unknown
    // (zero or less). Remembers the refreshes it allows.
    bool due(std::chrono::nanoseconds framePeriod);

    // How much earlier than a whole frame period a timer's refresh may come and still count.
    static constexpr std::chrono::milliseconds timerJitter{2};

private:
    Clock clock;
    std::optional<TimePoint> lastAllowed;
};
