/*
 * Tests FrameCsv::writeRows, which turns each line of a FrameLog that the pattern matches into a
 * CSV row of distance, minutes:seconds, milliseconds and time. Table rows feed one line each and
 * compare the output with a fixed row. Random mixed logs compare the output with a plain
 * split-and-match reference, and large logs must arrive in several pieces of at most 64 K
 * characters. A sink that returns false must get exactly one call. writeAll gathers the pieces for
 * every check.
 */
#include "rawview/framecsv.h"
#include "frames/frameparser.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The rows the plain way: the whole text split at "\n", the first match in each line, the
// fields formatted with QString::arg.
QString referenceRows(const FrameLog &log, const QString &patternText)
{
    const QRegularExpression pattern(patternText);
    QString rows;
    // An invalid pattern gives no rows, so the "invalid pattern" data row expects writeRows to
    // write nothing.
    if (!pattern.isValid())
        return rows;
    const QStringList lines = log.toPlainText().split(u'\n');
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        bool fits = false;
        // toInt fails beyond the 32-bit int range, for example on "2147483648", and the time then
        // counts as 0 in every field. Leading zeros still parse: "0007007" gives 7007.
        int t = match.captured(2).toInt(&fits, 10);
        if (!fits)
            t = 0;
        // For t = 65432: 65432 / 60000 = 1 minute, 65432 % 60000 / 1000 = 5 seconds and 65432 %
        // 1000 = 432 ms, so the row is "0812,01:05,432,65432". The field width pads to two digits
        // but never cuts, so 6000000 gives "100:00".
        const QString minutesSeconds = QStringLiteral("%1:%2")
                                           .arg(t / 60000, 2, 10, QLatin1Char('0'))
                                           .arg(t % 60000 / 1000, 2, 10, QLatin1Char('0'));
        rows += QStringLiteral("%1,%2,%3,%4\n")
                    .arg(match.captured(1), minutesSeconds, QString::number(t % 1000), QString::number(t));
    }
    return rows;
}

// What the sink received: the joined text, the count writeRows returned, how many pieces came, and
// the size of the largest one, which the streaming checks use.
struct Written
{
    QString rows;
    qint64 count = 0;
    int pieces = 0;
    qsizetype largestPiece = 0;
};

Written writeAll(const FrameLog &log, const QString &patternText)
{
    Written out;
    // The sink always returns true, so writing runs to the end. The returned count is checked
    // against the number of rows.
    out.count = FrameCsv::writeRows(log, QRegularExpression(patternText), [&out](QStringView piece) {
        out.rows += piece;
        ++out.pieces;
        out.largestPiece = std::max(out.largestPiece, piece.size());
        return true;
    });
    return out;
}

// What a port delivers and what a noisy one adds: frames alone and in batches, frames amid
// garbage, two in a line, leading zeros, time digits at and beyond the 32-bit range,
// garbage lines and empty lines.
FrameLog mixedLog(quint32 seed, int batches)
{
    QRandomGenerator random(seed);
    // Builds a string of the given number of random digits, which may begin with zeros.
    const auto number = [&random](int digits) {
        QString text;
        for (int i = 0; i < digits; ++i)
            text += QChar(u'0' + random.bounded(10));
        return text;
    };
    FrameLog log;
    for (int i = 0; i < batches; ++i) {
        const QString frame = QStringLiteral("YY%1T%2E").arg(number(1 + random.bounded(5)),
                                                               number(1 + random.bounded(9)));
        QString batch;
        // bounded(12) gives 0 to 11, so 9, 10 and 11 all fall to the default case. A lone frame
        // per line is therefore the most frequent batch.
        switch (random.bounded(12)) {
        case 0: batch = frame + QStringLiteral("\n") + frame + QStringLiteral("\n"); break;
        case 1: batch = frame + frame + QStringLiteral("\n"); break;
        case 2: batch = QStringLiteral("xxY") + frame + QStringLiteral("Tzz\n"); break;
        // The end marker of the first frame is on the next line, so that frame cannot match within
        // a single line.
        case 3: batch = QStringLiteral("YY12T34\nE YY5T6E\n"); break;
        case 4: batch = QStringLiteral("YY%1T%2E\n").arg(number(3), QStringLiteral("2147483647")); break;
        case 5: batch = QStringLiteral("YY%1T%2E\n").arg(number(3), QStringLiteral("2147483648")); break;
        // After "0000" come 13 to 22 random digits, so the time is usually beyond the 32-bit
        // range.
        case 6: batch = QStringLiteral("YY0%1T0000%2E\n").arg(number(2), number(1 + random.bounded(10)) + number(12)); break;
        case 7: batch = QStringLiteral("\n\n") + frame + QStringLiteral("\n"); break;
        case 8: batch = QStringLiteral("yy1t2e ŻółćYYTE YY-1T2E YY1T+2E YY3TE YYYT4E\n"); break;
        default: batch = frame + QStringLiteral("\n"); break;
        }
        log.appendBatch(batch);
    }
    return log;
}

} // namespace

class TestFrameCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void sameRowsAsPlainSplit_data();
    void sameRowsAsPlainSplit();
    void stopsWhenWritingFails();
};

