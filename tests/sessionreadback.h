#pragma once

// Everything a reader finds in the bytes of a session file, read in one go.

#include "recording/recordedbatch.h"
#include "recording/sessionreader.h"

#include <QBuffer>
#include <QByteArray>

#include <vector>

struct SessionReadBack
{
    SessionReader::Status status = SessionReader::Status::Ok;
    std::vector<RecordedBatch> batches;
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
        status = reader.read([this](const RecordedBatch &batch) {
            batches.push_back(batch);
            return true;
        });
        damage = reader.damage();
        frames = reader.frames();
        ended = reader.endedCleanly();
        soundEnd = reader.soundEnd();
    }
};
