/*
 * Turns frames that FrameScanner has found into Readings. read() passes each of a frame's two
 * digit runs to readRun for its leading zeros and 63-bit value, then narrows those to the 32-bit
 * numbers the program shows; parseAll() runs one fresh scanner over a whole text and reads each
 * frame as it completes. Reading::text() rebuilds a frame's text from the stored zeros and values.
 */
#include "frames/frameparser.h"

#include <limits>

namespace FrameParser {

namespace {

std::atomic<qint64> readCount{0};

struct Run
{
    qint64 value = 0;
    quint8 zeros = 0;
};

// A run of ASCII digits: its value (-1 beyond 63 bits) and its leading zeros.
Run readRun(QStringView digits)
{
    Run run;
    qsizetype zeros = 0;
    // The loop stops one digit short of the end so that an all-zero run keeps its last 0 as the
    // value: "000" gives 2 zeros and the value 0.
    while (zeros + 1 < digits.size() && digits[zeros] == u'0')
        ++zeros;
    run.zeros = quint8(std::min<qsizetype>(zeros, 255));
    for (qsizetype i = zeros; i < digits.size(); ++i) {
        const qint64 digit = digits[i].unicode() - u'0';
        // The check comes before the multiplication, so the value never overflows; a run beyond
        // qint64's range becomes -1.
        if (run.value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            run.value = -1;
            break;
        }
        run.value = run.value * 10 + digit;
    }
    return run;
}

qint32 within32(qint64 value)
{
    // Both the overflow marker -1 and any value above qint32's maximum read as 0.
    return value >= 0 && value <= std::numeric_limits<qint32>::max() ? qint32(value) : 0;
}

} // namespace

QString Reading::text() const
{
    QString text;
    text.reserve(8 + distanceZeros + timeZeros + 40);
    text += QLatin1String("YY");
    text += QString(distanceZeros, u'0');
    text += QString::number(distance);
    text += u'T';
    text += QString(timeZeros, u'0');
    text += QString::number(sensorTimeMs);
    text += u'E';
    return text;
}

QString parsePatternText()
{
    return QStringLiteral("YY(\\d+)T(\\d+)E");
}

qint32 number(QStringView digits)
{
    // By hand for plain digits, which is every frame's case: a measurable share of the
    // export's time went to toInt.
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            bool ok = false;
            const qint32 read = digits.toInt(&ok, 10);
            return ok ? read : 0;
        }
        value = value * 10 + (c.unicode() - u'0');
        // The check runs at every digit, so the 64-bit value never exceeds ten times the 32-bit
        // maximum plus 9 and cannot overflow.
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(value);
}

Reading read(QStringView frameText, const FrameScanner::Frame &frame)
{
    readCount.fetch_add(1, std::memory_order_relaxed);
    const Run distance = readRun(frame.distance(frameText));
    const Run time = readRun(frame.time(frameText));
    Reading reading;
    reading.distanceMm = within32(distance.value);
    reading.timeMs = within32(time.value);
    reading.distance = distance.value;
    reading.sensorTimeMs = time.value;
    reading.distanceZeros = distance.zeros;
    reading.timeZeros = time.zeros;
    return reading;
}

QList<Reading> parseAll(QStringView text)
{
    QList<Reading> readings;
    FrameScanner scanner;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // The scanner reports a frame at its last character, so the frame starts at at + 1 -
        // length: a 9-character frame ending at index 12 starts at 4.
        if (const FrameScanner::Frame frame = scanner.step(text[at]))
            readings.append(read(text.sliced(at + 1 - frame.length, frame.length), frame));
    }
    return readings;
}

qint64 framesRead()
{
    return readCount.load(std::memory_order_relaxed);
}

} // namespace FrameParser
