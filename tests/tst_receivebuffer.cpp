#include "mainwindow/receivebuffer.h"

#include <QTest>

class TestReceiveBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void splitUtf8Character();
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

void TestReceiveBuffer::noiseOnlyStreamStaysBounded()
{
    ReceiveBuffer buffer;
    const QByteArray noise(4096, 'x');
    for (int i = 0; i < 1000; ++i) { // 4 MB of noise, never a frame
        buffer.appendBytes(noise);
        QVERIFY(buffer.takeFrames().isEmpty());
        QVERIFY(buffer.text().size() <= ReceiveBuffer::capacity);
    }
    QCOMPARE(buffer.text().size(), ReceiveBuffer::capacity);
    buffer.appendBytes("YY9T9E");
    QCOMPARE(buffer.takeFrames(), QStringLiteral("YY9T9E\n"));
    QCOMPARE(buffer.text(), QString());
}

void TestReceiveBuffer::frameCompletingWithinCapSurvivesNoise()
{
    // A frame nearly as long as the cap arrives in small reads after a long noise run: the cap
    // may drop the noise but never the frame's beginning.
    ReceiveBuffer buffer;
    buffer.appendBytes(QByteArray(3 * ReceiveBuffer::capacity, 'n'));
    QVERIFY(buffer.takeFrames().isEmpty());

    const QByteArray longDistance(ReceiveBuffer::capacity - 10, '0');
    const QByteArray frame = "YY" + longDistance + "7T5E";
    QVERIFY(frame.size() <= ReceiveBuffer::capacity);
    QString batch;
    for (qsizetype at = 0; at < frame.size(); at += 1000) {
        buffer.appendBytes(frame.mid(at, 1000));
        batch += buffer.takeFrames();
    }
    QCOMPARE(batch, QString::fromLatin1(frame) + QLatin1Char('\n'));
}

QTEST_APPLESS_MAIN(TestReceiveBuffer)
#include "tst_receivebuffer.moc"
