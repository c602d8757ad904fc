/*
 * Finds and reads sensor frames of the form "YY", distance digits, "T", time digits, "E" in
 * received text. parseFirst reads only the first match of the capturing pattern, while parseAll
 * and collectFrames walk the text one character at a time through a FrameScanner, which reports a
 * frame's length at the character that ends it. parseAll then splits each frame at its "T" into
 * two numbers, and collectFrames copies each frame out as a line. Both regular expressions are
 * built once, on first use.
 */
#include "mainwindow/frameparser.h"

#include "mainwindow/framescanner.h"

namespace FrameParser {

namespace {

const QRegularExpression &parseExpression()
{
    // Built on the first call and reused afterwards; a function-local static is initialised only
    // once, even across threads.
    static const QRegularExpression expression(parsePatternText());
    return expression;
}

qint32 toInt32(QStringView digits)
{
    bool ok = false;
    // A digit run outside the signed 32-bit range fails the conversion and reads as 0, e.g.
    // "99999999999".
    const qint32 value = digits.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

const QRegularExpression &findExpression()
{
    static const QRegularExpression expression(QStringLiteral("YY\\d+T\\d+E"));
    return expression;
}

QString parsePatternText()
{
    return QStringLiteral("YY(\\d+)T(\\d+)E");
}

std::optional<Reading> parseFirst(const QString &text)
{
    const QRegularExpressionMatch match = parseExpression().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return Reading{toInt32(match.capturedView(1)), toInt32(match.capturedView(2))};
}

QList<Reading> parseAll(QStringView text)
{
    QList<Reading> readings;
    FrameScanner scanner;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (const qsizetype length = scanner.step(text[at])) {
            // "YY" digits "T" digits "E": the only "T" is the separator.
            const QStringView frame = text.sliced(at + 1 - length, length);
            const qsizetype separator = frame.indexOf(u'T', 2);
            readings.append(Reading{toInt32(frame.sliced(2, separator - 2)),
                                    toInt32(frame.sliced(separator + 1, length - separator - 2))});
        }
    }
    return readings;
}

QString collectFrames(const QString &text, qsizetype &consumed)
{
    QString batch;
    consumed = 0;
    FrameScanner scanner;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (const qsizetype frame = scanner.step(text.at(at))) {
            // After "xxYY1T2Ezz", consumed is 8 and the batch is "YY1T2E\n"; the trailing "zz" is
            // left for the caller.
            consumed = at + 1;
            batch += QStringView(text).sliced(consumed - frame, frame);
            batch += QLatin1Char('\n');
        }
    }
    return batch;
}

} // namespace FrameParser
