#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class SessionSource;

// Append-only store of the frames received from one port.
//
// Its plain text is what a QTextEdit would hold after `append(batch)` for every batch:
// the batches joined by one line feed (each batch already ends with one, so batches are
// separated by an empty line). Frames are ASCII, so the text is kept one byte per
// character in fixed-size chunks that are never moved or copied once filled: appending
// costs the same whatever the log already holds.
//
// While a measurement is recorded (recordInto), the log lets go of the batches the session
// file holds on the disk once more than `Limits::spillAbove` characters are in memory, keeping
// the latest `Limits::keep` or so; reading the text back reads those from the file. So memory
// stays flat however long the measurement runs, and the text is the same either way.
class FrameLog
{
public:
    static constexpr qsizetype chunkSize = 256 * 1024;

    struct Limits
    {
        // What a reader of the latest frames (the debug mirror) finds in memory.
        qsizetype keep = 1024 * 1024;
        qsizetype spillAbove = 2 * 1024 * 1024;
    };

    FrameLog() = default;
    explicit FrameLog(Limits limits);
    ~FrameLog();
    FrameLog(const FrameLog &) = default;
    FrameLog &operator=(const FrameLog &) = default;
    FrameLog(FrameLog &&) noexcept = default;
    FrameLog &operator=(FrameLog &&) noexcept = default;

    // Adds one batch that is recorded nowhere; characters outside Latin-1 are stored as '?'.
    void appendBatch(QStringView batch);
    // Adds the next batch of the recording given to recordInto(): the first call after it adds
    // the recording's first batch, and so on. Without a recording, the same as appendBatch().
    void appendRecordedBatch(QStringView batch);

    // Where the batches appended by appendRecordedBatch() from now on are recorded: the batches
    // of `port` in `source`, from its first on; null: nowhere.
    void recordInto(std::shared_ptr<SessionSource> source, int port);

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
    // empty log is one empty line). Only about one chunk of text is held at a time, however
    // long the log; a line is valid during its call only.
    void forEachLine(const std::function<bool(QStringView line)> &visit) const;

private:
    // Text before the chunks: on the disk, or in memory where it could not go there.
    struct Stretch
    {
        qsizetype start = 0;
        qsizetype length = 0;
        // On the disk: batches [firstBatch, firstBatch + batches) of `port` in `source`, each
        // after a line feed but for the text's very first.
        std::shared_ptr<SessionSource> source;
        int port = 0;
        qint64 firstBatch = 0;
        qint64 batches = 0;
        // In memory otherwise.
        std::vector<QByteArray> text;
    };
    // Consecutive batches in the chunks from one source (or none), with their lengths, line
    // feed before them included.
    struct Run
    {
        std::shared_ptr<SessionSource> source;
        int port = 0;
        qint64 firstBatch = 0;
        std::deque<qsizetype> lengths;
    };

    void append(QStringView batch, bool recorded);
    void appendBytes(const char *data, qsizetype size);
    void noteBatch(qsizetype length, bool recorded);
    void spillIfLarge();
    // Hands the text in [from, to) to `visit` piece by piece, in order, until it returns false.
    void visitText(qsizetype from, qsizetype to,
                   const std::function<bool(QLatin1String piece)> &visit) const;

    Limits limits;
    std::vector<Stretch> stretches;
    // The chunks hold the text from chunksStart on; every one but the last is full.
    qsizetype chunksStart = 0;
    std::vector<QByteArray> chunks;
    std::deque<Run> runs;
    qsizetype total = 0;

    std::shared_ptr<SessionSource> recording;
    int recordingPort = 0;
    qint64 nextBatch = 0;
};
