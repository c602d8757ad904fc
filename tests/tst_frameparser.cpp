/*
 * Checks that the frame readers agree on which pieces of text are frames of the form YY, digits,
 * T, digits, E, and on the numbers those frames hold. parseFirst and parseAll must find the same
 * first reading. The receive buffer and the frame-finding expression must cut out the same frames
 * in the same order, and parseAll must read each of them. Digit runs beyond int32 still make a
 * frame but read as 0. SensorState splits a millisecond time into minutes, seconds and
 * milliseconds and formats it as text.
 */
#include "framereference.h"
#include "frames/frameparser.h"
#include "frames/receivebuffer.h"
#include "frames/sensorstate.h"

#include <QTest>

class TestFrameParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseFirst_data();
    void parseFirst();
    void extraction_data();
    void extraction();
    void sensorState_data();
    void sensorState();
};

void TestFrameParser::parseFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("time");

    QTest::newRow("plain frame") << QStringLiteral("YY250T61005E") << true << 250 << 61005;
    QTest::newRow("first of a batch") << QStringLiteral("YY5T6E\nYY7T8E\n") << true << 5 << 6;
    QTest::newRow("noise before") << QStringLiteral("xx\r\n YY5T6E") << true << 5 << 6;
    // Of three Ys the frame starts at the last two, as the extraction rows show, so the numbers
    // still read 10 and 20.
    QTest::newRow("triple Y") << QStringLiteral("YYY10T20E") << true << 10 << 20;
    QTest::newRow("leading zeros") << QStringLiteral("YY0007T0000E") << true << 7 << 0;
    QTest::newRow("int32 max") << QStringLiteral("YY2147483647T1E") << true << 2147483647 << 1;
    // 2147483648 is one past the int32 maximum: the frame is still found, but that field reads as
    // 0 while the other field keeps its value.
    QTest::newRow("distance beyond int32") << QStringLiteral("YY2147483648T1E") << true << 0 << 1;
    QTest::newRow("time beyond int32") << QStringLiteral("YY1T99999999999999999999E") << true << 1 << 0;
    // Only upper-case YY, T and E, only ASCII digits and no sign make a frame; each of these rows
    // yields no reading at all.
    QTest::newRow("lower case") << QStringLiteral("yy10t20e") << false << 0 << 0;
    QTest::newRow("missing end") << QStringLiteral("YY10T20") << false << 0 << 0;
    QTest::newRow("sign") << QStringLiteral("YY-5T20E") << false << 0 << 0;
    QTest::newRow("non-ASCII digits") << QStringLiteral("YY\u0661\u0662T5E") << false << 0 << 0;
    QTest::newRow("empty") << QString() << false << 0 << 0;
}

void TestFrameParser::parseFirst()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, distance);
    QFETCH(int, time);

    // parseFirst stops at the first frame and parseAll reads them all; both must agree on whether
    // one exists and on its numbers.
    const auto reading = FrameReference::parseFirst(text);
    QCOMPARE(reading.has_value(), found);
    // Reading every frame starts with the same one.
    const QList<FrameParser::Reading> all = FrameParser::parseAll(text);
    QCOMPARE(!all.isEmpty(), found);
    // Values are compared only when a frame exists, since reading and all.first() hold nothing
    // otherwise.
    if (found) {
        QCOMPARE(reading->distanceMm, distance);
        QCOMPARE(reading->timeMs, time);
        QCOMPARE(all.first().distanceMm, distance);
        QCOMPARE(all.first().timeMs, time);
    }
}

