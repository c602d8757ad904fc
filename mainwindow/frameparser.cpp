#include "mainwindow/frameparser.h"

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
    QRegularExpressionMatchIterator it = findExpression().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        batch += match.capturedView();
        batch += QLatin1Char('\n');
        consumed = match.capturedEnd();
    }
    return batch;
}

} // namespace FrameParser
