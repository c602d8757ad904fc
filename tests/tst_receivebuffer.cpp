#include "frames/receivebuffer.h"
#include "frames/utf8decoder.h"

#include <QTest>

#include <functional>

namespace {

// Calls `visit` with every way of cutting `bytes` into two and into three reads, and with
// one read per byte, until a check fails.
void forEachCut(const QByteArray &bytes, const std::function<void(const QList<QByteArray> &)> &visit)
{
    QList<QList<QByteArray>> cuts;
    const qsizetype n = bytes.size();
    for (qsizetype a = 0; a <= n; ++a) {
        cuts.append({bytes.first(a), bytes.sliced(a)});
        for (qsizetype b = a; b <= n; ++b)
            cuts.append({bytes.first(a), bytes.sliced(a, b - a), bytes.sliced(b)});
    }
    QList<QByteArray> single;
    for (char byte : bytes)
        single.append(QByteArray(1, byte));
    cuts.append(single);
    for (const QList<QByteArray> &reads : std::as_const(cuts)) {
        visit(reads);
        if (QTest::currentTestFailed())
            return;
    }
}

QString describe(const QList<QByteArray> &reads)
{
    QStringList parts;
    for (const QByteArray &read : reads)
        parts << QString::fromLatin1(read.toHex());
    return parts.join(QLatin1String(" | "));
}

} // namespace

class TestReceiveBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void splitUtf8Character();
    void cutAnywhere_data();
    void cutAnywhere();
    void decodingIgnoresCuts_data();
    void decodingIgnoresCuts();
    void streamRestarts_data();
    void streamRestarts();
    void cap_data();
    void cap();
    void noiseOnlyStreamStaysBounded();
    void frameCompletingWithinCapSurvivesNoise();
};

// Each read is followed by an extraction, as the port's read handler does.
void TestReceiveBuffer::reads_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QString>("rest");

    QTest::newRow("frame split across reads") << QList<QByteArray>{"YY12", "34T5E"}
        << QStringList{QStringLiteral("YY1234T5E\n")} << QString();
    QTest::newRow("noise, CR/LF and blanks") << QList<QByteArray>{"xxYY5T6E\r\nYY7T8Eyy"}
        << QStringList{QStringLiteral("YY5T6E\nYY7T8E\n")} << QStringLiteral("yy");
    QTest::newRow("empty read changes nothing") << QList<QByteArray>{"YY1", "", "T2E"}
        << QStringList{QStringLiteral("YY1T2E\n")} << QString();
    QTest::newRow("never a complete frame") << QList<QByteArray>{"YY10T20", " yy1t2e", " YY-5T20E"}
        << QStringList() << QStringLiteral("YY10T20 yy1t2e YY-5T20E");
    QTest::newRow("one batch per read") << QList<QByteArray>{"YY1T1E YY2", "T2E YY3T3E\n"}
        << QStringList{QStringLiteral("YY1T1E\n"), QStringLiteral("YY2T2E\nYY3T3E\n")}
        << QStringLiteral("\n");
}

void TestReceiveBuffer::reads()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, batches);
    QFETCH(QString, rest);

    ReceiveBuffer buffer;
    QStringList seen;
    for (const QByteArray &read : reads) {
        buffer.appendBytes(read);
        const QString batch = buffer.takeFrames();
        if (!batch.isEmpty())
            seen << batch;
    }
    QCOMPARE(seen, batches);
    QCOMPARE(buffer.text(), rest);
}

void TestReceiveBuffer::splitUtf8Character()
{
    // "ł" is 0xC5 0x82: a read boundary between the two bytes must not mangle it.
    ReceiveBuffer buffer;
    buffer.appendBytes(QByteArray("YY1T1E \xC5", 8));
    QCOMPARE(buffer.takeFrames(), QStringLiteral("YY1T1E\n"));
    buffer.appendBytes(QByteArray("\x82YY2", 4));
    QCOMPARE(buffer.takeFrames(), QString());
    QCOMPARE(buffer.text(), QStringLiteral(" \u0142YY2"));
}

