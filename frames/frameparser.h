#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Sensor frames: "YY" <distance digits> "T" <time digits> "E", case-sensitive, ASCII digits only.
namespace FrameParser {

struct Reading
{
    qint32 distanceMm = 0;
    qint32 timeMs = 0;
};

// The pattern with capture groups for distance and time: what the data export is given.
QString parsePatternText();

// Decimal digits as a signed 32-bit value; digit runs beyond its range read as 0. Anything
// but plain digits (another pattern's capture) is read as QString::toInt reads it, 0 when
// it cannot.
qint32 number(QStringView digits);

// Every frame in `text`, in order, as FrameScanner finds them.
QList<Reading> parseAll(QStringView text);

} // namespace FrameParser
