/*
 * Judges, for each refresh, whether a new screen frame has begun since the last refresh allowed.
 */
#include "common/refreshpacer.h"

#include <utility>

RefreshPacer::RefreshPacer(Clock clockFunction)
    : clock(std::move(clockFunction))
{
}

bool RefreshPacer::due(std::chrono::nanoseconds framePeriod)
{
    const TimePoint now = clock ? clock() : std::chrono::steady_clock::now();
    // Refused below the period minus the jitter: at 16.7 ms, a refresh after 14 ms is refused and
    // one after 15 ms passes.
    if (framePeriod > std::chrono::nanoseconds::zero() && lastAllowed
        && now - *lastAllowed < framePeriod - timerJitter)
        return false;
    lastAllowed = now;
    return true;
}
