/*
 * Counts drops of two sensors: each reading gets a monotonic stamp, either directly or through the
 * sensor's SensorClock, and every check overload ends in the stamp overload, which compares the
 * reading with the sensor's last distance. A counted drop appends a DropEvent whose wall time is
 * worked out from the stamp through the replaceable clock functions.
 */
#include "drops/dropdetector.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(dropLog, "tavlin.drops")

namespace {

// Sensor 1 maps to slot 0 and sensor 2 to slot 1; every per-sensor entry point goes through here,
// so any other number throws before any state is touched.
std::size_t indexOf(int sensor)
{
    if (sensor != 1 && sensor != 2)
        throw std::invalid_argument("Sensor number must be 1 or 2");
    return static_cast<std::size_t>(sensor - 1);
}

} // namespace

DropDetector::DropDetector(Clock clockFunctions)
    : clock(std::move(clockFunctions))
{
}

void DropDetector::setClock(Clock clockFunctions)
{
    clock = std::move(clockFunctions);
}

DropDetector::Stamp DropDetector::steadyNow() const
{
    return clock.steady ? clock.steady() : std::chrono::steady_clock::now();
}

QDateTime DropDetector::wallTimeOf(Stamp stamp) const
{
    const QDateTime wallNow = clock.wall ? clock.wall() : QDateTime::currentDateTime();
    // Rounded to whole milliseconds: a stamp 1500 ms old, with the wall clock at 12:00:01.500,
    // gives 12:00:00.000.
    const auto age = std::chrono::round<std::chrono::milliseconds>(steadyNow() - stamp);
    return wallNow.addMSecs(-age.count());
}

DropDetector::SensorDrops &DropDetector::sensorDrops(int sensor)
{
    return sensors[indexOf(sensor)];
}

const DropDetector::SensorDrops &DropDetector::sensorDrops(int sensor) const
{
    return sensors[indexOf(sensor)];
}

DropDetector::Outcome DropDetector::check(int sensor, qint32 distanceMm)
{
    return check(sensor, distanceMm, steadyNow());
}

DropDetector::Outcome DropDetector::check(int sensor, qint32 distanceMm, qint64 sensorTimeMs)
{
    return check(sensor, distanceMm, sensorTimeMs, steadyNow());
}

DropDetector::Outcome DropDetector::check(int sensor, qint32 distanceMm, qint64 sensorTimeMs,
                                          Stamp arrival)
{
    // The clock mapping sees the reading before the stamp overload checks the enable flag, so a
    // disabled sensor still keeps its mapping current.
    const Stamp at = sensorClocks[indexOf(sensor)].place(sensorTimeMs, arrival);
    return check(sensor, distanceMm, at);
}

bool DropDetector::onSensorClock(int sensor) const
{
    return sensorClocks[indexOf(sensor)].holds();
}

DropDetector::Outcome DropDetector::check(int sensor, qint32 distanceMm, Stamp at)
{
    SensorDrops &s = sensorDrops(sensor);
    if (!s.enabled)
        return {};

    // In 64 bits, so that no pair of readings can overflow the subtraction.
    const qint64 difference = qint64{s.previousDistance} - qint64{distanceMm};
    // A rise gives a negative difference and never counts. With sensitivity 50, 300 then 240 mm
    // gives 60 and counts, while 300 then 260 gives 40 and only moves the last distance.
    if (difference < currentSensitivity) {
        s.previousDistance = distanceMm;
        return {};
    }

    Outcome outcome;
    if (s.lastDropTime.isValid()) {
        // Stamps out of order give a negative span: that, too, is inside the hold-off.
        const qint64 sinceLast =
            std::chrono::round<std::chrono::milliseconds>(at - s.lastDropStamp).count();
        // A decrease inside the hold-off is not counted but still becomes the last distance: with
        // a drop at 0 ms, one at 150 ms is ignored and one at 250 ms counts with interval 250.
        if (sinceLast < holdOff.count()) {
            s.previousDistance = distanceMm;
            return {};
        }
        outcome.intervalMs = sinceLast;
    }
    outcome.counted = true;

    ++s.count;
    // Clamped so that an extreme pair, such as the qint32 maximum followed by the qint32 minimum,
    // still stores a valid amount.
    const auto amount = static_cast<qint32>(std::clamp<qint64>(
        difference, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    const QDateTime detectedAt = wallTimeOf(at);
    events.append(DropEvent{detectedAt, s.previousDistance, distanceMm, amount, sensor});
    qCDebug(dropLog) << "Drop detected on sensor" << sensor << "- Previous:" << s.previousDistance
             << "Current:" << distanceMm << "Difference:" << amount;

    // Updated only after the event is appended, because the event needs the distance from before
    // this reading.
    s.lastDropTime = detectedAt;
    s.lastDropStamp = at;
    s.previousDistance = distanceMm;
    return outcome;
}

bool DropDetector::isEnabled(int sensor) const
{
    return sensorDrops(sensor).enabled;
}

void DropDetector::setEnabled(int sensor, bool enabled)
{
    sensorDrops(sensor).enabled = enabled;
}

qint32 DropDetector::dropCount(int sensor) const
{
    return sensorDrops(sensor).count;
}

qint32 DropDetector::previousDistance(int sensor) const
{
    return sensorDrops(sensor).previousDistance;
}

QDateTime DropDetector::lastDropTime(int sensor) const
{
    return sensorDrops(sensor).lastDropTime;
}

void DropDetector::reset()
{
    events.clear();
    resetSensor(1);
    resetSensor(2);
}

void DropDetector::resetSensor(int sensor)
{
    SensorDrops &s = sensorDrops(sensor);
    s.count = 0;
    s.previousDistance = 0;
    s.lastDropTime = QDateTime();
    s.lastDropStamp = Stamp();
}

void DropDetector::startMeasurement()
{
    // Counts stay, and each sensor's SensorClock is replaced by a new one, which reset() leaves
    // alone.
    for (const int sensor : {1, 2}) {
        SensorDrops &s = sensorDrops(sensor);
        s.previousDistance = 0;
        s.lastDropTime = QDateTime();
        s.lastDropStamp = Stamp();
        sensorClocks[indexOf(sensor)] = SensorClock(sensor);
    }
}

QString DropDetector::intervalLogLine(qint64 intervalMs)
{
    // Whole seconds, then milliseconds padded to three digits: 1523 gives 1.523s and 5 gives
    // 0.005s.
    return QStringLiteral("Drop interval: %1.%2s\n")
        .arg(intervalMs / 1000)
        .arg(intervalMs % 1000, 3, 10, QLatin1Char('0'));
}