// Byte streams with malformed or split UTF-8 next to frames.
void TestReceiveBuffer::cutAnywhere_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("rest");

    QTest::newRow("lead byte without its continuation") << QByteArray("\xC3YY1T2E\r\n")
        << QStringLiteral("YY1T2E\n") << QStringLiteral("\r\n");
    QTest::newRow("three-byte sequence cut short") << QByteArray("YY5T6E\xE2\x82YY1T2E")
        << QStringLiteral("YY5T6E\nYY1T2E\n") << QString();
    QTest::newRow("four-byte sequence cut short") << QByteArray("YY5T6E\xF0\x9F\x98YY7T8E \xF0\x9F")
        << QStringLiteral("YY5T6E\nYY7T8E\n") << QStringLiteral(" ");
    QTest::newRow("broken sequence inside a frame") << QByteArray("YY1\xC3T2E YY3T4E")
        << QStringLiteral("YY3T4E\n") << QString();
    QTest::newRow("stray continuation and invalid bytes") << QByteArray("\x80\xBFYY1T2E\xFF\xC0\xAF")
        << QStringLiteral("YY1T2E\n") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("lead byte followed by a lead byte") << QByteArray("YY3T4E\xC3\xC3\xA9")
        << QStringLiteral("YY3T4E\n") << QStringLiteral("\uFFFD\u00E9");
    QTest::newRow("overlong form and surrogate") << QByteArray("\xE0\x80YY1T2E\xED\xA0\x80Y")
        << QStringLiteral("YY1T2E\n") << QStringLiteral("\uFFFD\uFFFD\uFFFDY");
    QTest::newRow("two-byte character split") << QByteArray("YY1T1E \xC5\x82 YY2")
        << QStringLiteral("YY1T1E\n") << QStringLiteral(" \u0142 YY2");
    QTest::newRow("byte-order marks") << QByteArray("\xEF\xBB\xBFYY1T2E\xEF\xBB\xBF")
        << QStringLiteral("YY1T2E\n") << QStringLiteral("\uFEFF");
    QTest::newRow("character outside the BMP") << QByteArray("YY1T1E\xF0\x9F\x98\x80YY2T2E\xF0\x9F\x98\x80")
        << QStringLiteral("YY1T1E\nYY2T2E\n") << QStringLiteral("\U0001F600");
}

// However the stream is cut into reads, every frame in it is found and the text after the
// last one arrives whole.
void TestReceiveBuffer::cutAnywhere()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, frames);
    QFETCH(QString, rest);

    forEachCut(stream, [&](const QList<QByteArray> &reads) {
        ReceiveBuffer buffer;
        QString found;
        for (const QByteArray &read : reads) {
            buffer.appendBytes(read);
            found += buffer.takeFrames();
        }
        QVERIFY2(found == frames && buffer.text() == rest, qPrintable(describe(reads)));
    });
}

