#include "frames/utf8decoder.h"

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

} // namespace

void Utf8Decoder::decode(QByteArrayView bytes, QString &out)
{
    if (bytes.isEmpty())
        return;
    const qsizetype start = out.size();
    // Each byte gives at most one UTF-16 unit; the up to three bytes held from before can
    // add as many again (the second half of a surrogate pair, or one U+FFFD each).
    out.resize(start + bytes.size() + 3);
    QChar *const first = out.data() + start;
    QChar *to = first;
    const auto *from = reinterpret_cast<const uchar *>(bytes.data());
    const auto *const end = from + bytes.size();
    while (from != end) {
        const uchar byte = *from;
        if (seen == 0) {
            ++from;
            if (byte < 0x80) {
                *to++ = QChar(char16_t(byte));
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                begin(byte & 0x1Fu, 2);
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                begin(byte & 0x0Fu, 3);
                if (byte == 0xE0)
                    lower = 0xA0; // overlong below U+0800
                else if (byte == 0xED)
                    upper = 0x9F; // surrogates
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                begin(byte & 0x07u, 4);
                if (byte == 0xF0)
                    lower = 0x90; // overlong below U+10000
                else if (byte == 0xF4)
                    upper = 0x8F; // past U+10FFFF
            } else {
                // A stray continuation byte or one that never starts a sequence.
                to = put(to, replacementCharacter);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence is broken; this byte is read again as the start of what follows.
            to = replacePending(to);
            continue;
        }
        ++from;
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
        lower = 0x80;
        upper = 0xBF;
        if (++seen == length) {
            seen = 0;
            to = put(to, codePoint);
        }
    }
    out.resize(start + (to - first));
}

void Utf8Decoder::finish(QString &out)
{
    if (seen > 0) {
        const qsizetype start = out.size();
        out.resize(start + seen);
        QChar *const first = out.data() + start;
        out.resize(start + (replacePending(first) - first));
    }
    reset();
}

void Utf8Decoder::reset()
{
    *this = Utf8Decoder();
}

void Utf8Decoder::begin(char32_t bits, qsizetype sequenceLength)
{
    codePoint = bits;
    seen = 1;
    length = sequenceLength;
}

QChar *Utf8Decoder::put(QChar *to, char32_t value)
{
    if (value < 0x10000) {
        *to++ = QChar(char16_t(value));
    } else {
        *to++ = QChar(QChar::highSurrogate(value));
        *to++ = QChar(QChar::lowSurrogate(value));
    }
    return to;
}

QChar *Utf8Decoder::replacePending(QChar *to)
{
    for (qsizetype i = 0; i < seen; ++i)
        to = put(to, replacementCharacter);
    seen = 0;
    lower = 0x80;
    upper = 0xBF;
    return to;
}
