#pragma once

// Two sensors as the GUI thread gets them: reads of each port, in the order they come, with
// one arrival stamp per frame as the serial reader spreads them. Each sensor's distance wanders
// by up to 2 mm around 800 mm and dips for one frame every 100 frames (500 ms), by depths that
// take turns from a list of its own, so that the drops a sensitivity counts are known from the
// dips alone. Sensor times go 5 ms per frame; the link delivers each read 1 to 25 ms late,
// every so often 60 ms, in whole milliseconds from `start`.

#include "frames/arrivalspan.h"
#include "frames/frameparser.h"
#include "frames/framebatch.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

struct DipStream
{
    using Stamp = FrameBatch::Stamp;

    // Both ports' reads, each by when it was handed over.
    std::vector<FrameBatch> reads;
    // Per sensor, the depth of each dip in order.
    std::array<QList<qint32>, 2> dips;
    qint64 frames = 0;
    Stamp lastArrival;

    // The noise of two neighbouring frames can add up to this much.
    static constexpr qint32 noiseSpan = 4;

    // The sensors' clocks are unrelated to each other and to ours.
    static constexpr std::array<qint64, 2> unrelatedClocks{40'000, 913'000};

    DipStream(Stamp start, std::chrono::milliseconds length, quint32 seed = 1,
              std::array<qint64, 2> firstSensorMs = unrelatedClocks)
    {
        QRandomGenerator random(seed);
        const std::array<QList<qint32>, 2> depths{QList<qint32>{30, 60, 90, 120},
                                                  QList<qint32>{25, 55, 85, 115}};
        const std::array<qint64, 2> firstSentMs{40, 43};
        std::array<std::vector<FrameBatch>, 2> ports;
        for (std::size_t s = 0; s < 2; ++s) {
            const qint64 count = length.count() / 5;
            Stamp previousRead = start;
            for (qint64 frame = 0; frame < count;) {
                const qint64 take = std::min<qint64>(count - frame, 1 + random.bounded(8));
                FrameBatch read;
                read.port = int(s) + 1;
                for (qint64 i = 0; i < take; ++i, ++frame) {
                    qint32 distance = 800 + qint32(random.bounded(5)) - 2;
                    if (frame % 100 == 60) {
                        const qint32 depth = depths[s].at(dips[s].size() % depths[s].size());
                        dips[s].append(depth);
                        distance -= depth;
                    }
                    // A sensor that counts in an unsigned 32-bit integer wraps to 0.
                    const qint64 sensorMs = (firstSensorMs[s] + 5 * frame) % (qint64{1} << 32);
                    read.text += QStringLiteral("YY%1T%2E\n").arg(distance).arg(sensorMs);
                }
                read.readings = FrameParser::parseAll(read.text);
                const qint64 lastSentMs = firstSentMs[s] + 5 * (frame - 1);
                const qint64 lateMs = random.bounded(20) == 0 ? 60 : 1 + random.bounded(25);
                const Stamp readAt =
                    std::max(previousRead, start + std::chrono::milliseconds(lastSentMs + lateMs));
                const ArrivalSpan span{std::max(previousRead, readAt - std::chrono::milliseconds(20)), readAt};
                read.arrivals = span.spread(read.readings);
                previousRead = readAt;
                frames += take;
                ports[s].push_back(read);
            }
        }
        std::merge(ports[0].cbegin(), ports[0].cend(), ports[1].cbegin(), ports[1].cend(),
                   std::back_inserter(reads), [](const FrameBatch &a, const FrameBatch &b) {
                       return a.arrivals.back() < b.arrivals.back();
                   });
        for (const FrameBatch &read : reads)
            lastArrival = std::max(lastArrival, read.arrivals.back());
    }

    // Drops of `sensor` that `sensitivity` counts: every dip deeper than it. Meant for
    // sensitivities clear of every depth by more than the noise (see clearOfDips).
    qint32 dropsAt(int sensor, qint32 sensitivity) const
    {
        const QList<qint32> &list = dips[std::size_t(sensor - 1)];
        return qint32(std::count_if(list.cbegin(), list.cend(),
                                    [sensitivity](qint32 depth) { return depth > sensitivity; }));
    }

    // Whether the noise cannot decide whether `sensitivity` counts a dip, nor count a drop
    // that is no dip.
    bool clearOfDips(qint32 sensitivity) const
    {
        if (sensitivity <= noiseSpan)
            return false;
        for (const QList<qint32> &list : dips) {
            for (const qint32 depth : list) {
                if (std::abs(depth - sensitivity) <= noiseSpan)
                    return false;
            }
        }
        return true;
    }
};
