#pragma once

#include "frames/arrivalspan.h"

#include <QString>
#include <QtGlobal>

// The frames cut out of one read of a port, with when their bytes arrived.
struct FrameBatch
{
    // 1 or 2: port 1 feeds sensor 1, port 2 sensor 2.
    int port = 0;
    // Each frame followed by a line feed, as extractFrames hands them on.
    QString frames;
    ArrivalSpan arrival;
    // The measurement the batch belongs to: a batch of a stopped one is not delivered.
    quint64 session = 0;
};