void TestFrameCsv::rows_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("row"); // empty: no row

    QTest::newRow("example 1") << QStringLiteral("YY0812T65432E") << QStringLiteral("0812,01:05,432,65432\n");
    QTest::newRow("example 2") << QStringLiteral("YY640T7007E") << QStringLiteral("640,00:07,7,7007\n");
    QTest::newRow("100 minutes") << QStringLiteral("YY5T6000000E") << QStringLiteral("5,100:00,0,6000000\n");
    QTest::newRow("last millisecond of a minute") << QStringLiteral("YY5T59999E") << QStringLiteral("5,00:59,999,59999\n");
    QTest::newRow("largest 32-bit time") << QStringLiteral("YY5T2147483647E")
                                         << QStringLiteral("5,35791:23,647,2147483647\n");
    // Past 32 bits, all time fields become 0, while the distance text stays as written.
    QTest::newRow("time beyond 32 bits: zeros, distance kept") << QStringLiteral("YY0812T2147483648E")
                                                               << QStringLiteral("0812,00:00,0,0\n");
    QTest::newRow("time far beyond 64 bits") << QStringLiteral("YY7T123456789012345678901234E")
                                             << QStringLiteral("7,00:00,0,0\n");
    QTest::newRow("leading zeros: kept in distance, dropped in time")
        << QStringLiteral("YY000T0007007E") << QStringLiteral("000,00:07,7,7007\n");
    QTest::newRow("time zero") << QStringLiteral("YY1T0E") << QStringLiteral("1,00:00,0,0\n");
    QTest::newRow("frame amid garbage") << QStringLiteral("noise YY12T34E more")
                                        << QStringLiteral("12,00:00,34,34\n");
    QTest::newRow("two frames: the first only") << QStringLiteral("YY1T2000EYY3T4000E")
                                                << QStringLiteral("1,00:02,0,2000\n");
    QTest::newRow("third Y before the digits") << QStringLiteral("YYY12T34E") << QStringLiteral("12,00:00,34,34\n");
    QTest::newRow("broken frame, then a whole one") << QStringLiteral("YY1TYY2T3E")
                                                    << QStringLiteral("2,00:00,3,3\n");
    QTest::newRow("second T") << QStringLiteral("YY1T2T3E") << QString();
    QTest::newRow("digits missing") << QStringLiteral("YYT1E YY1TE") << QString();
    QTest::newRow("frame at the very end") << QStringLiteral("xYY9T9E") << QStringLiteral("9,00:00,9,9\n");
    QTest::newRow("cut off at the end") << QStringLiteral("YY9T9") << QString();
    QTest::newRow("lower case is no frame") << QStringLiteral("yy1t2e") << QString();
    QTest::newRow("no end marker") << QStringLiteral("YY1T2") << QString();
    QTest::newRow("sign is no digit") << QStringLiteral("YY1T+2E") << QString();
    QTest::newRow("empty line") << QString() << QString();
}

void TestFrameCsv::rows()
{
    QFETCH(QString, line);
    QFETCH(QString, row);

    FrameLog log;
    // Each line gets its own line feed, as it would from the port. The log holds one batch, so the
    // count is 0 or 1.
    log.appendBatch(line + QStringLiteral("\n"));
    const Written out = writeAll(log, FrameParser::parsePatternText());
    QCOMPARE(out.rows, row);
    QCOMPARE(out.count, row.isEmpty() ? 0 : 1);
}

void TestFrameCsv::sameRowsAsPlainSplit_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("batches");
    QTest::addColumn<QString>("pattern");

    const QString frame = FrameParser::parsePatternText();
    QTest::newRow("short mixed log") << 1u << 300 << frame;
    // 120000 batches exceeds the 100000 threshold below, so the streaming checks run on this row.
    QTest::newRow("mixed log over many chunks") << 2u << 120000 << frame;
    // The pattern is the caller's: without the end marker, other lines hold frames.
    QTest::newRow("another pattern") << 3u << 3000 << QStringLiteral("YY(\\d+)T(\\d+)");
    // The unbalanced parenthesis makes this pattern invalid, so both sides must produce nothing.
    QTest::newRow("invalid pattern: nothing matches") << 4u << 50 << QStringLiteral("YY(\\d+T(\\d+)E");
}

void TestFrameCsv::sameRowsAsPlainSplit()
{
    QFETCH(quint32, seed);
    QFETCH(int, batches);
    QFETCH(QString, pattern);

    const FrameLog log = mixedLog(seed, batches);
    const QString expected = referenceRows(log, pattern);
    const Written out = writeAll(log, pattern);
    QCOMPARE(out.rows.size(), expected.size());
    QCOMPARE(out.rows, expected);
    // Every row ends with one line feed, so the line feeds in the reference give the expected
    // count.
    QCOMPARE(out.count, expected.count(u'\n'));
    // Only the large logs must be split; a small log may come in one piece.
    if (batches < 100000)
        return;
    // Streamed: handed over in bounded pieces, never as one string.
    QVERIFY2(expected.size() > 1024 * 1024, "the log is too small to show the pieces");
    QVERIFY(out.pieces > 1);
    QVERIFY2(out.largestPiece <= 64 * 1024, qPrintable(QString::number(out.largestPiece)));
}

void TestFrameCsv::stopsWhenWritingFails()
{
    // 50000 batches give far more than one piece of output, so a writer that ignored the false
    // result would call the sink again.
    const FrameLog log = mixedLog(5, 50000);
    int calls = 0;
    FrameCsv::writeRows(log, QRegularExpression(FrameParser::parsePatternText()), [&calls](QStringView) {
        ++calls;
        return false;
    });
    // Exactly one call shows that writing stopped at the first false.
    QCOMPARE(calls, 1);
}

// A test main with no GUI application, since no widget is used here.
QTEST_GUILESS_MAIN(TestFrameCsv)
#include "tst_framecsv.moc"
