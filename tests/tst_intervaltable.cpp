/*
 * Checks that IntervalTable::format lists drop intervals as CSV whose text does not change with
 * the default locale, and that its intervals equal the report's millisecond column. The shared
 * history interleaves two sensors' drops. Without a sensor argument, format writes all of sensor
 * 1's rows before sensor 2's. With a sensor number it writes that sensor only, and 0 gives the
 * rows of every sensor present. Each row sets the default locale, and cleanup restores it.
 */
#include "drops/intervalreport.h"
#include "review/intervaltable.h"

#include <QLocale>
#include <QTest>

namespace {

// The table shows no amount; only the sensor and the time decide its rows.
DropEvent drop(int sensor, const QDateTime &time, qint32 amount = 100)
{
    return DropEvent{time, 900, 900 - amount, amount, sensor};
}

// Drops of both sensors, interleaved as a history holds them; sensor 1's intervals are 523,
// 1500 and 12,345 ms, sensor 2's 8 ms.
QList<DropEvent> history()
{
    // Sensor 1's drops at 0, 523, 2023 and 14368 ms after start give intervals of 523, 1500 and
    // 12345 ms. Sensor 2's drops at 100 and 108 ms give 8 ms, and its row is timed 14:02:03.120 +
    // 108 = 14:02:03.228.
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 2, 3, 120));
    return {drop(1, start),
            drop(2, start.addMSecs(100)),
            drop(1, start.addMSecs(523)),
            drop(2, start.addMSecs(108)),
            drop(1, start.addMSecs(2023)),
            drop(1, start.addMSecs(14368))};
}

} // namespace

class TestIntervalTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Putting the default back to C stops a locale set in one row from leaking into the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void sameInEveryLocale_data();
    void sameInEveryLocale();
    void oneSensor_data();
    void oneSensor();
    void intervalsAsTheReportReckonsThem();
};

void TestIntervalTable::sameInEveryLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English (United States)") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Polish") << QLocale(QLocale::Polish, QLocale::Poland);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    // Digits of its own and a different calendar's month names, were the locale asked.
    QTest::newRow("Arabic (Egypt)") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran);
}

// setDefault changes the locale that a default-built QLocale picks up. Even so, the expected text
// keeps ASCII digits, a plain integer and ISO dates for all five locales.
void TestIntervalTable::sameInEveryLocale()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    // The report, by contrast, follows the locale (Polish writes 0,523).
    const QString expected = QStringLiteral("sensor,time,interval_ms\n"
                                            "1,2024-03-05T14:02:03.643,523\n"
                                            "1,2024-03-05T14:02:05.143,1500\n"
                                            "1,2024-03-05T14:02:17.488,12345\n"
                                            "2,2024-03-05T14:02:03.228,8\n");
    QCOMPARE(IntervalTable::format(history()), expected);
    QCOMPARE(IntervalTable::header(), QStringLiteral("sensor,time,interval_ms\n"));
}

void TestIntervalTable::oneSensor_data()
{
    QTest::addColumn<QList<DropEvent>>("events");
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QString>("rows");
    QTest::newRow("sensor 1") << history() << 1
                              << QStringLiteral("1,2024-03-05T14:02:03.643,523\n1,2024-03-05T14:02:05.143,1500\n"
                                                "1,2024-03-05T14:02:17.488,12345\n");
    QTest::newRow("sensor 2") << history() << 2 << QStringLiteral("2,2024-03-05T14:02:03.228,8\n");
    const QDateTime noon(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    // A single drop starts no interval, so only the header line remains.
    QTest::newRow("one drop: no interval") << QList<DropEvent>{drop(1, noon)} << 0 << QString();
    QTest::newRow("no drop") << QList<DropEvent>{} << 0 << QString();
    // Only a clock set back between drops does this; the integer keeps its sign.
    QTest::newRow("clock set back") << QList<DropEvent>{drop(2, noon), drop(2, noon.addMSecs(-5))} << 2
                                    << QStringLiteral("2,2024-12-31T23:59:59.994,-5\n");
    // 23:59:59.999 plus 2 ms crosses both midnight and the new year. The row carries the later
    // drop's full date, 2025-01-01T00:00:00.001.
    QTest::newRow("across midnight and the year")
        << QList<DropEvent>{drop(1, noon), drop(1, noon.addMSecs(2))} << 0
        << QStringLiteral("1,2025-01-01T00:00:00.001,2\n");
}

void TestIntervalTable::oneSensor()
{
    QFETCH(QList<DropEvent>, events);
    QFETCH(int, sensor);
    QFETCH(QString, rows);
    QCOMPARE(IntervalTable::format(events, sensor), IntervalTable::header() + rows);
}

void TestIntervalTable::intervalsAsTheReportReckonsThem()
{
    // The report's second column and the table's third are the same numbers.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    IntervalReport::Header header;
    header.sensor = 1;
    header.generated = QDateTime(QDate(2024, 3, 5), QTime(15, 0));
    const QStringList report = IntervalReport::format(header, history(), QLocale()).split(u'\n');
    const QStringList table = IntervalTable::format(history(), 1).split(u'\n');
    QStringList fromReport;
    for (qsizetype i = 7; i < report.size() && !report[i].isEmpty(); ++i)
        fromReport << report[i].section(u',', 1, 1);
    QStringList fromTable;
    for (qsizetype i = 1; i < table.size() && !table[i].isEmpty(); ++i)
        fromTable << table[i].section(u',', 2, 2);
    QCOMPARE(fromTable, (QStringList{QStringLiteral("523"), QStringLiteral("1500"), QStringLiteral("12345")}));
    QCOMPARE(fromTable, fromReport);
}

QTEST_GUILESS_MAIN(TestIntervalTable)
#include "tst_intervaltable.moc"
