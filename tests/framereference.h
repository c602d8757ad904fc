#pragma once

// The frame grammar written as regular expressions: the reference that the program's own
// scanner is checked against, by the suites and the fuzzer.

#include "frames/frameparser.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace FrameReference {

// Finds whole frames: scanned left to right for non-overlapping matches.
inline const QRegularExpression &findExpression()
{
    static const QRegularExpression expression(QStringLiteral("YY\\d+T\\d+E"));
    return expression;
}

// The first frame in `text` read through the export's pattern; digit runs beyond the signed
// 32-bit range read as 0.
inline std::optional<FrameParser::Reading> parseFirst(const QString &text)
{
    static const QRegularExpression expression(FrameParser::parsePatternText());
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto value = [](QStringView digits) {
        bool ok = false;
        const qint32 read = digits.toInt(&ok, 10);
        return ok ? read : 0;
    };
    return FrameParser::Reading{value(match.capturedView(1)), value(match.capturedView(2))};
}

} // namespace FrameReference
