/*
 * Holds the received frame text of a port as one Latin-1 string of batches joined by line feeds,
 * addressed by character position from 0 to `total`. The newest text sits in chunks from
 * `chunksStart` on, and `runs` record each chunk batch's length (its separating line feed
 * included) and, for a recorded batch, its source, port and batch index. Once the chunks grow past
 * `spillAbove`, leading batches move into `stretches`, which cover the positions before
 * `chunksStart` in order: batches the source has synced are read back from it on demand, and the
 * rest are kept in memory. visitText walks the stretches, then the chunks, in position order for
 * the text readers.
 */
#include "frames/framelog.h"

#include "recording/sessionsource.h"

#include <QDebug>

#include <algorithm>
#include <utility>

FrameLog::FrameLog(Limits sizes)
    : limits(sizes)
{
}

FrameLog::~FrameLog() = default;

void FrameLog::recordInto(std::shared_ptr<SessionSource> source, int port)
{
    // Batch indices restart at zero with each recording given, and spillIfLarge compares them with
    // the source's `syncedBatches`.
    recording = std::move(source);
    recordingPort = port;
    nextBatch = 0;
}

void FrameLog::appendBatch(QStringView batch)
{
    append(batch, false);
}

void FrameLog::appendRecordedBatch(QStringView batch)
{
    // Without a recording the batch is logged as unrecorded, so it can later move to memory
    // instead of waiting for the disk.
    append(batch, recording != nullptr);
}

void FrameLog::append(QStringView batch, bool recorded)
{
    if (batch.isEmpty())
        return;
    // The line feed that separates this batch from the previous one is counted in this batch's
    // length; the log's first batch has none.
    const qsizetype before = total;
    if (total > 0)
        appendBytes("\n", 1);
    const QByteArray latin1 = batch.toLatin1();
    appendBytes(latin1.constData(), latin1.size());
    noteBatch(total - before, recorded);
    spillIfLarge();
}

void FrameLog::appendBytes(const char *data, qsizetype size)
{
    // Fills the last chunk to exactly `chunkSize` before opening a new one, so every chunk but the
    // last is full and a position maps to its chunk by division.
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
        total += n;
    }
}

void FrameLog::noteBatch(qsizetype length, bool recorded)
{
    // Unrecorded batches all take index 0, since a run of them needs only their lengths.
    const qint64 index = recorded ? nextBatch++ : 0;
    if (!runs.empty()) {
        Run &last = runs.back();
        // A recorded batch extends the last run only from the same source and port with the next
        // index: a run that starts at index 4 with 3 lengths takes index 7. Otherwise a new run
        // starts.
        const bool continues = recorded ? last.source == recording && last.port == recordingPort
                                              && last.firstBatch + qint64(last.lengths.size()) == index
                                        : !last.source;
        if (continues) {
            last.lengths.push_back(length);
            return;
        }
    }
    runs.push_back(recorded ? Run{recording, recordingPort, index, {length}} : Run{nullptr, 0, 0, {length}});
}

qsizetype FrameLog::heldLength() const
{
    // The chunks plus the stretches kept in memory; stretches read back from a source are not
    // counted.
    qsizetype held = total - chunksStart;
    for (const Stretch &stretch : stretches) {
        if (!stretch.source)
            held += stretch.length;
    }
    return held;
}

