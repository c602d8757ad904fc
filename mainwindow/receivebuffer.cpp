/*
 * Collects decoded port text in `pending`; takeFrames() hands out what FrameParser::collectFrames
 * finds, removes the consumed prefix, then trims the oldest characters beyond `capacity`.
 */
#include "mainwindow/receivebuffer.h"

#include "mainwindow/frameparser.h"

void ReceiveBuffer::appendBytes(const QByteArray &bytes)
{
    pending += decoder.decode(bytes);
}

void ReceiveBuffer::appendText(QStringView text)
{
    pending += text;
}

QString ReceiveBuffer::takeFrames()
{
    qsizetype consumed = 0;
    QString batch = FrameParser::collectFrames(pending, consumed);
    if (consumed > 0)
        pending.remove(0, consumed);
    enforceCap();
    return batch;
}

void ReceiveBuffer::enforceCap()
{
    if (pending.size() > capacity)
        pending.remove(0, pending.size() - capacity);
}
