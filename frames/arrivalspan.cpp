#include "frames/arrivalspan.h"

#include <algorithm>

std::vector<ArrivalSpan::Stamp> ArrivalSpan::spread(const QList<FrameParser::Reading> &readings) const
{
    std::vector<Stamp> arrivals(static_cast<std::size_t>(readings.size()), latest);
    if (readings.isEmpty())
        return arrivals;
    const auto longest = std::max(latest - earliest, Stamp::duration::zero());
    // The sensor's time as its digits are (-1 beyond 63 bits): a frame with no time is placed
    // with the one after it, and without the last one's time every frame keeps the stamp.
    const qint64 lastTime = readings.constLast().sensorTimeMs;
    if (lastTime < 0)
        return arrivals;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const qint64 time = readings.at(qsizetype(i)).sensorTimeMs;
        if (time < 0)
            continue;
        const qint64 before = lastTime - time;
        const auto offset = std::chrono::duration_cast<Stamp::duration>(std::chrono::milliseconds(before));
        arrivals[i] = latest - std::clamp(offset, Stamp::duration::zero(), longest);
    }
    // A sensor time out of order places nothing after the frame that followed it.
    for (std::size_t i = arrivals.size() - 1; i > 0; --i)
        arrivals[i - 1] = std::min(arrivals[i - 1], arrivals[i]);
    return arrivals;
}
