#include "rawview/framelog.h"

#include "recording/sessionindex.h"
#include "recording/sessionreader.h"

#include <QDebug>

#include <algorithm>
#include <utility>

// A session file that batches of the log are read back from. Opened when the first batch is
// let go, and kept open, so that a file removed meanwhile still reads.
struct FrameLog::Source
{
    std::shared_ptr<const SessionIndex> index;
    QString path;
    int port = 0;
    std::unique_ptr<SessionReader> reader;

    bool open()
    {
        if (reader)
            return true;
        auto opened = std::make_unique<SessionReader>(path);
        if (opened->open() != SessionReader::Status::Ok)
            return false;
        reader = std::move(opened);
        return true;
    }
};

// A stretch of the text: batches kept here, or batches of a recording, the first ones of which
// the session file holds and are read back from it.
struct FrameLog::Part
{
    // Where its text begins in the log's text, and how long it is: its batches joined by a
    // line feed (the line feed before it, between it and the part before, is in neither).
    qsizetype start = 0;
    qsizetype length = 0;

    // The text from `heldFrom` on, in chunks; the first `skip` bytes of the first chunk are
    // text before `heldFrom`, already let go.
    std::deque<QByteArray> chunks;
    qsizetype skip = 0;
    qsizetype heldFrom = 0;

    // A recording's part: the batches [firstBatch, firstBatch + batches) of its port in the
    // file, of which the first `onDisk` are read from it.
    std::shared_ptr<Source> source;
    qint64 firstBatch = 0;
    qint64 batches = 0;
    qint64 onDisk = 0;
    // Characters each held batch takes, the line feed before it included.
    std::deque<qsizetype> heldLengths;

    // Where the part's first batch begins in the port's text in the file; -1 until known.
    qint64 fileStart = -1;
    // The text of the block read last, from the line feed before its first batch (if any).
    qsizetype cachedBlock = -1;
    qint64 cachedFrom = 0;
    QByteArray cachedText;

    bool recorded() const { return source != nullptr; }

    void appendHeld(const char *data, qsizetype size)
    {
        while (size > 0) {
            if (chunks.empty() || chunks.back().size() == chunkSize) {
                chunks.emplace_back();
                chunks.back().reserve(chunkSize);
            }
            QByteArray &chunk = chunks.back();
            const qsizetype n = std::min(size, chunkSize - chunk.size());
            chunk.append(data, n);
            data += n;
            size -= n;
            length += n;
        }
    }

    // Lets go of the held batches that the file now holds, once it can be read.
    void letGo()
    {
        if (!recorded() || onDisk == batches)
            return;
        const qint64 onDiskNow = std::clamp<qint64>(source->index->batches(source->port) - firstBatch, 0, batches);
        if (onDiskNow <= onDisk || !source->open())
            return;
        while (onDisk < onDiskNow) {
            qsizetype span = heldLengths.front();
            heldLengths.pop_front();
            heldFrom += span;
            ++onDisk;
            while (span > 0) {
                const qsizetype inFirst = chunks.front().size() - skip;
                if (span < inFirst || (span == inFirst && chunks.size() == 1)) {
                    skip += span;
                    break;
                }
                span -= inFirst;
                chunks.pop_front();
                skip = 0;
            }
        }
        if (chunks.size() == 1 && skip == chunks.front().size()) {
            chunks.clear();
            skip = 0;
        }
    }

    qsizetype held() const { return length - heldFrom; }

    // Makes `fileStart` known; false when the file does not give it.
    bool findFileStart()
    {
        if (fileStart >= 0)
            return true;
        const qsizetype block = source->index->findBatch(source->port, firstBatch);
        if (block < 0)
            return false;
        const SessionIndex::Block where = source->index->at(source->port, block);
        qint64 at = where.textStart();
        if (firstBatch > where.batchesBefore) {
            const std::optional<std::vector<FrameBatch>> batchesOfBlock = source->reader->readBlock(where);
            if (!batchesOfBlock || qint64(batchesOfBlock->size()) != qint64(where.batches))
                return false;
            for (qint64 i = where.batchesBefore; i < firstBatch; ++i)
                at += (*batchesOfBlock)[std::size_t(i - where.batchesBefore)].text.size() + 1;
        }
        fileStart = at;
        return true;
    }