void FrameLog::spillIfLarge()
{
    const qsizetype inChunks = total - chunksStart;
    if (inChunks <= limits.spillAbove)
        return;
    // What leaves the chunks, from their start: batches on the disk go there, batches that never
    // will be (not recorded, or after the recording failed) go to memory of their own, so that
    // they hold up nothing recorded after them. A batch still on its way to the disk stops it.
    struct Move
    {
        const Run *run;
        qsizetype batches;
        bool onDisk;
    };
    std::vector<Move> moves;
    qsizetype cut = 0;
    bool blocked = false;
    for (const Run &run : runs) {
        // Batches count as on disk only when the source's `hold()` is true, and then only the
        // run's leading ones up to what `syncedBatches` reports past `firstBatch`, clamped to the
        // run.
        qsizetype onDisk = 0;
        if (run.source && run.source->hold())
            onDisk = qsizetype(std::clamp<qint64>(run.source->syncedBatches(run.port) - run.firstBatch, 0,
                                                  qint64(run.lengths.size())));
        const bool lost = !run.source || run.source->isFinal();
        qsizetype taken = 0;
        for (const qsizetype length : run.lengths) {
            const bool onDiskNow = taken < onDisk;
            // Stops at the first batch that still waits for the disk, or whose move would leave
            // fewer than `keep` characters in the chunks: with 1000 in them, `keep` 200 and
            // lengths 300, 300, 300, the third stays, since 1000 - 600 - 300 is below 200.
            if ((!onDiskNow && !lost) || inChunks - cut - length < limits.keep) {
                blocked = true;
                break;
            }
            // Adjoining batches of one run with the same destination form one move; a run's
            // on-disk batches come first, so a run yields at most two moves.
            if (moves.empty() || moves.back().run != &run || moves.back().onDisk != onDiskNow)
                moves.push_back(Move{&run, 0, onDiskNow});
            ++moves.back().batches;
            cut += length;
            ++taken;
        }
        if (blocked)
            break;
    }
    if (cut == 0)
        return;

    // The kept text goes into fresh chunks; the moved text, where it stays in memory, into its
    // stretch.
    QByteArray movedAndKept;
    movedAndKept.reserve(inChunks);
    for (const QByteArray &chunk : chunks)
        movedAndKept += chunk;
    qsizetype at = 0;
    for (const Move &move : moves) {
        // Each move takes the front run's leading batches, which are erased below along with an
        // emptied run, so the front run is always the one the move came from.
        Run &run = runs.front();
        qsizetype length = 0;
        for (qsizetype i = 0; i < move.batches; ++i)
            length += run.lengths[std::size_t(i)];
        const qsizetype start = chunksStart + at;
        if (move.onDisk) {
            Stretch *last = stretches.empty() ? nullptr : &stretches.back();
            // Extends the previous on-disk stretch when it reads on from the same source and port
            // with consecutive batch indices and adjoining positions.
            if (last && last->source == run.source && last->port == run.port
                && last->firstBatch + last->batches == run.firstBatch && last->start + last->length == start) {
                last->batches += move.batches;
                last->length += length;
            } else {
                stretches.push_back(Stretch{start, length, run.source, run.port, run.firstBatch, move.batches, {}});
            }
        } else {
            // Memory text joins the last stretch only if that stretch is in memory too; its pieces
            // grow up to `chunkSize` each.
            Stretch *last = stretches.empty() || stretches.back().source ? nullptr : &stretches.back();
            if (!last) {
                stretches.push_back(Stretch{start, 0, nullptr, 0, 0, 0, {}});
                last = &stretches.back();
            }
            QByteArray text = movedAndKept.sliced(at, length);
            if (!last->text.empty() && last->text.back().size() + text.size() <= chunkSize)
                last->text.back() += text;
            else
                last->text.push_back(std::move(text));
            last->length += length;
        }
        at += length;
        run.firstBatch += move.batches;
        run.lengths.erase(run.lengths.begin(), run.lengths.begin() + move.batches);
        if (run.lengths.empty())
            runs.pop_front();
    }
    // The kept text is appended afresh from `chunksStart`, so chunk boundaries again fall at
    // multiples of `chunkSize` from it; `total` is wound back first, and the append brings it back
    // to `end`.
    chunks.clear();
    const qsizetype end = total;
    total = chunksStart + at;
    chunksStart = total;
    appendBytes(movedAndKept.constData() + at, movedAndKept.size() - at);
    Q_ASSERT(total == end);
}

