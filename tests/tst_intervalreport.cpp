/*
 * Checks that IntervalReport::format turns one sensor's drop history into a text report, and that
 * csvField quotes a CSV value only when it must. Each report row passes a fixed Header, a drop
 * list and a locale through format and compares the whole text. The helpers build drops on a
 * single day and rebuild the seven header lines that every expected text starts with. The rows
 * cover locale formatting of the decimal columns, quoting, skipping the other sensor's drops,
 * histories too short for an interval, and interval sums of zero or below.
 */
#include "drops/intervalreport.h"

#include <QTest>

// Declaring the list as a metatype lets it serve as a QTest data column and be read back through
// QFETCH.
Q_DECLARE_METATYPE(QList<DropEvent>)

namespace {

const QDate day(2024, 3, 5);

// Every drop falls on the same day, so the intervals depend only on the time of day given here.
QDateTime at(int h, int m, int s, int ms)
{
    return QDateTime(day, QTime(h, m, s, ms));
}

// Builds a drop whose fourth value, which the report prints as its last column, is difference. The
// second and third values are 700 and 700 minus difference.
DropEvent drop(const QDateTime &time, qint32 difference, qint32 sensor = 1)
{
    return DropEvent{time, 700, 700 - difference, difference, sensor};
}

// The report ends every line with a newline, the last line included, so the expected text needs
// one after its final line as well.
QString lines(const QStringList &list)
{
    return list.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale polish(QLocale::Polish, QLocale::Poland);
const QLocale german(QLocale::German, QLocale::Germany);

// The three drops of the worked example: 14:02:03.120, .643 and 14:02:04.143.
const QList<DropEvent> exampleDrops{
    drop(at(14, 2, 3, 120), 120), drop(at(14, 2, 3, 643), 172), drop(at(14, 2, 4, 143), 95)};

// This is the fixed start of every expected text, holding the values that report() puts into the
// Header; only the sensor and the drop counter change from row to row. The duration comes from
// 492340 ms: 8 × 60000 = 480000, plus 12340, gives 00:08:12.340.
QStringList header(int sensor, int totalDrops)
{
    return {QStringLiteral("Drop Measurement Data - Sensor %1").arg(sensor),
            QStringLiteral("Generated: 2024-03-05 14:10:00"),
            QStringLiteral("Sensitivity: 50 mm"),
            QStringLiteral("Total drops: %1").arg(totalDrops),
            QStringLiteral("Session duration: 00:08:12.340"),
            QString(),
            QStringLiteral("Time [hh:mm:ss.zzz],Interval [ms],Interval [s],Drop Amount [mm]")};
}

} // namespace

class TestIntervalReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void report_data();
    void report();
    void csvField_data();
    void csvField();
};

