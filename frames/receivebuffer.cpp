#include "frames/receivebuffer.h"

#include <algorithm>

ReceiveBuffer::ReceiveBuffer(qsizetype capacity)
    : cap(std::max(capacity, minimumCapacity))
{
}

void ReceiveBuffer::appendBytes(QByteArrayView bytes)
{
    decoder.decode(bytes, pending);
}

QString ReceiveBuffer::takeFrames()
{
    return takeBatch().text;
}

FrameBatch ReceiveBuffer::takeBatch()
{
    FrameBatch batch;
    qsizetype consumed = 0;
    const QChar *const text = pending.constData();
    for (qsizetype at = scanned; at < pending.size(); ++at) {
        if (const FrameScanner::Frame frame = scanner.step(text[at])) {
            consumed = at + 1;
            const QStringView frameText(text + consumed - frame.length, frame.length);
            batch.readings.append(FrameParser::read(frameText, frame));
            batch.text += frameText;
            batch.text += QLatin1Char('\n');
        }
    }
    // The scanner holds nothing across a frame's end, so it goes on from here as it is.
    if (consumed > 0)
        pending.remove(0, consumed);
    scanned = pending.size();
    enforceCap();
    return batch;
}

void ReceiveBuffer::enforceCap()
{
    const qsizetype excess = pending.size() - cap;
    if (excess <= 0)
        return;
    // A possible frame start that falls off the front was longer than the cap; no shorter
    // frame can begin inside it, so nothing of what is kept can still become one.
    if (pending.size() - scanner.pendingLength() < excess)
        scanner.reset();
    pending.remove(0, excess);
    scanned -= excess;
}

void ReceiveBuffer::restartDecoding()
{
    decoder.finish(pending);
}

qsizetype ReceiveBuffer::discardUnfinished()
{
    const qsizetype dropped = pending.size() + (decoder.pendingBytes() > 0 ? 1 : 0);
    pending.clear();
    scanned = 0;
    scanner.reset();
    decoder.reset();
    return dropped;
}