void FrameLog::visitText(qsizetype from, qsizetype to,
                         const std::function<bool(QLatin1String)> &visit) const
{
    // The bounds are clamped to the text, so a range outside it visits nothing; a false return
    // from `visit` ends the walk.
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
    for (const Stretch &stretch : stretches) {
        if (stretch.start + stretch.length <= from)
            continue;
        if (stretch.start >= to)
            return;
        qsizetype at = stretch.start;
        bool more = true;
        if (!stretch.source) {
            for (const QByteArray &text : stretch.text) {
                if (!(more = clip(at, text.constData(), text.size())))
                    break;
                at += text.size();
            }
        } else {
            // The stored lengths include each batch's leading line feed, which the source does not
            // give back, so it is put back before every batch except one that starts the log at
            // position 0.
            bool first = stretch.start == 0;
            const bool whole = stretch.source->readBatches(
                stretch.port, stretch.firstBatch, stretch.batches, [&](const QString &batch) {
                    if (!first) {
                        more = clip(at++, "\n", 1);
                        if (!more)
                            return false;
                    }
                    first = false;
                    const QByteArray latin1 = batch.toLatin1();
                    more = clip(at, latin1.constData(), latin1.size());
                    at += latin1.size();
                    // Reading stops once `to` is reached or the visitor declines.
                    return more && at < to;
                });
            // Warns when this stretch was still wanted but the source stopped early or its text
            // came to another length than the one stored.
            if (more && at < to && (!whole || at != stretch.start + stretch.length))
                qWarning().noquote() << "The frames recorded in" << stretch.source->path()
                                     << "no longer read back as they were received";
        }
        if (!more)
            return;
    }
    if (to <= chunksStart)
        return;
    // Begins at the chunk that holds `from`, which division finds because the chunks are full.
    for (auto i = static_cast<std::size_t>(std::max<qsizetype>(0, from - chunksStart) / chunkSize);
         i < chunks.size(); ++i) {
        if (!clip(chunksStart + qsizetype(i) * chunkSize, chunks[i].constData(), chunks[i].size()))
            return;
    }
}

// Where the last `frameCount` frames at or after `from` begin; a count of zero or less asks for
// none and gets `total`.
qsizetype FrameLog::tailStart(qsizetype frameCount, qsizetype from) const
{
    from = std::clamp<qsizetype>(from, 0, total);
    if (frameCount <= 0)
        return total;
    qsizetype frames = 0;
    // The character after the one looked at; the end of the text counts as a line feed.
    char after = '\n';
    // Backwards from the end, chunk by chunk, stopping at `from`.
    const qsizetype inChunks = std::max(from, chunksStart);
    for (qsizetype end = total; end > inChunks;) {
        // The chunk that holds position end - 1, so that the scan runs back one chunk at a time.
        const qsizetype chunkStart = chunksStart + (end - 1 - chunksStart) / chunkSize * chunkSize;
        const char *data = chunks[static_cast<size_t>((chunkStart - chunksStart) / chunkSize)].constData();
        const qsizetype stop = std::max(inChunks, chunkStart);
        // For the text "a\nb\nc" and a count of 2, the line feeds at 3 and 1 are each followed by
        // text, so 2 is returned; a line feed followed by another, an empty line, counts no frame.
        for (qsizetype at = end - 1; at >= stop; --at) {
            const char c = data[at - chunkStart];
            // A line feed followed by text begins a frame.
            if (c == '\n' && after != '\n' && ++frames == frameCount)
                return at + 1;
            after = c;
        }
        end = stop;
    }
    // All the text since `from` lies in the chunks and holds fewer frames than asked, so all of it
    // is returned.
    if (from >= chunksStart)
        return from;
    // The rest lies before the chunks, where it may have to be read from a file: once
    // forwards, keeping the latest frame starts.
    const qsizetype wanted = frameCount - frames;
    std::deque<qsizetype> starts;
    qsizetype at = from;
    bool afterNewline = false;
    visitText(from, chunksStart, [&](QLatin1String piece) {
        for (const char c : piece) {
            if (afterNewline && c != '\n') {
                starts.push_back(at);
                if (qsizetype(starts.size()) > wanted)
                    starts.pop_front();
            }
            afterNewline = c == '\n';
            ++at;
        }
        return true;
    });
    // A line feed just before `chunksStart` followed by text in the chunks begins a frame the
    // backward scan missed, since it stopped at the chunks' first character.
    if (afterNewline && after != '\n') {
        starts.push_back(chunksStart);
        if (qsizetype(starts.size()) > wanted)
            starts.pop_front();
    }
    // When fewer frame starts turn up than are still wanted, everything from `from` is returned.
    return qsizetype(starts.size()) == wanted ? starts.front() : from;
}

QString FrameLog::toPlainText() const
{
    return textFrom(0);
}

QString FrameLog::textFrom(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, total);
    QString text;
    // The text is Latin-1, one character per byte, so its length is known before it is read.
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
        // Each complete line is handed on without its line feed; what follows the last line feed
        // waits for the next piece.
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
    // The last line is handed on even when it is empty, so an empty log, or one that ends in a
    // line feed, ends with one empty line; nothing is handed on once the visitor has stopped.
    if (more)
        visit(window);
}
