#include "frames/arrivalspan.h"

#include <algorithm>

std::vector<ArrivalSpan::Stamp> ArrivalSpan::spread(const QList<FrameParser::Reading> &readings) const
{
    std::vector<Stamp> arrivals(static_cast<std::size_t>(readings.size()), latest);
    if (readings.isEmpty())
        return arrivals;
    const auto longest = std::max(latest - earliest, Stamp::duration::zero());
    const qint64 lastTime = readings.constLast().timeMs;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const qint64 before = lastTime - readings.at(qsizetype(i)).timeMs;
        const auto offset = std::chrono::duration_cast<Stamp::duration>(std::chrono::milliseconds(before));
        arrivals[i] = latest - std::clamp(offset, Stamp::duration::zero(), longest);
    }
    // A sensor time out of order places nothing after the frame that followed it.
    for (std::size_t i = arrivals.size() - 1; i > 0; --i)
        arrivals[i - 1] = std::min(arrivals[i - 1], arrivals[i]);
    return arrivals;
}