    // The text of block `block` of the port, from the line feed before it; false when it is
    // damaged.
    bool readBlockText(qsizetype block)
    {
        if (block == cachedBlock)
            return true;
        const SessionIndex::Block where = source->index->at(source->port, block);
        const std::optional<std::vector<FrameBatch>> batchesOfBlock = source->reader->readBlock(where);
        if (!batchesOfBlock)
            return false;
        QString text;
        text.reserve(where.textLength + where.batches);
        for (const FrameBatch &batch : *batchesOfBlock) {
            if (!text.isEmpty() || where.batchesBefore > 0)
                text += u'\n';
            text += batch.text;
        }
        cachedText = text.toLatin1();
        cachedFrom = where.textStart() - (where.batchesBefore > 0 ? 1 : 0);
        cachedBlock = block;
        return cachedFrom + cachedText.size() == where.textEnd();
    }
};

FrameLog::FrameLog() = default;
FrameLog::~FrameLog() = default;
FrameLog::FrameLog(FrameLog &&) noexcept = default;
FrameLog &FrameLog::operator=(FrameLog &&) noexcept = default;

FrameLog::Part &FrameLog::memoryPart()
{
    if (parts.empty() || parts.back()->recorded()) {
        auto part = std::make_unique<Part>();
        part->start = total + (total > 0 ? 1 : 0);
        parts.push_back(std::move(part));
    }
    return *parts.back();
}

void FrameLog::recordInto(std::shared_ptr<const SessionIndex> index, const QString &path, int port)
{
    // What the previous recording holds on the disk by now goes.
    for (const std::unique_ptr<Part> &part : parts)
        part->letGo();
    recording = nullptr;
    recordingSource.reset();
    if (index) {
        recordingSource = std::make_shared<Source>();
        recordingSource->index = std::move(index);
        recordingSource->path = path;
        recordingSource->port = port;
    }
    nextBatch = 0;
}

void FrameLog::appendRecording(std::shared_ptr<const SessionIndex> index, const QString &path, int port)
{
    const qint64 batches = index ? index->batches(port) : 0;
    if (batches == 0)
        return;
    auto source = std::make_shared<Source>();
    source->index = index;
    source->path = path;
    source->port = port;
    if (!source->open())
        return;
    const SessionIndex::Block last = index->at(port, index->count(port) - 1);
    auto part = std::make_unique<Part>();
    part->start = total + (total > 0 ? 1 : 0);
    part->source = std::move(source);
    part->batches = batches;
    part->onDisk = batches;
    part->length = last.textEnd();
    part->heldFrom = part->length;
    part->fileStart = 0;
    total = part->start + part->length;
    parts.push_back(std::move(part));
    recording = nullptr;
}

void FrameLog::appendBatch(QStringView batch)
{
    if (batch.isEmpty())
        return;
    // The recording's next batch begins a part of its own after this.
    recording = nullptr;
    appendText(batch.toLatin1(), false);
}

void FrameLog::appendRecordedBatch(const FrameBatch &batch)
{
    appendRecordedBatch(QStringView(batch.text));
}

void FrameLog::appendRecordedBatch(QStringView batch)
{
    if (batch.isEmpty())
        return;
    if (!recordingSource) {
        appendBatch(batch);
        return;
    }
    appendText(batch.toLatin1(), true);
}

void FrameLog::appendText(QByteArray latin1, bool recorded)
{
    Part *part = nullptr;
    if (!recorded) {
        part = &memoryPart();
    } else {
        if (!recording) {
            auto fresh = std::make_unique<Part>();
            fresh->start = total + (total > 0 ? 1 : 0);
            fresh->source = recordingSource;
            fresh->firstBatch = nextBatch;
            parts.push_back(std::move(fresh));
            recording = parts.back().get();
        }
        part = recording;
        ++nextBatch;
    }
    const qsizetype before = part->length;
    if (part->length > 0)
        part->appendHeld("\n", 1);
    part->appendHeld(latin1.constData(), latin1.size());
    if (recorded) {
        ++part->batches;
        part->heldLengths.push_back(part->length - before);
    }
    total = part->start + part->length;
    for (const std::unique_ptr<Part> &each : parts)
        each->letGo();
}

qsizetype FrameLog::heldLength() const
{
    qsizetype held = 0;
    for (const std::unique_ptr<Part> &part : parts)
        held += part->held();
    return held;
}

