#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 to UTF-16 for a byte stream that arrives in arbitrary pieces.
//
// The result does not depend on where the stream is cut: a character split across two
// pieces arrives whole, and a byte that breaks a sequence is decoded as the start of
// whatever follows, never swallowed with the broken sequence. Each byte of a malformed or
// broken sequence becomes one U+FFFD, as QString::fromUtf8 does for the whole stream at once.
// A byte-order mark is a character like any other, also at the start: a stream may start
// anew in the middle of a frame's worth of text, and a mark that vanished there would join
// the text on either side. ASCII bytes therefore always come out unchanged and in place,
// and no other byte ever turns into ASCII or disappears.
class Utf8Decoder
{
public:
    // Appends the text of `bytes` to `out`. The bytes of a character not yet complete are
    // held back until the next call.
    void decode(QByteArrayView bytes, QString &out);

    // How many bytes of an unfinished character are held back.
    qsizetype pendingBytes() const { return seen; }

    // Ends the stream: the bytes of a character left unfinished become one U+FFFD each, as
    // at the end of QString::fromUtf8, and the next byte starts a new stream.
    void finish(QString &out);

    // Forgets any unfinished character: the next byte starts a new stream.
    void reset();

private:
    void begin(char32_t bits, qsizetype sequenceLength);
    // Writes a code point (one or two UTF-16 units); returns the new write position.
    QChar *put(QChar *to, char32_t value);
    // Replaces each held byte by U+FFFD and forgets the sequence.
    QChar *replacePending(QChar *to);

    char32_t codePoint = 0;
    // Bytes of the current sequence seen so far (lead included) and its full length.
    qsizetype seen = 0;
    qsizetype length = 0;
    // The range the next continuation byte must lie in: tighter after some lead bytes,
    // which rules out overlong forms, surrogates and code points past U+10FFFF.
    uchar lower = 0x80;
    uchar upper = 0xBF;
};
