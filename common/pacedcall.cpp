/*
 * Paces a call with one single-shot timer: request() runs the call at once or arms the timer for
 * the rest of the interval, and run() stamps each call's time.
 */
#include "common/pacedcall.h"

#include <QTimer>

#include <utility>

PacedCall::PacedCall(std::chrono::milliseconds interval, std::function<void()> function,
                     QObject *parent, Clock now)
    : QObject(parent)
    , period(interval)
    , call(std::move(function))
    , clock(std::move(now))
    , timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &PacedCall::run);
}

std::chrono::steady_clock::time_point PacedCall::now() const
{
    return clock ? clock() : std::chrono::steady_clock::now();
}

void PacedCall::request()
{
    // The waiting timer already covers this request, so any number of requests merge into one run.
    if (timer->isActive())
        return;
    const auto since = now() - lastRun;
    if (hasRun && since < period) {
        // Rounded up so the run never comes early: with 69.6 ms left, it waits 70 ms.
        timer->start(std::chrono::ceil<std::chrono::milliseconds>(period - since));
        return;
    }
    run();
}

void PacedCall::cancel()
{
    timer->stop();
}

bool PacedCall::isWaiting() const
{
    return timer->isActive();
}

void PacedCall::run()
{
    hasRun = true;
    lastRun = now();
    call();
}