void TestIntervalReport::report_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<int>("totalDrops");
    QTest::addColumn<QList<DropEvent>>("events");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    // The intervals are 14:02:03.643 − 03.120 = 523 ms and 14:02:04.143 − 03.643 = 500 ms. The
    // first drop only starts the count and gets no row of its own. The average is (523 + 500) / 2
    // = 511.5 and the frequency is 1000 / 511.5 ≈ 1.955 Hz. The millisecond column, minimum and
    // maximum stay plain integers, while the seconds column, average and frequency follow the
    // locale.
    QTest::newRow("worked example, English (United States)") << 1 << 3 << exampleDrops << english
        << lines({
               QStringLiteral("Drop Measurement Data - Sensor 1"),
               QStringLiteral("Generated: 2024-03-05 14:10:00"),
               QStringLiteral("Sensitivity: 50 mm"),
               QStringLiteral("Total drops: 3"),
               QStringLiteral("Session duration: 00:08:12.340"),
               QString(),
               QStringLiteral("Time [hh:mm:ss.zzz],Interval [ms],Interval [s],Drop Amount [mm]"),
               QStringLiteral("14:02:03.643,523,0.523,172"),
               QStringLiteral("14:02:04.143,500,0.500,95"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 2"),
               QStringLiteral("Average interval: 511.5 ms"),
               QStringLiteral("Minimum interval: 500 ms"),
               QStringLiteral("Maximum interval: 523 ms"),
               QStringLiteral("Drop frequency: 1.955 Hz"),
           });

    // A decimal comma would split the third column in two: it is quoted.
    QTest::newRow("worked example, decimal comma") << 1 << 3 << exampleDrops << polish
        << lines(header(1, 3) + QStringList{
               QStringLiteral("14:02:03.643,523,\"0,523\",172"),
               QStringLiteral("14:02:04.143,500,\"0,500\",95"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 2"),
               QStringLiteral("Average interval: 511,5 ms"),
               QStringLiteral("Minimum interval: 500 ms"),
               QStringLiteral("Maximum interval: 523 ms"),
               QStringLiteral("Drop frequency: 1,955 Hz"),
           });

    // The intervals are 1000 and 2023 ms. The English average, 1511.5, gets a group separator, but
    // the integer millisecond columns never do. The frequency is 1000 / 1511.5 ≈ 0.662 Hz.
    const QDateTime t0 = at(14, 0, 0, 0);
    QTest::newRow("digit grouping from 1000") << 1 << 3
        << QList<DropEvent>{drop(t0, 60), drop(t0.addMSecs(1000), 61), drop(t0.addMSecs(3023), 62)}
        << english
        << lines(header(1, 3) + QStringList{
               QStringLiteral("14:00:01.000,1000,1.000,61"),
               QStringLiteral("14:00:03.023,2023,2.023,62"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 2"),
               QStringLiteral("Average interval: 1,511.5 ms"),
               QStringLiteral("Minimum interval: 1000 ms"),
               QStringLiteral("Maximum interval: 2023 ms"),
               QStringLiteral("Drop frequency: 0.662 Hz"),
           });

    // 1000500 ms is 1,000.500 s in English. Its group separator is a comma, so the field is quoted
    // even though the decimal mark is a point.
    QTest::newRow("group separator in the third field") << 1 << 2
        << QList<DropEvent>{drop(t0, 60), drop(t0.addMSecs(1000500), 61)} << english
        << lines(header(1, 2) + QStringList{
               QStringLiteral("14:16:40.500,1000500,\"1,000.500\",61"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 1"),
               QStringLiteral("Average interval: 1,000,500.0 ms"),
               QStringLiteral("Minimum interval: 1000500 ms"),
               QStringLiteral("Maximum interval: 1000500 ms"),
               QStringLiteral("Drop frequency: 0.001 Hz"),
           });

    // German swaps the two marks. The seconds field 1.000,500 then contains a comma and is quoted,
    // and the average reads 1.000.500,0.
    QTest::newRow("decimal comma and grouping") << 1 << 2
        << QList<DropEvent>{drop(t0, 60), drop(t0.addMSecs(1000500), 61)} << german
        << lines(header(1, 2) + QStringList{
               QStringLiteral("14:16:40.500,1000500,\"1.000,500\",61"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 1"),
               QStringLiteral("Average interval: 1.000.500,0 ms"),
               QStringLiteral("Minimum interval: 1000500 ms"),
               QStringLiteral("Maximum interval: 1000500 ms"),
               QStringLiteral("Drop frequency: 0,001 Hz"),
           });

    // With no drop, or with only one, there is no interval. The text is the header alone, without
    // the blank line or the summary section.
    QTest::newRow("no records") << 1 << 0 << QList<DropEvent>{} << english << lines(header(1, 0));
    QTest::newRow("one record") << 1 << 1 << QList<DropEvent>{drop(t0, 60)} << english
                                << lines(header(1, 1));

    // History rows 1, 3 and 4 are sensor 1's; the counter need not match the records.
    QTest::newRow("other sensor's records skipped") << 1 << 7
        << QList<DropEvent>{drop(t0, 60), drop(t0.addMSecs(100), 70, 2), drop(t0.addMSecs(300), 80),
                            drop(t0.addMSecs(1000), 90), drop(t0.addMSecs(1100), 99, 2)}
        << english
        << lines(header(1, 7) + QStringList{
               QStringLiteral("14:00:00.300,300,0.300,80"),
               QStringLiteral("14:00:01.000,700,0.700,90"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 2"),
               QStringLiteral("Average interval: 500.0 ms"),
               QStringLiteral("Minimum interval: 300 ms"),
               QStringLiteral("Maximum interval: 700 ms"),
               QStringLiteral("Drop frequency: 2.000 Hz"),
           });

    // Only sensor 2's drops at 250 and 900 ms count, giving one interval of 650 ms and 1000 / 650
    // ≈ 1.538 Hz. Sensor 1's earlier drop does not start the count. As in the row above, drops of
    // another sensor lying between those of the reported one do not break its intervals.
    QTest::newRow("sensor 2") << 2 << 2
        << QList<DropEvent>{drop(t0, 60), drop(t0.addMSecs(250), 70, 2), drop(t0.addMSecs(900), 80, 2)}
        << english
        << lines(header(2, 2) + QStringList{
               QStringLiteral("14:00:00.900,650,0.650,80"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 1"),
               QStringLiteral("Average interval: 650.0 ms"),
               QStringLiteral("Minimum interval: 650 ms"),
               QStringLiteral("Maximum interval: 650 ms"),
               QStringLiteral("Drop frequency: 1.538 Hz"),
           });

    // Two drops at the same instant give a 0 ms interval. With an average of zero, the frequency
    // is written as n/a.
    QTest::newRow("intervals add up to zero") << 1 << 2
        << QList<DropEvent>{drop(t0, 60), drop(t0, 95)} << english
        << lines(header(1, 2) + QStringList{
               QStringLiteral("14:00:00.000,0,0.000,95"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 1"),
               QStringLiteral("Average interval: 0.0 ms"),
               QStringLiteral("Minimum interval: 0 ms"),
               QStringLiteral("Maximum interval: 0 ms"),
               QStringLiteral("Drop frequency: n/a"),
           });

    // The clock was set back between the drops; the largest interval starts from 0.
    QTest::newRow("intervals add up to less than zero") << 1 << 2
        << QList<DropEvent>{drop(t0, 60), drop(t0.addMSecs(-500), 95)} << english
        << lines(header(1, 2) + QStringList{
               QStringLiteral("13:59:59.500,-500,-0.500,95"),
               QString(),
               QStringLiteral("Summary Statistics"),
               QStringLiteral("Number of intervals: 1"),
               QStringLiteral("Average interval: -500.0 ms"),
               QStringLiteral("Minimum interval: -500 ms"),
               QStringLiteral("Maximum interval: 0 ms"),
               QStringLiteral("Drop frequency: n/a"),
           });
}

// Runs one row. The Header fields set here are the ones the expected header lines spell out:
// generated at 14:10:00, sensitivity 50 mm and a 492340 ms session.
void TestIntervalReport::report()
{
    QFETCH(int, sensor);
    QFETCH(int, totalDrops);
    QFETCH(QList<DropEvent>, events);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    IntervalReport::Header header;
    header.sensor = sensor;
    header.generated = at(14, 10, 0, 0);
    header.sensitivity = 50;
    header.totalDrops = totalDrops;
    header.sessionMs = 492340;
    const QString text = IntervalReport::format(header, events, locale);
    QCOMPARE(text.toUtf8(), expected.toUtf8());
}

// csvField quotes a value that holds a comma, a double quote or a line break, and doubles any
// quote inside it. Other values pass unchanged, including the empty value and a non-breaking space
// used as a group separator.
void TestIntervalReport::csvField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << QStringLiteral("0.523") << QStringLiteral("0.523");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("comma") << QStringLiteral("0,523") << QStringLiteral("\"0,523\"");
    QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
    QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    QTest::newRow("non-breaking space group") << QStringLiteral("1\u00a0000") << QStringLiteral("1\u00a0000");
}

void TestIntervalReport::csvField()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(IntervalReport::csvField(value), field);
}

QTEST_GUILESS_MAIN(TestIntervalReport)
#include "tst_intervalreport.moc"
