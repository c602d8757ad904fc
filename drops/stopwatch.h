#pragma once

#include <chrono>
#include <functional>

// Elapsed time taken from a monotonic clock, so that it keeps pace with real time however
// late the display refreshes come.
class Stopwatch
{
public:
    // Milliseconds since any fixed point; must never go backwards.
    using Clock = std::function<std::chrono::milliseconds()>;

    // An empty clock means the process's monotonic clock.
    explicit Stopwatch(Clock clock = {});

    bool isRunning() const { return running; }
    // Starting a running stopwatch, or stopping a stopped one, changes nothing.
    void start();
    void stop();
    // Back to zero; a running stopwatch goes on running from zero.
    void reset();

    std::chrono::milliseconds elapsed() const;

private:
    std::chrono::milliseconds now() const;

    Clock clock;
    bool running = false;
    std::chrono::milliseconds startedAt{0};
    // Time gathered before the current run.
    std::chrono::milliseconds banked{0};
};
