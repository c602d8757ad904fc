#pragma once

#include "stoppers/dropevent.h"

#include <QDateTime>
#include <QList>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

// Counts the drops of two sensors: a decrease of the distance between two consecutive
// readings of one sensor by at least the sensitivity.
//
// Drop times are local wall-clock times (they end up in the interval export as times of
// day), read from the clock given at construction so that callers can drive time.
class DropDetector
{
public:
    using Clock = std::function<QDateTime()>;

    // Qualifying decreases this soon after a counted drop are one drop seen twice.
    static constexpr std::chrono::milliseconds holdOff{200};
    static constexpr qint32 defaultSensitivity = 50;

    // What one reading did.
    struct Outcome
    {
        bool counted = false;
        // Set when the drop is counted and follows an earlier counted drop of the sensor.
        std::optional<qint64> intervalMs;
    };

    // An empty clock means the system's local time.
    explicit DropDetector(Clock clock = {});

    void setClock(Clock clockFunction);

    // `sensor` is 1 or 2 in every call below; anything else throws std::invalid_argument.
    Outcome check(int sensor, qint32 distanceMm);

    qint32 sensitivity() const { return currentSensitivity; }
    // Takes effect from the next reading; counters and history stay.
    void setSensitivity(qint32 mm) { currentSensitivity = mm; }

    bool isEnabled(int sensor) const;
    // A disabled sensor ignores its readings and keeps its last distance.
    void setEnabled(int sensor, bool enabled);

    qint32 dropCount(int sensor) const;
    qint32 previousDistance(int sensor) const;
    QDateTime lastDropTime(int sensor) const;

    // Every counted drop of both sensors, in order of detection.
    const QList<DropEvent> &dropEvents() const { return events; }

    // Back to no counted drop for both sensors, history emptied. Sensitivity and the
    // enable flags stay.
    void reset();
    // Back to no counted drop for one sensor: counter, last distance and last drop time.
    // Its history records stay.
    void resetSensor(int sensor);

    // "Drop interval: 1.523s\n": the line that the interval log shows for an interval.
    static QString intervalLogLine(qint64 intervalMs);

private:
    struct SensorDrops
    {
        bool enabled = true;
        qint32 count = 0;
        qint32 previousDistance = 0;
        QDateTime lastDropTime;
    };

    SensorDrops &sensorDrops(int sensor);
    const SensorDrops &sensorDrops(int sensor) const;
    QDateTime now() const;

    Clock clock;
    qint32 currentSensitivity = defaultSensitivity;
    std::array<SensorDrops, 2> sensors;
    QList<DropEvent> events;
};