void TestReceiveBuffer::decodingIgnoresCuts_data()
{
    QTest::addColumn<QByteArray>("stream");

    QTest::newRow("ASCII") << QByteArray("YY1T2E\r\n");
    QTest::newRow("valid characters of every length") << QByteArray("a\xC5\x82\xE2\x82\xAC\xF0\x9F\x98\x80z");
    QTest::newRow("limits of the code space")
        << QByteArray("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    QTest::newRow("overlong forms") << QByteArray("\xC0\xAF\xC1\xBF\xE0\x9F\xBF\xF0\x8F\xBF\xBF");
    QTest::newRow("surrogates and past U+10FFFF") << QByteArray("\xED\xA0\x80\xF4\x90\x80\x80\xF5\x80");
    QTest::newRow("sequences cut short") << QByteArray("\xE2\x82Y\xF0\x9F\x98Y\xC3\xC3\xA9\xE1\x80");
    QTest::newRow("stray continuations") << QByteArray("\x80\xBF\xFE\xFF");
    QTest::newRow("byte-order mark at the start") << QByteArray("\xEF\xBB\xBFYY\xEF\xBB\xBF");
    QTest::newRow("NUL") << QByteArray("Y\0Y", 3);
}

// The text of a stream is the same however it is cut, and the same as decoding it whole;
// only bytes of a character still unfinished at the end are held back.
void TestReceiveBuffer::decodingIgnoresCuts()
{
    QFETCH(QByteArray, stream);

    // QString::fromUtf8 drops a byte-order mark at the very start as a header; the one in
    // front makes it keep the stream's own as a character, as the stream decoder does.
    const QString whole = QString::fromUtf8("\xEF\xBB\xBF" + stream);
    forEachCut(stream, [&](const QList<QByteArray> &reads) {
        Utf8Decoder decoder;
        QString text;
        for (const QByteArray &read : reads)
            decoder.decode(read, text);
        text += QString(decoder.pendingBytes(), QChar::ReplacementCharacter);
        QVERIFY2(text == whole, qPrintable(describe(reads)));
    });
}

void TestReceiveBuffer::streamRestarts_data()
{
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qsizetype>("discarded");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("rest");

    // A lost device: nothing from before can join what the returning one sends.
    QTest::newRow("lost: fragment not completed") << true << QByteArray("YY5T6E YY77")
        << QByteArray("88T1E") << qsizetype(5) << QString() << QStringLiteral("88T1E");
    QTest::newRow("lost: unfinished character counts as one") << true << QByteArray("xY\xE2\x82")
        << QByteArray("\xACYY1T2E") << qsizetype(3) << QStringLiteral("YY1T2E\n")
        << QString();
    QTest::newRow("lost: a broken character is not carried over") << true << QByteArray("YY1T1E\xC5")
        << QByteArray("\x82") << qsizetype(1) << QString() << QStringLiteral("\uFFFD");
    QTest::newRow("lost with nothing held") << true << QByteArray("YY1T1E") << QByteArray("YY2T2E")
        << qsizetype(0) << QStringLiteral("YY2T2E\n") << QString();
    // Reopened after a stop: the text carries over; a half character is not completed, but
    // it still stands between what came before and after it.
    QTest::newRow("reopened: fragment carries over") << false << QByteArray("YY12")
        << QByteArray("34T5E") << qsizetype(0) << QStringLiteral("YY1234T5E\n") << QString();
    QTest::newRow("reopened: unfinished character not completed") << false << QByteArray("ab\xC5")
        << QByteArray("\x82" "c") << qsizetype(0) << QString() << QStringLiteral("ab\uFFFD\uFFFDc");
    QTest::newRow("reopened: unfinished character still separates") << false << QByteArray("YY\xCF")
        << QByteArray("4T5E") << qsizetype(0) << QString() << QStringLiteral("YY\uFFFD4T5E");
    QTest::newRow("reopened: byte-order mark still separates") << false << QByteArray("YY12")
        << QByteArray("\xEF\xBB\xBF" "34T5E") << qsizetype(0) << QString()
        << QStringLiteral("YY12\uFEFF34T5E");
}

void TestReceiveBuffer::streamRestarts()
{
    QFETCH(bool, lost);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(qsizetype, discarded);
    QFETCH(QString, frames);
    QFETCH(QString, rest);

    ReceiveBuffer buffer;
    buffer.appendBytes(before);
    buffer.takeFrames();
    if (lost)
        QCOMPARE(buffer.discardUnfinished(), discarded);
    else
        buffer.restartDecoding();
    buffer.appendBytes(after);
    QCOMPARE(buffer.takeFrames(), frames);
    QCOMPARE(buffer.text(), rest);
}

// The cap keeps the newest text; a frame that starts within it is never cut, and what is
// left of a longer one never turns into a frame.
void TestReceiveBuffer::cap_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("rest");

    QTest::newRow("noise keeps its newest characters") << QList<QByteArray>{"abcdefghij", "klmnopqrstuvwxyz0123"}
        << QString() << QStringLiteral("opqrstuvwxyz0123");
    QTest::newRow("frame after noise") << QList<QByteArray>{"xxxxxxxxxxxxxxxxxxxxYY12", "34T5E"}
        << QStringLiteral("YY1234T5E\n") << QString();
    QTest::newRow("frame as long as the cap") << QList<QByteArray>{"nnnnnnnnnnnnnnnnnnYY123456", "7890T12E"}
        << QStringLiteral("YY1234567890T12E\n") << QString();
    QTest::newRow("frame start longer than the cap") << QList<QByteArray>{"YY0123456789", "0123456789", "T5E"}
        << QString() << QStringLiteral("7890123456789T5E");
    QTest::newRow("run of Ys") << QList<QByteArray>{QByteArray(20, 'Y'), "1T2E"}
        << QStringLiteral("YY1T2E\n") << QString();
    QTest::newRow("frame start cut, then a frame") << QList<QByteArray>{"YY1234567890123456", "T1EYY5T6E"}
        << QStringLiteral("YY5T6E\n") << QString();
    // The cut leaves the second half of a surrogate pair in front.
    QTest::newRow("character cut in two") << QList<QByteArray>{"\xF0\x9F\x98\x80xxxxxxxxxxxxxxx", "YY1T2E"}
        << QStringLiteral("YY1T2E\n") << QString();
    QTest::newRow("noise after a frame") << QList<QByteArray>{"YY1T1E0123456789abcdefghijYY"}
        << QStringLiteral("YY1T1E\n") << QStringLiteral("6789abcdefghijYY");
}

