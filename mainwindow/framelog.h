#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// Append-only store of the frames received from one port.
//
// Its plain text is what a QTextEdit would hold after `append(batch)` for every batch:
// the batches joined by one line feed (each batch already ends with one, so batches are
// separated by an empty line). Frames are ASCII, so the text is kept one byte per
// character in fixed-size chunks that are never moved or copied once filled: appending
// costs the same whatever the log already holds, and memory stays close to the text size.
class FrameLog
{
public:
    static constexpr qsizetype chunkSize = 256 * 1024;

    // Adds one batch; characters outside Latin-1 are stored as '?'.
    void appendBatch(QStringView batch);

    bool isEmpty() const { return total == 0; }
    // Length of the plain text in characters.
    qsizetype length() const { return total; }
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
    void appendBytes(const char *data, qsizetype size);

    std::vector<QByteArray> chunks;
    qsizetype total = 0;
};
