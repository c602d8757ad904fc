#pragma once

// Everything a reader finds in the bytes of a session file, read in one go.

#include "frames/framebatch.h"
#include "recording/sessionreader.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include <algorithm>

#include <vector>

// A batch given to a writer as any text with one stamp per line (fewer stamps than lines
// standing for the last one repeated), as a reader gives it back: each frame of each line read,
// with its line's stamp.
inline FrameBatch asReadBack(const FrameBatch &given)
{
    FrameBatch back;
    back.port = given.port;
    back.text = given.text;
    const QString body = given.text.endsWith(u'\n') ? given.text.chopped(1) : given.text;
    const QStringList lines = body.split(u'\n');
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const FrameBatch::Stamp stamp =
            given.arrivals.empty() ? FrameBatch::Stamp()
                                   : given.arrivals[std::min(std::size_t(line), given.arrivals.size() - 1)];
        for (const FrameParser::Reading &reading : FrameParser::parseAll(lines[line])) {
            back.readings.append(reading);
            back.arrivals.push_back(stamp);
        }
    }
    return back;
}

// Whether two batches hold the same text, readings and stamps.
inline bool sameBatch(const FrameBatch &a, const FrameBatch &b)
{
    if (a.port != b.port || a.text != b.text || a.arrivals != b.arrivals || a.readings.size() != b.readings.size())
        return false;
    for (qsizetype i = 0; i < a.readings.size(); ++i) {
        const FrameParser::Reading &x = a.readings[i];
        const FrameParser::Reading &y = b.readings[i];
        if (x.distanceMm != y.distanceMm || x.timeMs != y.timeMs || x.distance != y.distance
            || x.sensorTimeMs != y.sensorTimeMs || x.distanceZeros != y.distanceZeros || x.timeZeros != y.timeZeros)
            return false;
    }
    return true;
}

struct SessionReadBack
{
    SessionReader::Status status = SessionReader::Status::Ok;
    std::vector<FrameBatch> batches;
    std::vector<SessionReader::Damage> damage;
    qint64 frames = 0;
    bool ended = false;
    qint64 soundEnd = 0;

    explicit SessionReadBack(const QByteArray &bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        SessionReader reader(&buffer);
        status = reader.read([this](const FrameBatch &batch) {
            batches.push_back(batch);
            return true;
        });
        damage = reader.damage();
        frames = reader.frames();
        ended = reader.endedCleanly();
        soundEnd = reader.soundEnd();
    }
};
