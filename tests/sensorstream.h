#pragma once

// A sensor-like stream for the recording's tests and benchmark: a distance wandering by a few
// millimetres around 800 mm with a dip of 150 mm every 100 frames, the sensor's time 5 ms on
// per frame, frames "YY<4-digit mm>T<ms>E" (leading zeros kept), read 1 to 8 frames at a time
// and stamped as the serial reader stamps them. The same seed gives the same frames.

#include "frames/arrivalspan.h"
#include "frames/frameparser.h"
#include "frames/framebatch.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <chrono>

class SensorStream
{
public:
    using Stamp = FrameBatch::Stamp;

    explicit SensorStream(int streamPort = 1, quint32 seed = 1)
        : random(seed)
        , port(streamPort)
    {
    }

    // The next read, stamped as if it came about 0 to 3 ms after its last frame was sent.
    FrameBatch next()
    {
        const int count = nextCount();
        const auto sent = std::chrono::milliseconds(time + 5 * (count - 1));
        // The serial reader stamps to the microsecond.
        const auto late = std::chrono::microseconds(random.bounded(3'000));
        return make(count, Stamp(sent + late));
    }

    // The next read, arrived at `readAt` (a process that records in real time).
    FrameBatch nextAt(Stamp readAt) { return make(nextCount(), readAt); }

    qint64 frameCount() const { return frames; }

private:
    int nextCount() { return 1 + int(random.bounded(8)); }

    FrameBatch make(int count, Stamp readAt)
    {
        FrameBatch batch;
        batch.port = port;
        for (int i = 0; i < count; ++i, ++frames) {
            distance = qBound(780, distance + int(random.bounded(5)) - 2, 820);
            const int shown = frames % 100 == 99 ? distance - 150 : distance;
            batch.text += QStringLiteral("YY%1T%2E\n").arg(shown, 4, 10, QLatin1Char('0')).arg(time);
            time += 5;
        }
        // As the serial reader makes them: each frame read, each reading stamped.
        batch.readings = FrameParser::parseAll(batch.text);
        const ArrivalSpan span{std::max(previousRead, readAt - std::chrono::milliseconds(20)), readAt};
        batch.arrivals = span.spread(batch.readings);
        previousRead = readAt;
        return batch;
    }

    QRandomGenerator random;
    int port;
    int distance = 800;
    qint64 time = 10000;
    qint64 frames = 0;
    Stamp previousRead{};
};