void FrameLog::visitText(qsizetype from, qsizetype to, const Piece &visit) const
{
    from = std::clamp<qsizetype>(from, 0, total);
    to = std::clamp<qsizetype>(to, from, total);
    // Hands on the part of [start, start + size) that lies in [from, to).
    const auto clip = [&](qsizetype start, const char *data, qsizetype size) {
        const qsizetype begin = std::max(from, start);
        const qsizetype end = std::min(to, start + size);
        if (begin >= end)
            return true;
        return visit(QLatin1String(data + (begin - start), end - begin));
    };
    for (const std::unique_ptr<Part> &owned : parts) {
        Part &part = *owned;
        if (part.start > to)
            return;
        if (part.start + part.length <= from)
            continue;
        if (part.start > 0 && !clip(part.start - 1, "\n", 1))
            return;
        // What the file holds.
        const qsizetype diskEnd = part.start + part.heldFrom;
        if (part.heldFrom > 0 && from < diskEnd) {
            bool whole = part.findFileStart();
            qsizetype at = std::max(from, part.start);
            while (whole && at < std::min(to, diskEnd)) {
                const qint64 inFile = part.fileStart + (at - part.start);
                const qsizetype block = part.source->index->findText(part.source->port, inFile);
                if (block < 0 || !part.readBlockText(block)) {
                    whole = false;
                    break;
                }
                const qint64 blockEnd = part.cachedFrom + part.cachedText.size();
                const qsizetype end = std::min<qsizetype>(std::min(to, diskEnd), at + qsizetype(blockEnd - inFile));
                if (!visit(QLatin1String(part.cachedText.constData() + (inFile - part.cachedFrom), end - at)))
                    return;
                at = end;
            }
            if (!whole) {
                qWarning().noquote() << "The frames recorded in" << part.source->path
                                     << "no longer read back as they were received";
                return;
            }
        }
        // What is held here.
        qsizetype at = diskEnd;
        bool first = true;
        for (const QByteArray &chunk : part.chunks) {
            const qsizetype offset = first ? part.skip : 0;
            first = false;
            if (!clip(at, chunk.constData() + offset, chunk.size() - offset))
                return;
            at += chunk.size() - offset;
        }
    }
}

qsizetype FrameLog::tailStart(qsizetype frameCount, qsizetype from) const
{
    from = std::clamp<qsizetype>(from, 0, total);
    if (frameCount <= 0)
        return total;
    // Backwards from the end, a piece at a time, stopping at `from`. A line feed followed by
    // text begins a frame; the end of the text counts as a line feed.
    qsizetype frames = 0;
    char after = '\n';
    qsizetype end = total;
    // Pieces are read forwards, so each window is read whole and then walked back.
    constexpr qsizetype window = 64 * 1024;
    while (end > from) {
        const qsizetype start = std::max(from, end - window);
        QByteArray piece;
        piece.reserve(end - start);
        visitText(start, end, [&piece](QLatin1String text) {
            piece.append(text.data(), text.size());
            return true;
        });
        for (qsizetype at = piece.size() - 1; at >= 0; --at) {
            const char c = piece.at(at);
            if (c == '\n' && after != '\n' && ++frames == frameCount)
                return start + at + 1;
            after = c;
        }
        if (piece.size() != end - start)
            break;
        end = start;
    }
    return from;
}

QString FrameLog::toPlainText() const
{
    return textFrom(0);
}

QString FrameLog::textFrom(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, total);
    QString text;
    text.reserve(total - position);
    visitText(position, total, [&text](QLatin1String piece) {
        text += piece;
        return true;
    });
    return text;
}

void FrameLog::forEachLine(const std::function<bool(QStringView)> &visit) const
{
    // The unfinished line of the pieces so far, followed by the current piece.
    QString window;
    bool more = true;
    visitText(0, total, [&](QLatin1String piece) {
        window += piece;
        const QStringView text(window);
        qsizetype lineStart = 0;
        for (qsizetype lineEnd = text.indexOf(u'\n'); lineEnd >= 0;
             lineEnd = text.indexOf(u'\n', lineStart)) {
            if (!visit(text.sliced(lineStart, lineEnd - lineStart))) {
                more = false;
                return false;
            }
            lineStart = lineEnd + 1;
        }
        window.remove(0, lineStart);
        return true;
    });
    if (more)
        visit(window);
}
