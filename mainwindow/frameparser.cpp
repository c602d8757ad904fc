#include "mainwindow/frameparser.h"

#include "mainwindow/framescanner.h"

namespace FrameParser {

namespace {

const QRegularExpression &parseExpression()
{
    static const QRegularExpression expression(parsePatternText());
    return expression;
}

qint32 toInt32(QStringView digits)
{
    bool ok = false;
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

QString collectFrames(const QString &text, qsizetype &consumed)
{
    QString batch;
    consumed = 0;
    FrameScanner scanner;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (const qsizetype frame = scanner.step(text.at(at))) {
            consumed = at + 1;
            batch += QStringView(text).sliced(consumed - frame, frame);
            batch += QLatin1Char('\n');
        }
    }
    return batch;
}

} // namespace FrameParser