void TestReceiveBuffer::cap()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QString, frames);
    QFETCH(QString, rest);

    ReceiveBuffer buffer(16);
    QCOMPARE(buffer.capacity(), 16);
    QString found;
    for (const QByteArray &read : reads) {
        buffer.appendBytes(read);
        found += buffer.takeFrames();
        QVERIFY(buffer.text().size() <= 16);
    }
    QCOMPARE(found, frames);
    QCOMPARE(buffer.text(), rest);
}

void TestReceiveBuffer::noiseOnlyStreamStaysBounded()
{
    ReceiveBuffer buffer;
    const QByteArray noise(4096, 'x');
    for (int i = 0; i < 1000; ++i) { // 4 MB of noise, never a frame
        buffer.appendBytes(noise);
        QVERIFY(buffer.takeFrames().isEmpty());
        QVERIFY(buffer.text().size() <= ReceiveBuffer::defaultCapacity);
    }
    QCOMPARE(buffer.text().size(), ReceiveBuffer::defaultCapacity);
    buffer.appendBytes("YY9T9E");
    QCOMPARE(buffer.takeFrames(), QStringLiteral("YY9T9E\n"));
    QCOMPARE(buffer.text(), QString());
}

void TestReceiveBuffer::frameCompletingWithinCapSurvivesNoise()
{
    // A frame nearly as long as the cap arrives in small reads after a long noise run: the cap
    // may drop the noise but never the frame's beginning.
    ReceiveBuffer buffer;
    buffer.appendBytes(QByteArray(3 * ReceiveBuffer::defaultCapacity, 'n'));
    QVERIFY(buffer.takeFrames().isEmpty());

    const QByteArray longDistance(ReceiveBuffer::defaultCapacity - 10, '0');
    const QByteArray frame = "YY" + longDistance + "7T5E";
    QVERIFY(frame.size() <= ReceiveBuffer::defaultCapacity);
    QString batch;
    for (qsizetype at = 0; at < frame.size(); at += 1000) {
        buffer.appendBytes(frame.mid(at, 1000));
        batch += buffer.takeFrames();
    }
    QCOMPARE(batch, QString::fromLatin1(frame) + QLatin1Char('\n'));
}

QTEST_APPLESS_MAIN(TestReceiveBuffer)
#include "tst_receivebuffer.moc"
