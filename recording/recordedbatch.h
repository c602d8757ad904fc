#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <vector>

// One batch of a port as a session file holds it: the text a raw view was given for one read
// (each frame followed by a line feed) and, per line of it, when it arrived and the sensor's
// time it carries.
//
// A line is the text up to each line feed, and the text after the last one if it does not end
// with one.
struct RecordedBatch
{
    using Stamp = std::chrono::steady_clock::time_point;

    // 1 or 2: the port the batch came from.
    int port = 0;
    QString text;
    // One per line, in order.
    std::vector<Stamp> arrivals;
    // One per line: the time digits of a frame "YY<digits>T<digits>E", or -1 for a line that is
    // no such frame or whose time does not fit 63 bits. Filled when reading back; ignored when
    // recording (the text says it).
    std::vector<qint64> sensorTimesMs;

    // How many lines `text` holds.
    static qsizetype lineCount(QStringView text)
    {
        if (text.isEmpty())
            return 0;
        return text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1);
    }
};
