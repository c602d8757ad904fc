#pragma once

#include "drops/dropevent.h"
#include "drops/sensorclock.h"

#include <QDateTime>
#include <QList>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

// Counts the drops of two sensors: a decrease of the distance between two consecutive
// readings of one sensor by at least the sensitivity.
//
// A reading is timed by a monotonic stamp. A reading that carries the sensor's own time is
// placed by it: each sensor's SensorClock maps sensor time to monotonic time, so a link that
// delivers in bursts does not move a drop. Until that mapping holds (and for readings without
// a sensor time) the stamp is when the reading's bytes arrived, or when it was checked if it
// comes without one. Intervals and the hold-off are measured between stamps, so they do not
// depend on how late a reading is checked nor on changes of the wall clock. The history keeps
// local wall-clock times (they end up in the interval export as times of day): a stamp's wall
// time is the wall clock now, less the time since the stamp. Both clocks can be replaced, so
// that callers can drive time.
class DropDetector
{
public:
    using Stamp = std::chrono::steady_clock::time_point;
    struct Clock
    {
        // Monotonic time; empty means std::chrono::steady_clock.
        std::function<Stamp()> steady;
        // Local wall-clock time; empty means the system's local time.
        std::function<QDateTime()> wall;
    };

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

    explicit DropDetector(Clock clock = {});

    void setClock(Clock clockFunctions);

    // `sensor` is 1 or 2 in every call below; anything else throws std::invalid_argument.
    // A reading the sensor made at `sensorTimeMs` by its clock (the frame's time digits as
    // they are; negative when they are beyond 63 bits, and the reading is timed by its
    // arrival), which arrived by `arrival`; readings of one sensor come in the order they were
    // made. Fed to the sensor's clock mapping also while the sensor is disabled.
    Outcome check(int sensor, qint32 distanceMm, qint64 sensorTimeMs, Stamp arrival);
    // The same, arriving now.
    Outcome check(int sensor, qint32 distanceMm, qint64 sensorTimeMs);
    // A reading without a sensor time, timed at `at`; readings of one sensor come in order.
    Outcome check(int sensor, qint32 distanceMm, Stamp at);
    // A reading without a sensor time that arrives now.
    Outcome check(int sensor, qint32 distanceMm);

    // Whether the readings of `sensor` are placed by its own clock now.
    bool onSensorClock(int sensor) const;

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
    // A new measurement starts: each sensor takes it up as a fresh detector would, so that
    // counting the measurement's recording again gives what was counted live. Its first
    // reading is compared with 0, its first drop has no interval (one across the pause would
    // count the pause) and no hold-off of an earlier drop, and its clock mapping is learnt
    // anew (the sensor may have been restarted meanwhile). Counters, history, sensitivity and
    // the enable flags stay.
    void startMeasurement();

    // "Drop interval: 1.523s\n": the line that the interval log shows for an interval.
    static QString intervalLogLine(qint64 intervalMs);

private:
    struct SensorDrops
    {
        bool enabled = true;
        qint32 count = 0;
        qint32 previousDistance = 0;
        QDateTime lastDropTime;
        Stamp lastDropStamp;
    };

    SensorDrops &sensorDrops(int sensor);
    const SensorDrops &sensorDrops(int sensor) const;
    Stamp steadyNow() const;
    QDateTime wallTimeOf(Stamp stamp) const;

    Clock clock;
    qint32 currentSensitivity = defaultSensitivity;
    std::array<SensorDrops, 2> sensors;
    std::array<SensorClock, 2> sensorClocks{SensorClock(1), SensorClock(2)};
    QList<DropEvent> events;
};
