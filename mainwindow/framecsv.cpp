#include "mainwindow/framecsv.h"

#include "mainwindow/frameparser.h"
#include "stoppers/textfilewriter.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace FrameCsv {

namespace {

// Rows are collected up to about this many characters before they are handed over.
constexpr qsizetype pieceSize = 32 * 1024;

// Writes the decimal digits of `value` at `out`, at least `width` of them with leading
// zeros, and returns the end. Cheaper than QString::number, which matters at millions of rows.
char16_t *putDecimal(char16_t *out, qint32 value, int width = 1)
{
    if (value < 0)
        *out++ = u'-';
    char16_t reversed[10];
    int count = 0;
    // Negated in unsigned arithmetic, so that the lowest value has a magnitude too.
    quint32 rest = value < 0 ? 0u - static_cast<quint32>(value) : static_cast<quint32>(value);
    do {
        reversed[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    for (int i = count; i < width; ++i)
        *out++ = u'0';
    while (count > 0)
        *out++ = reversed[--count];
    return out;
}

// The time in ms from its digits, or 0 when they do not fit a signed 32-bit integer.
qint32 timeFromDigits(QStringView digits)
{
    qint64 value = 0;
    for (const QChar c : digits) {
        // Only another pattern's capture holds anything but digits; read it as toInt would.
        if (c < u'0' || c > u'9') {
            bool fits = false;
            const qint32 read = digits.toInt(&fits, 10);
            return fits ? read : 0;
        }
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(value);
}

struct FrameDigits
{
    QStringView distance;
    QStringView time;
};

// The first match of the program's frame pattern, YY(\d+)T(\d+)E, found without the regular
// expression engine, whose cost per call was most of the export's time. Only ASCII digits
// count, as for \d. Each "YY" is a candidate start in turn; a greedy digit run followed by a
// letter leaves no other way to match, so the first candidate that completes is the
// leftmost match.
std::optional<FrameDigits> firstFrame(QStringView line)
{
    const auto digitsEnd = [line](qsizetype from) {
        while (from < line.size() && line[from] >= u'0' && line[from] <= u'9')
            ++from;
        return from;
    };
    for (qsizetype start = 0; start + 1 < line.size(); ++start) {
        if (line[start] != u'Y' || line[start + 1] != u'Y')
            continue;
        const qsizetype distanceStart = start + 2;
        const qsizetype distanceEnd = digitsEnd(distanceStart);
        if (distanceEnd == distanceStart || distanceEnd == line.size() || line[distanceEnd] != u'T')
            continue;
        const qsizetype timeStart = distanceEnd + 1;
        const qsizetype timeEnd = digitsEnd(timeStart);
        if (timeEnd == timeStart || timeEnd == line.size() || line[timeEnd] != u'E')
            continue;
        return FrameDigits{line.sliced(distanceStart, distanceEnd - distanceStart),
                           line.sliced(timeStart, timeEnd - timeStart)};
    }
    return std::nullopt;
}

} // namespace

void appendRow(QString &out, QStringView distanceDigits, QStringView timeDigits)
{
    const qint32 timeMs = timeFromDigits(timeDigits);
    // The fields after the distance, ",mm:ss,ms,t\n", built here and appended at once: four
    // numbers of at most 11 characters each and five separators.
    char16_t tail[64];
    char16_t *end = tail;
    *end++ = u',';
    end = putDecimal(end, timeMs / 60000, 2);
    *end++ = u':';
    end = putDecimal(end, timeMs % 60000 / 1000, 2);
    *end++ = u',';
    end = putDecimal(end, timeMs % 1000);
    *end++ = u',';
    end = putDecimal(end, timeMs);
    *end++ = u'\n';
    out += distanceDigits;
    out.append(reinterpret_cast<const QChar *>(tail), end - tail);
}

qint64 writeRows(const FrameLog &log, const QRegularExpression &pattern,
                 const std::function<bool(QStringView rows)> &write)
{
    // An invalid pattern matches nothing; asking it line by line would only warn each time.
    if (!pattern.isValid())
        return 0;
    const bool framePattern = pattern.pattern() == FrameParser::parsePatternText()
                              && pattern.patternOptions() == QRegularExpression::NoPatternOption;
    QString rows;
    rows.reserve(pieceSize + 256);
    qint64 count = 0;
    bool writing = true;
    log.forEachLine([&](QStringView line) {
        if (framePattern) {
            const std::optional<FrameDigits> frame = firstFrame(line);
            if (!frame)
                return true;
            appendRow(rows, frame->distance, frame->time);
        } else {
            const QRegularExpressionMatch match = pattern.match(line);
            if (!match.hasMatch())
                return true;
            appendRow(rows, match.capturedView(1), match.capturedView(2));
        }
        ++count;
        if (rows.size() < pieceSize)
            return true;
        writing = write(rows);
        rows.resize(0);
        return writing;
    });
    if (writing && !rows.isEmpty())
        write(rows);
    return count;
}

FileResult writeFile(const QString &path, const QString &header, const FrameLog &log,
                     const QRegularExpression &pattern)
{
    FileResult result;
    TextFileWriter writer(path);
    if (writer.open()) {
        writer.append(header);
        result.rows = writeRows(log, pattern,
                                [&writer](QStringView piece) { return writer.append(piece); });
        result.written = writer.commit();
    }
    result.error = writer.errorString();
    return result;
}

} // namespace FrameCsv
