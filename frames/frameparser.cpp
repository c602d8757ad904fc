#include "frames/frameparser.h"

#include "frames/framescanner.h"

#include <limits>

namespace FrameParser {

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
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(value);
}

QList<Reading> parseAll(QStringView text)
{
    QList<Reading> readings;
    FrameScanner scanner;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (const FrameScanner::Frame frame = scanner.step(text[at])) {
            const QStringView frameText = text.sliced(at + 1 - frame.length, frame.length);
            readings.append(Reading{number(frame.distance(frameText)), number(frame.time(frameText))});
        }
    }
    return readings;
}

} // namespace FrameParser
