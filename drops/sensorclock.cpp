#include "drops/sensorclock.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(sensorClockLog, "tavlin.sensorclock")

namespace {

// Where an unsigned 32-bit millisecond counter wraps.
constexpr qint64 wrapAt = qint64{1} << 32;

double nanos(std::chrono::nanoseconds span)
{
    return double(span.count());
}

} // namespace

SensorClock::SensorClock(int sensor)
    : sensorNumber(sensor)
{
}

void SensorClock::reset()
{
    started = false;
    established = false;
    lastPlaced = Stamp();
}

void SensorClock::startAfresh(qint64 sensorTimeMs, Stamp arrival)
{
    started = true;
    established = false;
    lastDigitsMs = sensorTimeMs;
    offset = Nanos(0);
    intercept = 0;
    placedOffset = 0;
    runStartSensorMs = sensorTimeMs;
    runStart = arrival;
    lastSensorMs = sensorTimeMs;
    lastArrival = arrival;
    lastAdvance = arrival;
    lagWindowStart = arrival;
    lagLowest = offset;
    settleReference = 0;
    steadySince = arrival;
    drift = 0;
    driftKnown = false;
    driftRetaken = false;
    steadyUnderDriftSince = arrival;
    driftTakenAt = arrival;
    driftTakenOver = Nanos(0);
    buckets.clear();
    bucketStart = arrival;
    bucketLow = Low{arrival, offset};
    windowLowest = std::numeric_limits<double>::infinity();
}

double SensorClock::corrected(const Low &low) const
{
    return nanos(low.offset) - drift * nanos(low.at - runStart);
}

double SensorClock::estimateDrift() const
{
    // Monotone chain: the buckets come in time order.
    struct Point
    {
        double t;
        double offset;
    };
    std::vector<Point> hull;
    hull.reserve(buckets.size());
    for (const Low &bucket : buckets) {
        const Point p{nanos(bucket.at - runStart), nanos(bucket.offset)};
        while (hull.size() >= 2) {
            const Point &a = hull[hull.size() - 2];
            const Point &b = hull.back();
            if ((b.t - a.t) * (p.offset - a.offset) - (b.offset - a.offset) * (p.t - a.t) > 0)
                break;
            hull.pop_back();
        }
        hull.push_back(p);
    }
    const double middle = (hull.front().t + hull.back().t) / 2;
    for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
        if (hull[i + 1].t >= middle && hull[i + 1].t > hull[i].t)
            return (hull[i + 1].offset - hull[i].offset) / (hull[i + 1].t - hull[i].t);
    }
    return 0;
}

bool SensorClock::follow(Nanos observed, Stamp arrival)
{
    // The window's lowest is counted again only when something in it changes: a bucket
    // closes or the drift is taken anew.
    bool recount = false;
    if (arrival - bucketStart >= lowBucket) {
        buckets.push_back(bucketLow);
        while (arrival - buckets.front().at > driftSpan)
            buckets.pop_front();
        bucketStart = arrival;
        bucketLow = Low{arrival, observed};
        recount = true;
        const Nanos span = buckets.back().at - buckets.front().at;
        if (arrival - driftTakenAt >= driftEvery && span >= firstDriftSpan) {
            const double estimate = estimateDrift();
            if (std::abs(estimate) > maxDrift)
                return false;
            drift = estimate;
            driftKnown = true;
            driftRetaken = true;
            driftTakenAt = arrival;
            driftTakenOver = span;
        }
    } else if (observed < bucketLow.offset) {
        bucketLow = Low{arrival, observed};
    }
    if (recount) {
        const Nanos window = driftKnown ? std::clamp<Nanos>(driftTakenOver / 2, firstLowWindow, lowWindow)
                                        : Nanos(firstLowWindow);
        windowLowest = std::numeric_limits<double>::infinity();
        for (auto bucket = buckets.crbegin(); bucket != buckets.crend() && arrival - bucket->at <= window; ++bucket)
            windowLowest = std::min(windowLowest, corrected(*bucket));
        if (driftRetaken) {
            // Under the new slope, no frame has come quicker by more than `settleStep` since
            // the first of the window's lows that lies within it of the lowest.
            steadyUnderDriftSince = arrival;
            for (const Low &bucket : buckets) {
                if (arrival - bucket.at <= window && corrected(bucket) <= windowLowest + nanos(settleStep)) {
                    steadyUnderDriftSince = bucket.at;
                    break;
                }
            }
        }
    }
    intercept = std::min(windowLowest, corrected(bucketLow));
    offset = Nanos(std::llround(intercept + drift * nanos(arrival - runStart)));
    return true;
}

void SensorClock::restart(const char *why, qint64 sensorTimeMs, Stamp arrival)
{
    if (established) {
        qCDebug(sensorClockLog).nospace().noquote()
            << "Sensor " << sensorNumber << " time " << why << " (" << lastDigitsMs << " ms, then "
            << sensorTimeMs << " ms): drops are timed by arrival until its clock holds again";
    }
    startAfresh(sensorTimeMs, arrival);
}

