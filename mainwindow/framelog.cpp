#include "mainwindow/framelog.h"

#include <algorithm>

void FrameLog::appendBatch(QStringView batch)
{
    if (batch.isEmpty())
        return;
    if (total > 0)
        appendBytes("\n", 1);
    const QByteArray latin1 = batch.toLatin1();
    appendBytes(latin1.constData(), latin1.size());
}

void FrameLog::appendBytes(const char *data, qsizetype size)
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
        total += n;
    }
}

qsizetype FrameLog::tailStart(qsizetype frameCount, qsizetype from) const
{
    from = std::clamp<qsizetype>(from, 0, total);
    if (frameCount <= 0)
        return total;
    qsizetype frames = 0;
    // The character after the one looked at; the end of the text counts as a line feed.
    char after = '\n';
    // Backwards from the end, chunk by chunk, stopping at `from`.
    for (qsizetype end = total; end > from;) {
        const qsizetype chunkStart = (end - 1) / chunkSize * chunkSize;
        const char *data = chunks[static_cast<size_t>(chunkStart / chunkSize)].constData();
        const qsizetype stop = std::max(from, chunkStart);
        for (qsizetype at = end - 1; at >= stop; --at) {
            const char c = data[at - chunkStart];
            // A line feed followed by text begins a frame.
            if (c == '\n' && after != '\n' && ++frames == frameCount)
                return at + 1;
            after = c;
        }
        end = stop;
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
    // Every chunk but the last is full, so the chunk of a position is a division away.
    for (auto i = static_cast<size_t>(position / chunkSize); i < chunks.size(); ++i) {
        const QByteArray &chunk = chunks[i];
        const qsizetype offset = (static_cast<qsizetype>(i) == position / chunkSize)
                                     ? position % chunkSize
                                     : 0;
        text += QLatin1String(chunk.constData() + offset, chunk.size() - offset);
    }
    return text;
}

void FrameLog::forEachLine(const std::function<bool(QStringView)> &visit) const
{
    // The unfinished line of the chunks so far, followed by the current chunk.
    QString window;
    for (const QByteArray &chunk : chunks) {
        window += QLatin1String(chunk.constData(), chunk.size());
        const QStringView text(window);
        qsizetype lineStart = 0;
        for (qsizetype lineEnd = text.indexOf(u'\n'); lineEnd >= 0;
             lineEnd = text.indexOf(u'\n', lineStart)) {
            if (!visit(text.sliced(lineStart, lineEnd - lineStart)))
                return;
            lineStart = lineEnd + 1;
        }
        window.remove(0, lineStart);
    }
    visit(window);
}
