#include "rawview/framecsv.h"

#include "frames/frameparser.h"
#include "frames/framescanner.h"
#include "common/textfilewriter.h"

#include <QCoreApplication>

#include <algorithm>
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

struct FrameDigits
{
    QStringView distance;
    QStringView time;
};

// The first frame of the line: the first match of the program's frame pattern, found
// without the regular expression engine, whose cost per call was most of the export's time.
std::optional<FrameDigits> firstFrame(QStringView line)
{
    FrameScanner scanner;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (const FrameScanner::Frame frame = scanner.step(line[at])) {
            const QStringView text = line.sliced(at + 1 - frame.length, frame.length);
            return FrameDigits{frame.distance(text), frame.time(text)};
        }
    }
    return std::nullopt;
}

// The first frame of `line` and how many frames it holds in all.
struct LineFrames
{
    std::optional<FrameDigits> first;
    qsizetype count = 0;
};

LineFrames framesOf(QStringView line)
{
    LineFrames found;
    FrameScanner scanner;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (const FrameScanner::Frame frame = scanner.step(line[at])) {
            if (found.count++ == 0) {
                const QStringView text = line.sliced(at + 1 - frame.length, frame.length);
                found.first = FrameDigits{frame.distance(text), frame.time(text)};
            }
        }
    }
    return found;
}

} // namespace

QString header()
{
    return QCoreApplication::translate("MainWindow", "Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n");
}

qint64 appendRows(QString &out, QStringView text, const std::function<bool(qsizetype frame)> &keep)
{
    qint64 rows = 0;
    qsizetype framesBefore = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        if (keep) {
            // Every frame of the line counts towards the numbers of the lines after it.
            const LineFrames frames = framesOf(line);
            if (frames.first && keep(framesBefore)) {
                appendRow(out, frames.first->distance, frames.first->time);
                ++rows;
            }
            framesBefore += frames.count;
        } else if (const std::optional<FrameDigits> frame = firstFrame(line)) {
            appendRow(out, frame->distance, frame->time);
            ++rows;
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return rows;
}

void appendRow(QString &out, QStringView distanceDigits, QStringView timeDigits)
{
    const qint32 timeMs = FrameParser::number(timeDigits);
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