SensorClock::Stamp SensorClock::clamped(Stamp time)
{
    lastPlaced = std::max(lastPlaced, time);
    return lastPlaced;
}

SensorClock::Stamp SensorClock::place(qint64 sensorTimeMs, Stamp arrival)
{
    if (sensorTimeMs < 0) {
        if (established) {
            qCDebug(sensorClockLog).nospace()
                << "Sensor " << sensorNumber
                << " sent a time too long to read: drops are timed by arrival until its clock holds again";
        }
        started = false;
        established = false;
        return clamped(arrival);
    }
    if (!started) {
        startAfresh(sensorTimeMs, arrival);
        return clamped(arrival);
    }
    arrival = std::max(arrival, lastArrival);
    if (arrival - lastArrival > maxSilence) {
        restart("resumed after a long silence", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    // Steps are taken on the digits, so that no sum of times can overflow.
    qint64 step = sensorTimeMs - lastDigitsMs;
    if (step < 0 && lastDigitsMs < wrapAt
        && (wrapAt - lastDigitsMs) + sensorTimeMs <= std::chrono::milliseconds(wrapReach).count()) {
        step += wrapAt;
    }
    if (step < 0) {
        restart("went back", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    const auto sinceLast = std::chrono::duration_cast<std::chrono::milliseconds>(arrival - lastArrival);
    if (step > (sinceLast + maxSilence).count()) {
        restart("ran ahead of the local clock", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    if (step > 0) {
        lastAdvance = arrival;
    } else if (arrival - lastAdvance > maxStandstill) {
        restart("stood still", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    const qint64 sensorMs = lastSensorMs + step;
    const std::chrono::milliseconds sinceRunStart{sensorMs - runStartSensorMs};

    const Nanos observed = (arrival - runStart) - sinceRunStart;
    if (!follow(observed, arrival)) {
        restart("drifted faster than an oscillator does", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    // Our time between this frame and the last as they were made, and the estimate at the
    // frame's making rather than at its arrival: a link's delays would shake both by the
    // drift's share of them.
    const double localStep = nanos(std::chrono::milliseconds(step)) / (1 - drift);
    const double frameOffset = (intercept + drift * nanos(sinceRunStart)) / (1 - drift);
    if (established) {
        // The offset frames are placed with moves on by the drift; the rest of its gap to
        // the estimate closes below.
        placedOffset += drift * localStep;
        // A frame that came well before where it would be placed, or an estimate that fell
        // that far below it: the sensor's time jumped forward.
        if (nanos(std::min(offset, observed)) < placedOffset - nanos(maxImprovement)) {
            restart("ran ahead of the local clock", sensorTimeMs, arrival);
            return clamped(arrival);
        }
    }
    if (driftRetaken) {
        // Taking the drift anew corrects every low by another slope: that is no quicker
        // frame, so the wait starts again only from where the lows corrected by it say.
        driftRetaken = false;
        settleReference = intercept;
        steadySince = std::max(steadySince, steadyUnderDriftSince);
    } else if (intercept > settleReference) {
        settleReference = intercept;
    } else if (intercept < settleReference - nanos(settleStep)) {
        settleReference = intercept;
        steadySince = arrival;
    }
    lagLowest = std::min(lagLowest, observed);
    if (arrival - lagWindowStart >= lagWindow) {
        // Even the least-delayed frame of the window came this long after the mapping, or
        // after where its frames are placed.
        const Nanos lag = lagLowest - offset;
        if (lag > maxLag || (established && nanos(lagLowest) - placedOffset > nanos(maxLag))) {
            restart("fell behind the local clock", sensorTimeMs, arrival);
            return clamped(arrival);
        }
        if (!established && driftKnown && lag <= maxImprovement && arrival - steadySince >= settleTime
            && sinceRunStart >= settleTime) {
            established = true;
            placedOffset = frameOffset;
            qCDebug(sensorClockLog).nospace()
                << "Sensor " << sensorNumber << " clock holds: drops are timed by the sensor's own time";
        }
        lagWindowStart = arrival;
        lagLowest = Nanos::max();
    }
    if (established) {
        // A gap closes at `maxSlew`, and a wide one also by its share of `catchUp` that has
        // passed: an early drift is known only roughly, and placed times must not lag.
        const double gap = frameOffset - placedOffset;
        const double most = maxSlew * localStep + std::abs(gap) * std::min(1.0, localStep / nanos(catchUp));
        placedOffset += std::clamp(gap, -most, most);
    }
    lastDigitsMs = sensorTimeMs;
    lastSensorMs = sensorMs;
    lastArrival = arrival;

    if (!established)
        return clamped(arrival);
    // No frame is made after it arrived: while the placed offset catches up with a better
    // estimate, a quick frame is placed at its arrival.
    return clamped(std::min(arrival, runStart + sinceRunStart + Nanos(std::llround(placedOffset))));
}
