#pragma once

#include "frames/frameparser.h"

#include <QList>

#include <chrono>
#include <vector>

// When the frames of one read arrived.
//
// A read is stamped when the reader gets to it: as the bytes arrive, unless the system held
// the reader up. Then the read brings every frame that came meanwhile, all under the one late
// stamp. The frames' own sensor times tell how far apart they were sent, so each frame is
// placed that far before the read's last one, which arrived by the read. No frame is placed
// outside the span in which its bytes must have arrived (after the port's previous read, by
// this one), so a sensor whose times are wrong costs no more than the stamp alone would.
struct ArrivalSpan
{
    using Stamp = std::chrono::steady_clock::time_point;

    Stamp earliest;
    Stamp latest;

    // The steady clock now, to the microsecond: finer than any link's timing, and a session
    // file keeps whole microseconds in fewer bytes.
    static Stamp now()
    {
        return Stamp(std::chrono::floor<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()));
    }

    // One arrival time per reading, in order and never decreasing.
    std::vector<Stamp> spread(const QList<FrameParser::Reading> &readings) const;
};
