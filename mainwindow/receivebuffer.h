#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

// Text received from one port that has not been cut into frames yet.
//
// Bytes are decoded with a stateful UTF-8 decoder, so a character split across two
// reads arrives whole. The text is capped at `capacity` characters: when a read leaves
// more than that without a complete frame, the oldest characters are dropped. A frame
// shorter than the cap that completes later always starts inside the kept tail, so
// no such frame is ever cut; only noise (or a "frame" longer than the cap) is lost.
class ReceiveBuffer
{
public:
    static constexpr qsizetype capacity = 64 * 1024;

    void appendBytes(const QByteArray &bytes);
    void appendText(QStringView text);

    // Cuts every complete frame out of the buffer and returns them as one batch, each
    // frame followed by a line feed; everything before the last frame is dropped.
    // Returns an empty string and keeps the buffer when there is no complete frame.
    QString takeFrames();

    const QString &text() const { return pending; }

private:
    void enforceCap();

    QStringDecoder decoder{QStringDecoder::Utf8};
    QString pending;
};
