#include "drops/sensorclock.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(sensorClockLog, "tavlin.sensorclock")

namespace {

std::chrono::nanoseconds driftOver(std::chrono::nanoseconds span)
{
    return std::chrono::nanoseconds(std::llround(double(span.count()) * SensorClock::maxDrift));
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
    offset = arrival.time_since_epoch() - std::chrono::milliseconds(sensorTimeMs);
    runStartSensorMs = sensorTimeMs;
    runStart = arrival;
    lastSensorMs = sensorTimeMs;
    lastArrival = arrival;
    lastAdvance = arrival;
    lagWindowStart = arrival;
    lagLowest = offset;
    settleReference = offset;
    steadySince = arrival;
    drift = 0;
    driftKnown = false;
    driftTakenAt = arrival;
    buckets.clear();
    bucketStart = arrival;
    bucketLow = Low{arrival, offset};
    windowLowest = std::numeric_limits<double>::infinity();
}

double SensorClock::corrected(const Low &low) const
{
    return double(low.offset.count()) - drift * double((low.at - runStart).count());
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
        const Point p{double((bucket.at - runStart).count()), double(bucket.offset.count())};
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
        if (hull[i + 1].t >= middle && hull[i + 1].t > hull[i].t) {
            const double slope = (hull[i + 1].offset - hull[i].offset) / (hull[i + 1].t - hull[i].t);
            return std::clamp(slope, -maxDrift, maxDrift);
        }
    }
    return 0;
}

void SensorClock::follow(Nanos observed, Stamp arrival)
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
        if (arrival - driftTakenAt >= driftEvery && buckets.back().at - buckets.front().at >= firstDriftSpan) {
            drift = estimateDrift();
            driftKnown = true;
            driftTakenAt = arrival;
        }
    } else if (observed < bucketLow.offset) {
        bucketLow = Low{arrival, observed};
    }
    if (recount) {
        const std::chrono::nanoseconds window = driftKnown ? lowWindow : firstLowWindow;
        windowLowest = std::numeric_limits<double>::infinity();
        for (auto bucket = buckets.crbegin(); bucket != buckets.crend() && arrival - bucket->at <= window; ++bucket)
            windowLowest = std::min(windowLowest, corrected(*bucket));
    }
    const double lowest = std::min(windowLowest, corrected(bucketLow));
    offset = Nanos(std::llround(lowest + drift * double((arrival - runStart).count())));
}

void SensorClock::restart(const char *why, qint64 sensorTimeMs, Stamp arrival)
{
    if (established) {
        qCDebug(sensorClockLog).nospace().noquote()
            << "Sensor " << sensorNumber << " time " << why << " (" << lastSensorMs << " ms, then "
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
    if (!started) {
        startAfresh(sensorTimeMs, arrival);
        return clamped(arrival);
    }
    arrival = std::max(arrival, lastArrival);
    if (arrival - lastArrival > maxSilence) {
        restart("resumed after a long silence", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    if (sensorTimeMs < lastSensorMs) {
        restart("went back", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    if (sensorTimeMs > lastSensorMs) {
        lastAdvance = arrival;
    } else if (arrival - lastAdvance > maxStandstill) {
        restart("stood still", sensorTimeMs, arrival);
        return clamped(arrival);
    }

    const Nanos observed = arrival.time_since_epoch() - std::chrono::milliseconds(sensorTimeMs);
    follow(observed, arrival);
    if (established && offset < settledOffset - maxImprovement - driftOver(arrival - settledAt)) {
        restart("ran ahead of the local clock", sensorTimeMs, arrival);
        return clamped(arrival);
    }
    if (offset > settleReference) {
        settleReference = offset;
    } else if (offset < settleReference - settleStep) {
        settleReference = offset;
        steadySince = arrival;
    }
    lagLowest = std::min(lagLowest, observed);
    if (arrival - lagWindowStart >= lagWindow) {
        // Even the least-delayed frame of the window came this long after the mapping.
        const Nanos lag = lagLowest - offset;
        if (lag > maxLag) {
            restart("fell behind the local clock", sensorTimeMs, arrival);
            return clamped(arrival);
        }
        if (!established && lag <= maxImprovement && arrival - steadySince >= settleTime
            && sensorTimeMs - runStartSensorMs >= settleTime.count()) {
            established = true;
            settledOffset = offset;
            placedOffset = offset;
            settledAt = arrival;
            qCDebug(sensorClockLog).nospace()
                << "Sensor " << sensorNumber << " clock holds: drops are timed by the sensor's own time";
        }
        lagWindowStart = arrival;
        lagLowest = Nanos::max();
    }
    if (established) {
        const Nanos step(std::llround(double((arrival - lastArrival).count()) * maxSlew));
        placedOffset = std::clamp(offset, placedOffset - step, placedOffset + step);
    }
    lastSensorMs = sensorTimeMs;
    lastArrival = arrival;

    if (!established)
        return clamped(arrival);
    return clamped(Stamp(std::chrono::milliseconds(sensorTimeMs) + placedOffset));
}
