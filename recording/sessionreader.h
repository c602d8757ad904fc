#pragma once

#include "frames/framebatch.h"
#include "recording/blockcodec.h"
#include "recording/sessionheader.h"
#include "recording/sessionindex.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ZstdDecompressor;

// Reads a session file back: from its start block by block, or a block at a time through the
// file's index. It holds one block at a time and one zstd context for all of them.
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

    using Content = BlockCodec::Content;
    using Visit = std::function<bool(const FrameBatch &batch)>;

    explicit SessionReader(const QString &path);
    // Reads from a device opened for reading, which must outlive the reader.
    explicit SessionReader(QIODevice *source);
    ~SessionReader();
    SessionReader(const SessionReader &) = delete;
    SessionReader &operator=(const SessionReader &) = delete;

    // Goes through the whole file from its start, calling `visit` with every batch of every
    // sound block in order until it returns false. Without `visit`, blocks are checked by
    // their checksums only and not decompressed: a quick count.
    Status read(const Visit &visit = {}, Content content = Content::All);

    // The raw-view text of a port: its batches joined by one line feed, as a frame log holds
    // them. Reads the whole file.
    QString rawText(int port);

    // Opens the file, if it is not open yet, and reads its header; the file stays open, so that
    // it can still be read once it is removed. Ok when the file can be read block by block.
    Status open();
    // Where the blocks of the file are: from its index block when it ended with one, else found
    // by reading every block (as read() does, with what it reports). Nothing when the file
    // cannot be read.
    std::optional<SessionIndex> index();
    // The batches of one frames block that the index names; nothing when it is damaged.
    std::optional<std::vector<FrameBatch>> readBlock(const SessionIndex::Block &block,
                                                     Content content = Content::All);

    // What the last read(), open() or index() found.
    Status status() const { return state; }
    QString errorString() const { return error; }
    quint16 version() const { return header.version; }
    QDateTime startedAt() const;
    qint64 startedSteadyNs() const { return header.startedSteadyNs; }
    // Lines of the sound frames blocks.
    qint64 frames() const { return frameTotal; }
    // The last sound block is the end of the recording.
    bool endedCleanly() const { return ended; }
    // The end was put on by recovery (SessionFolder::markEnded), not by the file's writer.
    bool endedByRecovery() const { return ended && recoveredEnd; }
    const std::vector<Damage> &damage() const { return damaged; }
    // While read() goes: where the block it hands on begins, and the file's size.
    qint64 position() const { return scanPosition; }
    qint64 size() const { return device ? device->size() : 0; }
    // Offset just past the last sound block (or the header): where an append may go.
    qint64 soundEnd() const { return lastSoundEnd; }
    // Sequence number the next block appended would take.
    quint32 nextSequence() const { return sequenceAfter; }

private:
    // A sound frames block as the scan finds it.
    using Found = std::function<bool(const SessionIndex::Block &where, const std::vector<FrameBatch> &batches)>;
    Status scan(const Found &found, bool decode, Content content);
    std::optional<SessionIndex> storedIndex();
    QByteArray readAt(qint64 offset, qint64 size);
    qint64 nextSync(qint64 from);

    std::unique_ptr<QFile> file;
    QIODevice *device = nullptr;
    std::unique_ptr<ZstdDecompressor> decompressor;
    bool headerRead = false;
    qint64 scanPosition = 0;
    Status state = Status::Ok;
    QString error;
    SessionHeader header;
    qint64 frameTotal = 0;
    bool ended = false;
    bool recoveredEnd = false;
    std::vector<Damage> damaged;
    qint64 lastSoundEnd = 0;
    quint32 sequenceAfter = 0;
};
