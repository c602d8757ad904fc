#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>

// Sensor frames: "YY" <distance digits> "T" <time digits> "E", case-sensitive, ASCII digits only.
namespace FrameParser {

struct Reading
{
    qint32 distanceMm = 0;
    qint32 timeMs = 0;
};

// Finds whole frames in a stream; compiled once for the life of the process. The receive
// path finds the same frames with FrameScanner, which needs no second look at any text.
const QRegularExpression &findExpression();

// The pattern with capture groups for distance and time.
QString parsePatternText();

// The first frame in `text`, or nothing. Digit runs beyond the signed 32-bit range read as 0.
std::optional<Reading> parseFirst(const QString &text);

// Every frame in `text`, in order (the frames the frame-finding expression finds), read as
// parseFirst reads one.
QList<Reading> parseAll(QStringView text);

// Every frame in `text`, each followed by a line feed; `consumed` receives the offset just
// past the last frame (0 when there is none).
QString collectFrames(const QString &text, qsizetype &consumed);

} // namespace FrameParser
