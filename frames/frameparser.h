#pragma once

#include "frames/framescanner.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <atomic>

// Sensor frames: "YY" <distance digits> "T" <time digits> "E", case-sensitive, ASCII digits only.
namespace FrameParser {

// One frame, its digits read once. The numbers the program shows and compares follow the
// 32-bit rule (a run beyond that range reads as 0); the sensor's clock and the session file
// take the digits as they are.
struct Reading
{
    qint32 distanceMm = 0;
    qint32 timeMs = 0;
    // The digit runs' values, -1 for a run beyond 63 bits.
    qint64 distance = 0;
    qint64 sensorTimeMs = 0;
    // Leading zeros of each run (in "000" the last 0 is the value, not a leading zero),
    // saturating at 255.
    quint8 distanceZeros = 0;
    quint8 timeZeros = 0;

    // Whether the frame's text is "YY", the zeros and the value of each run, "T" and "E",
    // exactly: false for a run beyond 63 bits or with more than 254 leading zeros.
    bool exact() const
    {
        return distance >= 0 && sensorTimeMs >= 0 && distanceZeros < 255 && timeZeros < 255;
    }
    // The frame's text from the numbers; only for an exact reading.
    QString text() const;
};

// The pattern with capture groups for distance and time: what the data export is given.
QString parsePatternText();

// Decimal digits as a signed 32-bit value; digit runs beyond its range read as 0. Anything
// but plain digits (another pattern's capture) is read as QString::toInt reads it, 0 when
// it cannot.
qint32 number(QStringView digits);

// A frame that FrameScanner has just found in `frameText`. Every frame that enters the
// program is read here, once.
Reading read(QStringView frameText, const FrameScanner::Frame &frame);

// Every frame in `text`, in order, as FrameScanner finds them.
QList<Reading> parseAll(QStringView text);

// How many frames read() has read since the program started: lets a test see that a frame
// is read once on its way in, however many places take its numbers.
qint64 framesRead();

} // namespace FrameParser
