/*
 * Keeps elapsed time as a banked total plus the span of the current run, both read from the given
 * clock or, when none was given, from one process-wide monotonic reference.
 */
#include "drops/stopwatch.h"

#include <QElapsedTimer>

#include <utility>

namespace {

std::chrono::milliseconds monotonicNow()
{
    // Started once, at the first call, so every stopwatch without a clock of its own counts from
    // the same point.
    static const QElapsedTimer reference = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return std::chrono::milliseconds(reference.elapsed());
}

} // namespace

Stopwatch::Stopwatch(Clock clockFunction)
    : clock(std::move(clockFunction))
{
}

std::chrono::milliseconds Stopwatch::now() const
{
    return clock ? clock() : monotonicNow();
}

void Stopwatch::start()
{
    if (running)
        return;
    running = true;
    startedAt = now();
}

void Stopwatch::stop()
{
    if (!running)
        return;
    banked += now() - startedAt;
    running = false;
}

void Stopwatch::reset()
{
    banked = std::chrono::milliseconds{0};
    if (running)
        startedAt = now();
}

std::chrono::milliseconds Stopwatch::elapsed() const
{
    return running ? banked + (now() - startedAt) : banked;
}
