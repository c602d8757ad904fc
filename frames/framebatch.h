#pragma once

#include "frames/frameparser.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <chrono>
#include <vector>

// The frames of one read of a port: their text as a raw view shows it, and each frame read
// once, with when it arrived. It goes from the serial reader to the recording, the raw view,
// the panels and drop detection as it is, and comes back so from a session file.
struct FrameBatch
{
    using Stamp = std::chrono::steady_clock::time_point;

    // 1 or 2: port 1 feeds sensor 1, port 2 sensor 2.
    int port = 0;
    // Each frame followed by a line feed, so that line i is reading i: every batch the serial
    // reader makes is so. A batch read back from a file whose writer was given other text may
    // hold lines that are no frame, several frames on a line, or a last line without its line
    // feed.
    QString text;
    // The frames of `text`, in order.
    QList<FrameParser::Reading> readings;
    // When each reading arrived, one per reading, never decreasing.
    std::vector<Stamp> arrivals;

    // How many lines `text` holds: the text up to each line feed, and the text after the last
    // one if it does not end with one.
    static qsizetype lineCount(QStringView text)
    {
        if (text.isEmpty())
            return 0;
        return text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1);
    }
};
