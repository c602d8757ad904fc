#pragma once

#include "frames/framebatch.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class SessionIndex;
class SessionReader;

// Append-only store of the frames received from one port.
//
// Its plain text is what a QTextEdit would hold after `append(batch)` for every batch:
// the batches joined by one line feed (each batch already ends with one, so batches are
// separated by an empty line).
//
// The text is kept in parts. Batches that nothing records are kept here, one byte per
// character in fixed-size chunks that are never moved or copied once filled, so appending
// costs the same whatever the log already holds. Batches of a recording (recordInto) are kept
// here only until their session file holds them on the disk: from then on the file is the
// one store of them, and reading the text reads them back from it through the file's index,
// byte for byte as they came. So memory stays flat however long a recorded measurement runs;
// where the recording fails, what it never wrote stays here.
class FrameLog
{
public:
    static constexpr qsizetype chunkSize = 256 * 1024;

    FrameLog();
    ~FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;
    FrameLog(FrameLog &&) noexcept;
    FrameLog &operator=(FrameLog &&) noexcept;

    // Adds one batch that is recorded nowhere; characters outside Latin-1 are stored as '?'.
    void appendBatch(QStringView batch);
    // Adds the next batch of the recording given to recordInto(): the first call after it adds
    // the recording's first batch of the port, and so on. Without a recording, the same as
    // appendBatch().
    void appendRecordedBatch(const FrameBatch &batch);
    void appendRecordedBatch(QStringView batch);

    // Where the batches appended by appendRecordedBatch() from now on are recorded: the batches
    // of `port` in the session file at `path`, whose blocks on the disk `index` names, from the
    // port's first batch on; a null index: nowhere.
    void recordInto(std::shared_ptr<const SessionIndex> index, const QString &path, int port);
    // Adds every batch of `port` that a finished session file holds (its index is final).
    void appendRecording(std::shared_ptr<const SessionIndex> index, const QString &path, int port);

    bool isEmpty() const { return total == 0; }
    // Length of the plain text in characters.
    qsizetype length() const { return total; }
    // Characters of the text held in memory.
    qsizetype heldLength() const;
    // Where the last `frameCount` frames of the text after `from` begin: the start of the
    // frameCount-th non-empty line from the end (the empty lines between batches are not
    // counted), `from` when the text after it holds no more frames, the end when `frameCount`
    // is 0. Reads only the text it steps over, however long the log.
    qsizetype tailStart(qsizetype frameCount, qsizetype from = 0) const;

    QString toPlainText() const;
    // The plain text from character `position` to the end: what was added since a reader
    // last saw `length()`.
    QString textFrom(qsizetype position) const;

    // Calls `visit` with every line of the plain text in order, until it returns false: the
    // text split at each "\n", empty lines and the part after the last "\n" included (an
    // empty log is one empty line). Only about one block of text is held at a time, however
    // long the log; a line is valid during its call only.
    void forEachLine(const std::function<bool(QStringView line)> &visit) const;

private:
    struct Source;
    struct Part;
    using Piece = std::function<bool(QLatin1String piece)>;

    Part &memoryPart();
    void appendText(QByteArray latin1, bool recorded);
    // Hands the text in [from, to) to `visit` piece by piece, in order, until it returns false.
    void visitText(qsizetype from, qsizetype to, const Piece &visit) const;

    std::vector<std::unique_ptr<Part>> parts;
    qsizetype total = 0;
    // The recording that appendRecordedBatch() adds to, and the number its next batch takes
    // among the port's batches in the file.
    std::shared_ptr<Source> recordingSource;
    qint64 nextBatch = 0;
    // The part that recorded batches go to, until other text comes between.
    Part *recording = nullptr;
};
