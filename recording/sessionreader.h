#pragma once

#include "recording/recordedbatch.h"
#include "recording/sessionheader.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// Reads a session file back, block by block, holding one block at a time.
//
// Only whole blocks whose checksums hold and whose payload decodes are handed on. A damaged
// stretch is skipped up to the next sound block and reported: as a corrupt block when a sound
// block follows it, as a torn tail (what a crash during a write leaves) when none does.
class SessionReader
{
public:
    enum class Status {
        Ok,
        CannotOpen,    // errorString() says why
        Empty,         // no byte at all
        TornHeader,    // ends within the header
        NotASession,   // no session magic
        OtherVersion,  // version() tells which
        CorruptHeader, // the header's checksum does not hold
    };

    struct Damage
    {
        enum class Kind { TornTail, CorruptBlock };
        Kind kind = Kind::TornTail;
        // Where the damaged bytes begin and how many there are.
        qint64 offset = 0;
        qint64 size = 0;
    };

    using Visit = std::function<bool(const RecordedBatch &batch)>;

    explicit SessionReader(const QString &path);
    // Reads from a device opened for reading, which must outlive the reader.
    explicit SessionReader(QIODevice *source);

    // Goes through the whole file from its start, calling `visit` with every batch of every
    // sound block in order until it returns false. Without `visit`, blocks are checked by
    // their checksums only and not decompressed: a quick count.
    Status read(const Visit &visit = {});

    // The raw-view text of a port: its batches joined by one line feed, as a frame log holds
    // them. Reads the whole file.
    QString rawText(int port);

    // What the last read() found.
    Status status() const { return state; }
    QString errorString() const { return error; }
    quint16 version() const { return header.version; }
    QDateTime startedAt() const;
    qint64 startedSteadyNs() const { return header.startedSteadyNs; }
    // Lines of the sound frames blocks.
    qint64 frames() const { return frameTotal; }
    // The last sound block is the end of the recording.
    bool endedCleanly() const { return ended; }
    const std::vector<Damage> &damage() const { return damaged; }
    // Offset just past the last sound block (or the header): where an append may go.
    qint64 soundEnd() const { return lastSoundEnd; }
    // Sequence number the next block appended would take.
    quint32 nextSequence() const { return sequenceAfter; }

private:
    QByteArray readAt(qint64 offset, qint64 size);
    qint64 nextSync(qint64 from);

    std::unique_ptr<QFile> file;
    QIODevice *device = nullptr;
    Status state = Status::Ok;
    QString error;
    SessionHeader header;
    qint64 frameTotal = 0;
    bool ended = false;
    std::vector<Damage> damaged;
    qint64 lastSoundEnd = 0;
    quint32 sequenceAfter = 0;
};
