#include "mainwindow/framecsv.h"

#include <algorithm>

namespace FrameCsv {

namespace {

// Rows are collected up to about this many characters before they are handed over.
constexpr qsizetype pieceSize = 32 * 1024;

// Decimal digits of a value, at least `width` of them with leading zeros. Cheaper than
// QString::number, which matters at millions of rows.
void appendDecimal(QString &out, qint32 value, int width = 1)
{
    if (value < 0)
        out += u'-';
    char16_t digits[12];
    int count = 0;
    // Negated in unsigned arithmetic, so that the lowest value has a magnitude too.
    quint32 rest = value < 0 ? 0u - static_cast<quint32>(value) : static_cast<quint32>(value);
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count < width)
        digits[count++] = u'0';
    std::reverse(digits, digits + count);
    out.append(reinterpret_cast<const QChar *>(digits), count);
}

} // namespace

void appendRow(QString &out, QStringView distanceDigits, QStringView timeDigits)
{
    bool fits = false;
    qint32 timeMs = timeDigits.toInt(&fits, 10);
    if (!fits)
        timeMs = 0;
    out += distanceDigits;
    out += u',';
    appendDecimal(out, timeMs / 60000, 2);
    out += u':';
    appendDecimal(out, timeMs % 60000 / 1000, 2);
    out += u',';
    appendDecimal(out, timeMs % 1000);
    out += u',';
    appendDecimal(out, timeMs);
    out += u'\n';
}

qint64 writeRows(const FrameLog &log, const QRegularExpression &pattern,
                 const std::function<bool(QStringView rows)> &write)
{
    // An invalid pattern matches nothing; asking it line by line would only warn each time.
    if (!pattern.isValid())
        return 0;
    QString rows;
    rows.reserve(pieceSize + 256);
    qint64 count = 0;
    bool writing = true;
    log.forEachLine([&](QStringView line) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            return true;
        appendRow(rows, match.capturedView(1), match.capturedView(2));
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

} // namespace FrameCsv
