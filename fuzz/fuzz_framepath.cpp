// Arbitrary bytes, cut into arbitrary reads, through the receive path: decoding, frame
// extraction with the cap, the frame log and parsing. Everything is checked against plain
// reference computations on the same bytes:
//  - the decoded text, however it was cut, equals QString::fromUtf8 of the whole stream
//    (which would drop a byte-order mark at the very start, the decoder keeps it);
//  - each read gives the batch and leaves the text that the frame-finding expression gives
//    when it rescans the whole (capped) text after every read;
//  - the frames found are exactly those of a byte-by-byte scan of the stream, except that a
//    frame longer than the cap may be lost; none is invented, none comes out of order;
//  - the frame log holds the batches as a text view would, and the parser reads every frame
//    of every batch with the digit runs' values (0 beyond 32 bits).
// A device loss (the unfinished text is discarded) and a reopening (the decoder restarts)
// may come between reads.
#include "fuzz/fuzzcheck.h"
#include "rawview/framelog.h"
#include "frames/frameparser.h"
#include "frames/receivebuffer.h"
#include "frames/sensorstate.h"
#include "frames/utf8decoder.h"
#include "tests/framereference.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Frames of a byte stream, leftmost first and never overlapping: "YY" digits "T" digits "E".
// A byte outside ASCII can never be part of one, whatever it decodes to.
QStringList referenceFrames(const QByteArray &bytes)
{
    QStringList frames;
    const qsizetype n = bytes.size();
    qsizetype at = 0;
    while (at + 1 < n) {
        if (bytes[at] != 'Y' || bytes[at + 1] != 'Y') {
            ++at;
            continue;
        }
        qsizetype end = at + 2;
        const qsizetype distance = end;
        while (end < n && isDigit(bytes[end]))
            ++end;
        bool frame = end > distance && end < n && bytes[end] == 'T';
        if (frame) {
            const qsizetype time = ++end;
            while (end < n && isDigit(bytes[end]))
                ++end;
            frame = end > time && end < n && bytes[end] == 'E';
        }
        if (!frame) {
            ++at;
            continue;
        }
        frames << QString::fromLatin1(bytes.mid(at, end + 1 - at));
        at = end + 1;
    }
    return frames;
}

// Value of an ASCII digit run, or 0 when it does not fit a signed 32-bit integer.
qint32 referenceValue(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    if (digits.size() > 10)
        return 0;
    qint64 value = 0;
    for (QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value > 2147483647 ? 0 : static_cast<qint32>(value);
}

// `text` with every unpaired surrogate replaced by U+FFFD. The cap can cut a surrogate pair
// in two, and the expression finds nothing at all in text that is not valid UTF-16.
QString validUtf16(QString text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
        else if (c.isSurrogate())
            text[at] = QChar::ReplacementCharacter;
    }
    return text;
}

// The receive buffer as a plain rescan of everything after each read.
struct RescanModel
{
    QString text;
    qsizetype cap = 0;

    QString take()
    {
        QString batch;
        qsizetype consumed = 0;
        QRegularExpressionMatchIterator it =
            FrameReference::findExpression().globalMatch(validUtf16(text));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            batch += match.captured() + QLatin1Char('\n');
            consumed = match.capturedEnd();
        }
        text.remove(0, consumed);
        if (text.size() > cap)
            text.remove(0, text.size() - cap);
        return batch;
    }
};

struct Run
{
    explicit Run(qsizetype capacity)
        : buffer(capacity)
    {
        model.cap = buffer.capacity();
    }

    void read(const QByteArray &bytes)
    {
        sessionBytes += bytes;
        decoderBytes += bytes;
        const qsizetype before = decodedText.size();
        decoder.decode(bytes, decodedText);
        model.text += QStringView(decodedText).sliced(before);

        buffer.appendBytes(bytes);
        const QString batch = buffer.takeFrames();
        require(batch == model.take(), "batch differs from a rescan of the whole text");
        require(buffer.text() == model.text, "text left differs from a rescan of the whole text");
        require(buffer.text().size() <= buffer.capacity(), "text beyond the cap");
        if (!batch.isEmpty())
            record(batch);
    }

