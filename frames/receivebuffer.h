#pragma once

#include "frames/framebatch.h"
#include "frames/framescanner.h"
#include "frames/utf8decoder.h"

#include <QByteArrayView>
#include <QString>

// Text received from one port that has not been cut into frames yet.
//
// Bytes are decoded as a stream, so a character split across two reads arrives whole and a
// broken sequence never takes the byte after it along (see Utf8Decoder). The text is capped
// at `capacity()` characters: when a read leaves more than that without a complete frame,
// the oldest characters are dropped. A frame shorter than the cap that completes later
// always starts inside the kept tail, so no such frame is ever cut; only noise (or a
// "frame" longer than the cap) is lost.
//
// Each read is looked at once: the search for frames resumes where the previous read left
// it, so a read costs what it adds, also when the buffer is full of text without frames.
class ReceiveBuffer
{
public:
    static constexpr qsizetype defaultCapacity = 64 * 1024;
    // Room for a short frame at least; a smaller cap is raised to this.
    static constexpr qsizetype minimumCapacity = 16;

    explicit ReceiveBuffer(qsizetype capacity = defaultCapacity);

    void appendBytes(QByteArrayView bytes);

    // Cuts every complete frame out of the buffer and returns them as one batch: their text,
    // each frame followed by a line feed, and each frame read as it is cut. Everything before
    // the last frame is dropped. Returns an empty batch (no port, no arrivals) and keeps the
    // buffer when there is no complete frame.
    FrameBatch takeBatch();
    // The text of takeBatch().
    QString takeFrames();

    // The stream starts anew (its device was opened again). The text is kept; the bytes of
    // a character left unfinished end up in it as U+FFFD each, so that they still separate
    // what came before them from what comes now, as they did in the byte stream.
    void restartDecoding();

    // The stream broke off (its device was lost): forgets the text and any unfinished
    // character, so that nothing from before can join what comes after. Returns how many
    // characters were dropped, an unfinished character counting as one.
    qsizetype discardUnfinished();

    const QString &text() const { return pending; }
    qsizetype capacity() const { return cap; }

private:
    void enforceCap();

    Utf8Decoder decoder;
    FrameScanner scanner;
    QString pending;
    // How much of `pending` the scanner has seen.
    qsizetype scanned = 0;
    qsizetype cap = defaultCapacity;
};
