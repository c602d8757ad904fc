#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

// The frames cut out of one read of a port, with the moment their bytes arrived.
struct FrameBatch
{
    using Stamp = std::chrono::steady_clock::time_point;

    // 1 or 2: port 1 feeds sensor 1, port 2 sensor 2.
    int port = 0;
    // Each frame followed by a line feed, as extractFrames hands them on.
    QString frames;
    Stamp arrival;
    // The measurement the batch belongs to: a batch of a stopped one is not delivered.
    quint64 session = 0;
};