    void record(const QString &batch)
    {
        require(batch.endsWith(QLatin1Char('\n')), "batch without its final line feed");
        const QStringList frames = batch.chopped(1).split(QLatin1Char('\n'));
        sessionFrames += frames;

        const qsizetype logged = log.length();
        log.appendBatch(batch);
        const QString added = logged > 0 ? QLatin1Char('\n') + batch : batch;
        require(log.textFrom(logged) == added, "frame log does not hold the batch");
        allBatches << batch;

        // The parser reads every frame of the batch, in order, with the digit runs' values.
        const QList<FrameParser::Reading> readings = FrameParser::parseAll(batch);
        require(readings.size() == frames.size(), "the parser read another number of frames");
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QString &frame = frames.at(i);
            const qsizetype t = frame.indexOf(QLatin1Char('T'));
            require(readings.at(i).distanceMm == referenceValue(QStringView(frame).sliced(2, t - 2)),
                    "distance misread");
            require(readings.at(i).timeMs == referenceValue(QStringView(frame).sliced(t + 1, frame.size() - t - 2)),
                    "time misread");
        }
        const std::optional<FrameParser::Reading> reading = FrameReference::parseFirst(batch);
        require(reading && reading->distanceMm == readings.first().distanceMm
                    && reading->timeMs == readings.first().timeMs,
                "the first frame read otherwise than through the export's pattern");
        const SensorState state = SensorState::fromReading(reading->distanceMm, reading->timeMs);
        require(state.timeMs >= 0 && state.seconds < 60 && state.milliseconds < 1000
                    && qint64(state.minutes) * 60000 + state.seconds * 1000 + state.milliseconds
                           == state.timeMs,
                "time split wrongly");
        require(state.timeText()
                    == QString::asprintf("%02d:%02d.%03d", state.minutes, state.seconds,
                                         state.milliseconds),
                "time text wrong");
    }

    // The decoder starts afresh: what it produced since its last start must be the stream's
    // text decoded whole, the held bytes of an unfinished character counting as U+FFFD each.
    void endDecoding()
    {
        decodedText += QString(decoder.pendingBytes(), QChar::ReplacementCharacter);
        require(decodedText == QString::fromUtf8("\xEF\xBB\xBF" + decoderBytes),
                "decoding depends on the cuts");
        decoder.reset();
        decodedText.clear();
        decoderBytes.clear();
    }

    // The text so far is given up: every frame of its bytes must have been found, except
    // frames longer than the cap.
    void endSession()
    {
        const QStringList expected = referenceFrames(sessionBytes);
        qsizetype found = 0;
        for (const QString &frame : expected) {
            if (found < sessionFrames.size() && sessionFrames.at(found) == frame)
                ++found;
            else
                require(frame.size() > buffer.capacity(), "frame lost");
        }
        require(found == sessionFrames.size(), "frame invented or out of order");
        sessionBytes.clear();
        sessionFrames.clear();
    }

    void lose()
    {
        const qsizetype held = model.text.size() + (decoder.pendingBytes() > 0 ? 1 : 0);
        require(buffer.discardUnfinished() == held, "discarded count wrong");
        require(buffer.text().isEmpty(), "text left after a loss");
        model.text.clear();
        endDecoding();
        endSession();
    }

    // The held bytes of an unfinished character stay in the text as U+FFFD each.
    void reopen()
    {
        buffer.restartDecoding();
        model.text += QString(decoder.pendingBytes(), QChar::ReplacementCharacter);
        require(buffer.text() == model.text, "reopening changed the text otherwise");
        endDecoding();
    }

    void finish()
    {
        endDecoding();
        endSession();
        require(log.toPlainText() == allBatches.join(QLatin1Char('\n')), "frame log text wrong");
    }

    ReceiveBuffer buffer;
    RescanModel model;
    FrameLog log;
    Utf8Decoder decoder;
    QString decodedText;
    QByteArray decoderBytes;
    QByteArray sessionBytes;
    QStringList sessionFrames;
    QStringList allBatches;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The stream comes from the front of the input, the cap and the cuts from its back, so
    // that the mutations of either leave the other alone.
    FuzzedDataProvider input(data, size);
    Run run(input.ConsumeIntegralInRange<qsizetype>(ReceiveBuffer::minimumCapacity, 300));
    while (input.remaining_bytes() > 0) {
        const auto step = input.ConsumeIntegralInRange<uint8_t>(0, 63);
        if (step == 0) {
            run.lose();
            continue;
        }
        if (step == 1) {
            run.reopen();
            continue;
        }
        const auto length = input.ConsumeIntegralInRange<size_t>(0, step < 8 ? 400 : 12);
        const std::vector<char> bytes = input.ConsumeBytes<char>(length);
        run.read(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    run.finish();
    return 0;
}