void TestFrameParser::extraction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("rest");

    // Leading noise and the CR/LF between frames are dropped, each frame comes out followed by a
    // single line feed, and only the text after the last frame stays buffered.
    QTest::newRow("noise and CR/LF between frames") << QStringLiteral("xxYY5T6E\r\nYY7T8Eyy")
        << QStringLiteral("YY5T6E\nYY7T8E\n") << QStringLiteral("yy");
    QTest::newRow("back to back") << QStringLiteral("YY1T2EYY3T4E") << QStringLiteral("YY1T2E\nYY3T4E\n")
        << QString();
    QTest::newRow("triple Y") << QStringLiteral("YYY10T20E") << QStringLiteral("YY10T20E\n") << QString();
    // An unfinished frame after the last complete one stays buffered, leading spaces included, so
    // later bytes can complete it.
    QTest::newRow("partial frame kept") << QStringLiteral("YY1T2E  YY12") << QStringLiteral("YY1T2E\n")
        << QStringLiteral("  YY12");
    // With no frame, nothing is taken and the whole text stays buffered, malformed pieces
    // included.
    QTest::newRow("no frame") << QStringLiteral("YY10T20 yy1t2e YY-5T20E") << QString()
        << QStringLiteral("YY10T20 yy1t2e YY-5T20E");
    // Once a later frame is found, the malformed and unfinished text in front of it is discarded
    // along with everything else before that frame.
    QTest::newRow("malformed pushed out by a later frame") << QStringLiteral("YY-5T20E YY10T20 YY1T1E")
        << QStringLiteral("YY1T1E\n") << QString();
    QTest::newRow("run of Ys") << QStringLiteral("YYYY1T2EY") << QStringLiteral("YY1T2E\n")
        << QStringLiteral("Y");
    // A new YY inside an unfinished frame starts the frame over, so YY1T2 is dropped and YY3T4E is
    // taken.
    QTest::newRow("frame restarts inside a broken one") << QStringLiteral("YY1T2YY3T4E YY5TYY6T7E")
        << QStringLiteral("YY3T4E\nYY6T7E\n") << QString();
    QTest::newRow("doubled separator") << QStringLiteral("YY1TT2E Y1T2E YYT1E YY1T2\u0665E")
        << QString() << QStringLiteral("YY1TT2E Y1T2E YYT1E YY1T2\u0665E");
    QTest::newRow("numbers beyond int32 read as 0") << QStringLiteral("YY2147483648T5E YY7T99999999999E")
        << QStringLiteral("YY2147483648T5E\nYY7T99999999999E\n") << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

// The receive buffer cuts out every frame, each followed by a line feed, and keeps what
// follows the last; the parser reads the same frames.
void TestFrameParser::extraction()
{
    QFETCH(QString, text);
    QFETCH(QString, batch);
    QFETCH(QString, rest);

    ReceiveBuffer buffer;
    // The buffer takes bytes, so the text goes in as UTF-8, which also carries the non-ASCII digit
    // rows.
    buffer.appendBytes(text.toUtf8());
    QCOMPARE(buffer.takeFrames(), batch);
    // When frames were taken, only the text after the last one remains; when none were, the buffer
    // is left as it was.
    QCOMPARE(buffer.text(), batch.isEmpty() ? text : rest);

    // The frame-finding expression, scanning left to right, agrees.
    QString matched;
    QRegularExpressionMatchIterator it = FrameReference::findExpression().globalMatch(text);
    QList<qint32> expected;
    while (it.hasNext()) {
        // captured() with no argument is the whole match, which is the frame itself.
        const QString frame = it.next().captured();
        matched += frame + QLatin1Char('\n');
        const auto reading = FrameReference::parseFirst(frame);
        // Every match of the expression must also parse, so the two definitions of a frame cannot
        // drift apart.
        QVERIFY(reading);
        expected << reading->distanceMm << reading->timeMs;
    }
    QCOMPARE(matched, batch);

    // Every one of those frames is read, in order.
    QList<qint32> read;
    for (const FrameParser::Reading &reading : FrameParser::parseAll(text))
        read << reading.distanceMm << reading.timeMs;
    QCOMPARE(read, expected);
}

void TestFrameParser::sensorState_data()
{
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << 0 << 0 << 0 << QStringLiteral("00:00.000");
    QTest::newRow("61005") << 61005 << 1 << 1 << 5 << QStringLiteral("01:01.005");
    // 3723456 ms is 62 minutes (3720000 ms) plus 3456 ms, so minutes go past 59 instead of rolling
    // into hours.
    QTest::newRow("62:03.456") << 3723456 << 62 << 3 << 456 << QStringLiteral("62:03.456");
    QTest::newRow("100 minutes") << 6000000 << 100 << 0 << 0 << QStringLiteral("100:00.000");
    // 2147483647 ms: 35791 whole minutes take 2147460000 ms, leaving 23647, which is 23 s and 647
    // ms.
    QTest::newRow("int32 max") << 2147483647 << 35791 << 23 << 647 << QStringLiteral("35791:23.647");
}

void TestFrameParser::sensorState()
{
    QFETCH(int, timeMs);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);
    QFETCH(QString, text);

    // The distance passes through unchanged; only the time is split, and timeText() and the static
    // formatTime() must format it the same way.
    const SensorState state = SensorState::fromReading(42, timeMs);
    QCOMPARE(state.distanceMm, 42);
    QCOMPARE(state.timeMs, timeMs);
    QCOMPARE(state.minutes, minutes);
    QCOMPARE(state.seconds, seconds);
    QCOMPARE(state.milliseconds, milliseconds);
    QCOMPARE(state.timeText(), text);
    QCOMPARE(SensorState::formatTime(timeMs), text);
}

// Generates main() that runs these slots without creating an application object.
QTEST_APPLESS_MAIN(TestFrameParser)
#include "tst_frameparser.moc"
