/*
 * Exercises the drop-timers window, mostly with a test clock so that drops and intervals follow
 * exact millisecond steps. It covers layout and defaults, single-port and dual-port panels, the
 * sensitivity threshold, counters and interval logs, and how showing, closing, minimising and
 * resetting treat the measurement. It also covers how the stopwatch displays repaint,
 * retranslation, and the CSV export with its dialogs, extensions, locales and write failures. The
 * last tests drive the window through the main window, which opens it, feeds it, keeps it and
 * finally deletes it. Settings and the default locale are reset around each test, and
 * feedExampleDrops with expectedExport provide one worked export whose numbers several tests
 * share.
 */
#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "mainwindow/mainwindow.h"
#include "recording/sessionfolder.h"
#include "drops/intervalreport.h"
#include "stoppers/stopperswindow.h"

#include "filesizelimit.h"
#include "paintcheck.h"
#include "portsettings/portsettings.h"
#ifdef Q_OS_UNIX
#include "ptypair.h"
#endif
#include "testfiles.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

using namespace TestFiles;

// "hh:mm:ss.cc" back to milliseconds, or -1.
qint64 stopwatchMs(const QString &text)
{
    // Hours take two or more digits and the other fields exactly two; "01:02:03.45" gives 3600000
    // + 120000 + 3000 + 450 = 3723450.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2,}):(\\d{2}):(\\d{2})\\.(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    // Any other text, such as a longer fraction, gives -1, which fails the ">=" checks that use
    // this helper.
    if (!m.hasMatch())
        return -1;
    return m.captured(1).toLongLong() * 3600000 + m.captured(2).toLongLong() * 60000
           + m.captured(3).toLongLong() * 1000 + m.captured(4).toLongLong() * 10;
}

QGroupBox *sensor1Panel(StoppersWindow &w)
{
    // The "Sensor 1" group box has no member of its own, so it is reached as the parent of its
    // enable check.
    return qobject_cast<QGroupBox *>(w.enableSensor1Check->parentWidget());
}

// The drops of the worked export example on sensor 1, and two on sensor 2 in between.
void feedExampleDrops(StoppersWindow &w, TestClock &clock)
{
    // 700 and 900 only set each sensor's first distance; with the default sensitivity of 50 mm,
    // 580 is a fall of 120 and sensor 1's first drop.
    w.checkDrop1(700);
    w.checkDrop2(900);
    w.checkDrop1(580); // 14:02:03.120
    clock.advance(100);
    w.checkDrop2(800); // 14:02:03.220
    clock.advance(423);
    // Falls of 172 (to 408) and then 95 (to 313) come 523 ms and 500 ms after the previous drop;
    // sensor 2 falls 100 twice, 700 ms apart.
    w.checkDrop1(408); // 14:02:03.643
    clock.advance(277);
    w.checkDrop2(700); // 14:02:03.920
    clock.advance(223);
    w.checkDrop1(313); // 14:02:04.143
}

// `numbers`: the locale-formatted decimals of the export, in file order.
QString expectedExport(int sensor, const QStringList &numbers)
{
    // Each interval row holds the time, the interval in ms, a placeholder for the interval in
    // seconds, and the fall in mm (172, 95); the average is (523 + 500) / 2 = 511.5 ms and the
    // frequency 1000 / 511.5 ≈ 1.955 Hz.
    const QStringList sensor1{
        QStringLiteral("14:02:03.643,523,%1,172"),
        QStringLiteral("14:02:04.143,500,%2,95"),
        QString(),
        QStringLiteral("Summary Statistics"),
        QStringLiteral("Number of intervals: 2"),
        QStringLiteral("Average interval: %3 ms"),
        QStringLiteral("Minimum interval: 500 ms"),
        QStringLiteral("Maximum interval: 523 ms"),
        QStringLiteral("Drop frequency: %4 Hz"),
    };
    // Sensor 2 has one interval of 700 ms, so its average, minimum and maximum are all 700 and its
    // frequency is 1000 / 700 ≈ 1.429 Hz.
    const QStringList sensor2{
        QStringLiteral("14:02:03.920,700,%1,100"),
        QString(),
        QStringLiteral("Summary Statistics"),
        QStringLiteral("Number of intervals: 1"),
        QStringLiteral("Average interval: %2 ms"),
        QStringLiteral("Minimum interval: 700 ms"),
        QStringLiteral("Maximum interval: 700 ms"),
        QStringLiteral("Drop frequency: %3 Hz"),
    };
    // Total drops include the first drop, so each sensor has one more drop than intervals: 3 for
    // sensor 1 and 2 for sensor 2.
    QStringList lines{
        QStringLiteral("Drop Measurement Data - Sensor %1").arg(sensor),
        QStringLiteral("Generated: <now>"),
        QStringLiteral("Sensitivity: 50 mm"),
        QStringLiteral("Total drops: %1").arg(sensor == 1 ? 3 : 2),
        QStringLiteral("Session duration: 00:00:00.000"),
        QString(),
        QStringLiteral("Time [hh:mm:ss.zzz],Interval [ms],Interval [s],Drop Amount [mm]"),
    };
    QStringList rows = sensor == 1 ? sensor1 : sensor2;
    // Each "%n" marker takes numbers[n - 1]; a row changes only where it holds a marker, so one
    // list serves all the rows.
    for (QString &row : rows) {
        for (qsizetype i = 0; i < numbers.size(); ++i)
            row.replace(QStringLiteral("%%1").arg(i + 1), numbers.at(i));
    }
    lines += rows;
    // Lines are joined with '\n' and the text ends with one more, as the file is expected to end.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The export with its time stamp line made comparable.
QString withoutTimeStamp(QString text)
{
    // MultilineOption makes ^ and $ match at each line, so only a whole "Generated:" line in the
    // digit pattern is replaced.
    static const QRegularExpression stamp(
        QStringLiteral("^Generated: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"),
        QRegularExpression::MultilineOption);
    return text.replace(stamp, QStringLiteral("Generated: <now>"));
}

} // namespace

class TestStoppersWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstOpenLayout();
    void dualModeShowsSensor2();
    void sensitivitySlider_data();
    void sensitivitySlider();
    void dropsUpdateCounterAndLog_data();
    void dropsUpdateCounterAndLog();
    void enableCheckOnlySetsTheFlag();
    void showStartsStopwatchesAndClearsLogs();
    void restoreKeepsMeasurement_data();
    void restoreKeepsMeasurement();
    void resetStopers();
    void stopwatchKeepsRealTimeWhenLoopBlocked();
    void displaysRepaintAlone();
    void displaysChangeOncePerScreenFrame();
    void displaysLookLikeLineEdits_data();
    void displaysLookLikeLineEdits();
    void displaysCatchUpWhenShownAgain();
    void hiddenSensor2DisplayCatchesUp();
    void languageChange();
    void saveIntervals_data();
    void saveIntervals();
    void saveUnderDecimalCommaLocaleKeepsFourColumns();
    void plainTableIsASecondFileType_data();
    void plainTableIsASecondFileType();
    void failedWriteKeepsExistingFile();
    void mainWindowFeedsDrops();
    void stoppersButtonRestoresMinimised();
    void countAgainOpensTheRecordings();
};

void TestStoppersWindow::initTestCase()
{
    // One diagnostic line per drop; the detector's own test checks them.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.drops.debug=false"));
}

void TestStoppersWindow::init()
{
    // Each test starts from default settings, with no stored port mode, and a US English default
    // locale, which fixes the decimal point in the exports.
    TestSupport::resetSettings();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestStoppersWindow::cleanup()
{
    // The same reset runs after each test, and then the system locale is restored for whatever
    // runs next.
    init();
    QLocale::setDefault(QLocale::system());
}

void TestStoppersWindow::firstOpenLayout()
{
    StoppersWindow w(nullptr);
    QCOMPARE(w.windowTitle(), QStringLiteral("Drop Timers"));
    QCOMPARE(w.minimumSize(), QSize(500, 200));
    // Closing must not delete the window, because the main window keeps and reuses one instance.
    QVERIFY(!w.testAttribute(Qt::WA_DeleteOnClose));
    QLayout *main = w.centralWidget()->layout();
    QCOMPARE(main->spacing(), 15);
    QCOMPARE(main->contentsMargins(), QMargins(20, 20, 20, 20));

    auto *sensitivityGroup = qobject_cast<QGroupBox *>(w.sensitivitySlider->parentWidget());
    QVERIFY(sensitivityGroup);
    QCOMPARE(sensitivityGroup->title(), QStringLiteral("Drop Sensitivity"));
    QCOMPARE(w.sensitivityLabel->text(), QStringLiteral("Sensitivity: 50 mm"));
    QCOMPARE(w.sensitivityLabel->font().pointSize(), 10);
    QCOMPARE(w.sensitivitySlider->minimum(), 1);
    QCOMPARE(w.sensitivitySlider->maximum(), 100);
    QCOMPARE(w.sensitivitySlider->value(), 50);
    QCOMPARE(w.sensitivity(), 50);

    QCOMPARE(sensor1Panel(w)->title(), QStringLiteral("Sensor 1"));
    QCOMPARE(w.sensor2Panel->title(), QStringLiteral("Sensor 2"));
    QCOMPARE(w.enableSensor1Check->text(), QStringLiteral("Enable Sensor 1"));
    QCOMPARE(w.enableSensor2Check->text(), QStringLiteral("Enable Sensor 2"));
    for (QCheckBox *check : {w.enableSensor1Check, w.enableSensor2Check})
        QVERIFY(check->isChecked());
    QVERIFY(w.sensor1Enabled() && w.sensor2Enabled());
    for (QLabel *label : {w.dropCountLabel1, w.dropCountLabel2})
        QCOMPARE(label->text(), QStringLiteral("Drops: 0"));
    for (QLineEdit *display : {w.stoper1Display, w.stoper2Display}) {
        QCOMPARE(display->text(), QStringLiteral("00:00:00.00"));
        QVERIFY(display->isReadOnly());
    }
    QCOMPARE(w.stoper2Display->maximumHeight(), 35);
    for (QTextEdit *log : {w.intervalLog1, w.intervalLog2}) {
        QVERIFY(log->isReadOnly());
        QCOMPARE(log->maximumHeight(), 100);
        QCOMPARE(log->placeholderText(), QStringLiteral("Time differences between drops"));
    }
    for (QPushButton *button : {w.saveIntervals1Button, w.saveIntervals2Button})
        QCOMPARE(button->text(), QStringLiteral("Save Intervals"));
    // A 10 ms tick matches the hundredths the displays show, and nothing ticks before the window
    // is shown.
    QCOMPARE(w.stoper1Timer->interval(), 10);
    QVERIFY(!w.stoper1Timer->isActive());
    QVERIFY(!w.isStoper1Running());

    // No stored port mode: single-port, only the "Sensor 1" panel.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.sensor2Panel->isVisible());
    QVERIFY(sensor1Panel(w)->isVisible());
}

void TestStoppersWindow::dualModeShowsSensor2()
{
    // Dual-port mode (useOneCom false) shows the second panel, and showing the window starts both
    // stopwatches.
    AppSettings::setUseOneCom(false);
    StoppersWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.sensor2Panel->isVisible());
    QVERIFY(w.isStoper1Running());
    QVERIFY(w.isStoper2Running());
}

void TestStoppersWindow::sensitivitySlider_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("lowest") << 1;
    QTest::newRow("highest") << 100;
    QTest::newRow("between") << 37;
}

void TestStoppersWindow::sensitivitySlider()
{
    QFETCH(int, value);
    StoppersFixture f;
    StoppersWindow &w = f.window;
    w.sensitivitySlider->setValue(value);
    QCOMPARE(w.sensitivity(), value);
    QCOMPARE(w.sensitivityLabel->text(), QStringLiteral("Sensitivity: %1 mm").arg(value));

    w.checkDrop1(1000);
    // For a value of 37, 1000 to 964 is a fall of 36, one short of the threshold, so it is not a
    // drop.
    w.checkDrop1(1000 - (value - 1));
    QCOMPARE(w.dropCount1(), 0);
    // A further fall of exactly the sensitivity counts: for 37, 964 to 927.
    w.checkDrop1(1000 - (value - 1) - value);
    QCOMPARE(w.dropCount1(), 1);
}

void TestStoppersWindow::dropsUpdateCounterAndLog_data()
{
    QTest::addColumn<int>("sensor");
    QTest::newRow("sensor 1") << 1;
    QTest::newRow("sensor 2") << 2;
}

void TestStoppersWindow::dropsUpdateCounterAndLog()
{
    QFETCH(int, sensor);
    AppSettings::setUseOneCom(false);
    StoppersFixture f;
    StoppersWindow &w = f.window;
    TestClock &clock = f.clock;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Picks the sensor under test so that one body covers both rows; the other sensor's log and
    // counter must stay untouched.
    const auto check = [&w, sensor](qint32 mm) { sensor == 1 ? w.checkDrop1(mm) : w.checkDrop2(mm); };
    QLabel *counter = sensor == 1 ? w.dropCountLabel1 : w.dropCountLabel2;
    QTextEdit *log = sensor == 1 ? w.intervalLog1 : w.intervalLog2;
    QTextEdit *otherLog = sensor == 1 ? w.intervalLog2 : w.intervalLog1;

    // The first fall of 100 counts as a drop but writes no log line, as there is no earlier drop
    // to measure from.
    check(1000);
    check(900);
    QCOMPARE(counter->text(), QStringLiteral("Drops: 1"));
    QCOMPARE(log->toPlainText(), QString());
    clock.advance(1523);
    check(800);
    QCOMPARE(counter->text(), QStringLiteral("Drops: 2"));
    // The interval is the clock advance since the previous drop, in seconds with three decimals:
    // 1523 ms gives "1.523s".
    QCOMPARE(log->toPlainText(), QStringLiteral("Drop interval: 1.523s\n"));
    clock.advance(150);
    // Only 150 ms after the last drop, this fall is not counted.
    check(700);
    QCOMPARE(counter->text(), QStringLiteral("Drops: 2"));
    clock.advance(11855);
    // 150 + 11855 = 12005 ms since the last counted drop, so the fall that was held off did not
    // restart the interval; entries are separated by an empty line.
    check(600);
    QCOMPARE(log->toPlainText(), QStringLiteral("Drop interval: 1.523s\n\nDrop interval: 12.005s\n"));
    QCOMPARE(counter->text(), QStringLiteral("Drops: 3"));
    // dropEvents holds only counted drops.
    QCOMPARE(w.dropEvents().size(), 3);
    QVERIFY(otherLog->toPlainText().isEmpty());
    QCOMPARE((sensor == 1 ? w.dropCountLabel2 : w.dropCountLabel1)->text(), QStringLiteral("Drops: 0"));
}

void TestStoppersWindow::enableCheckOnlySetsTheFlag()
{
    StoppersFixture f;
    StoppersWindow &w = f.window;
    TestClock &clock = f.clock;
    // 500 to 400 is the first drop; 300, 1000 ms later, is a second one and logs an interval.
    w.checkDrop1(500);
    w.checkDrop1(400);
    clock.advance(1000);
    w.checkDrop1(300);
    const QString log = w.intervalLog1->toPlainText();
    QVERIFY(!log.isEmpty());

    // Unchecking only turns detection off: the count and the log stay as they were.
    w.enableSensor1Check->click();
    QVERIFY(!w.sensor1Enabled());
    QCOMPARE(w.dropCount1(), 2);
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Drops: 2"));
    QCOMPARE(w.intervalLog1->toPlainText(), log);
    clock.advance(1000);
    // A reading while the sensor is disabled counts for nothing.
    w.checkDrop1(100);
    QCOMPARE(w.dropCount1(), 2);

    w.enableSensor1Check->click();
    QVERIFY(w.sensor1Enabled());
    // This counts only if 300, not the 100 read while disabled, is still the previous distance:
    // 300 to 250 is a fall of 50, the default threshold.
    w.checkDrop1(250);
    QCOMPARE(w.dropCount1(), 3);
}

void TestStoppersWindow::showStartsStopwatchesAndClearsLogs()
{
    AppSettings::setUseOneCom(false);
    StoppersFixture f;
    StoppersWindow &w = f.window;
    TestClock &clock = f.clock;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // In dual-port mode, showing starts both stopwatch timers.
    QVERIFY(w.stoper1Timer->isActive());
    QVERIFY(w.stoper2Timer->isActive());
    for (const int mm : {500, 400})
        w.checkDrop1(mm);
    clock.advance(1000);
    w.checkDrop1(300);
    const QString log = w.intervalLog1->toPlainText();
    QVERIFY(!log.isEmpty());

    // A show request while visible brings no show event: the log stays.
    w.show();
    QCOMPARE(w.intervalLog1->toPlainText(), log);

    // Closing only hides; the stopwatches go on.
    QVERIFY(w.close());
    // close() succeeds but only hides the window; its stopwatch keeps running.
    QVERIFY(!w.isVisible());
    QVERIFY(w.isStoper1Running());
    w.show();
    // Showing after a close clears the interval log but keeps the counts and the recorded drop
    // events.
    QVERIFY(w.intervalLog1->toPlainText().isEmpty());
    QCOMPARE(w.dropCount1(), 2);
    QCOMPARE(w.dropEvents().size(), 2);
}

void TestStoppersWindow::restoreKeepsMeasurement_data()
{
    QTest::addColumn<bool>("dual");
    QTest::newRow("single port") << false;
    QTest::newRow("dual port") << true;
}

// A minimised window is still open: restoring it (which delivers a show event of its own)
// keeps the logs, the counters and both stopwatches as they were.
void TestStoppersWindow::restoreKeepsMeasurement()
{
    QFETCH(bool, dual);
    // Single-port mode means useOneCom is true; sensor 2 is fed directly in both rows.
    AppSettings::setUseOneCom(!dual);
    StoppersFixture f;
    StoppersWindow &w = f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const int mm : {500, 400}) {
        w.checkDrop1(mm);
        w.checkDrop2(mm);
    }
    f.clock.advance(1000);
    w.checkDrop1(300);
    w.checkDrop2(300);
    // Sensor 2 is disabled before minimising, to show that a restore keeps the check box state
    // too.
    w.enableSensor2Check->setChecked(false);
    const QString log1 = w.intervalLog1->toPlainText();
    const QString log2 = w.intervalLog2->toPlainText();
    QVERIFY(!log1.isEmpty());
    QVERIFY(!log2.isEmpty());
    // Lets stopwatch 2 run at least 50 ms, so the later ">=" check compares a running value.
    QTRY_VERIFY(w.stoper2Elapsed() >= 50);
    const qint64 stoper2Before = w.stoper2Elapsed();

    w.showMinimized();
    QVERIFY(w.isMinimized());
    w.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.isMinimized());
    QCOMPARE(w.intervalLog1->toPlainText(), log1);
    QCOMPARE(w.intervalLog2->toPlainText(), log2);
    QCOMPARE(w.dropCount1(), 2);
    QCOMPARE(w.dropCount2(), 2);
    QVERIFY(!w.enableSensor2Check->isChecked());
    QVERIFY(w.isStoper2Running());
    QVERIFY(w.stoper2Elapsed() >= stoper2Before);
    QCOMPARE(w.dropEvents().size(), 4);

    // Closed and shown again it starts afresh, as a newly opened window does.
    QVERIFY(w.close());
    w.show();
    QVERIFY(w.intervalLog1->toPlainText().isEmpty());
    QVERIFY(w.intervalLog2->toPlainText().isEmpty());
    // After close and show, sensor 2's count survives in dual-port mode but starts at 0 in
    // single-port mode.
    QCOMPARE(w.dropCount2(), dual ? 2 : 0);
}

void TestStoppersWindow::resetStopers()
{
    AppSettings::setUseOneCom(false);
    StoppersFixture f;
    StoppersWindow &w = f.window;
    TestClock &clock = f.clock;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A non-default sensitivity, to show that a reset keeps it.
    w.sensitivitySlider->setValue(30);
    for (const int mm : {500, 400}) {
        w.checkDrop1(mm);
        w.checkDrop2(mm);
    }
    clock.advance(1000);
    w.checkDrop1(300);
    // Lets the stopwatches show a nonzero time before the reset.
    QTest::qWait(50);
    const QString log = w.intervalLog1->toPlainText();
    QVERIFY(!log.isEmpty());

    // Reset clears the counts, the drop events and the stopwatches and stops the timers, but keeps
    // the interval log and the sensitivity.
    w.resetStopers();
    QCOMPARE(w.dropCount1(), 0);
    QCOMPARE(w.dropCount2(), 0);
    QVERIFY(w.dropEvents().isEmpty());
    QVERIFY(!w.isStoper1Running());
    QVERIFY(!w.isStoper2Running());
    QVERIFY(!w.stoper1Timer->isActive());
    // Leaves room for a tick, to show that the stopped stopwatch stays at zero.
    QTest::qWait(50);
    for (QLineEdit *display : {w.stoper1Display, w.stoper2Display})
        QCOMPARE(display->text(), QStringLiteral("00:00:00.00"));
    QCOMPARE(w.stoper1Elapsed(), 0);
    for (QLabel *label : {w.dropCountLabel1, w.dropCountLabel2})
        QCOMPARE(label->text(), QStringLiteral("Drops: 0"));
    QCOMPARE(w.intervalLog1->toPlainText(), log);
    QCOMPARE(w.sensitivity(), 30);

    // The next drop is a first drop again: no interval line.
    w.checkDrop1(250);
    // With sensitivity 30, 250 to 200 is a fall of 50 and the first counted drop after the reset,
    // so the log gains no interval line.
    w.checkDrop1(200);
    QCOMPARE(w.dropCount1(), 1);
    QCOMPARE(w.intervalLog1->toPlainText(), log);
}

void TestStoppersWindow::stopwatchKeepsRealTimeWhenLoopBlocked()
{
    StoppersWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // No timer tick can run while the thread sleeps.
    QTest::qSleep(500);
    // A short wait lets a tick run, and the display must already show at least the 500 ms slept,
    // so its time comes from elapsed real time, not from counting 10 ms ticks.
    QTest::qWait(30);
    const qint64 shown = stopwatchMs(w.stoper1Display->text());
    QVERIFY2(shown >= 500, qPrintable(w.stoper1Display->text()));
    QVERIFY(w.stoper1Elapsed() >= 500);
}

void TestStoppersWindow::displaysRepaintAlone()
{
    AppSettings::setUseOneCom(false);
    StoppersWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Lets the first paints after showing settle before counting starts.
    QTest::qWait(100);

    // Both stopwatches running: the displays change every 10 ms and nothing else is painted,
    // neither the panels and window beneath them nor any other widget.
    PaintCheck::PaintCounter counter(&w);
    // Counts paints of every widget in the window for 300 ms, about 30 ticks; requiring only 5 per
    // display leaves room for a slow machine.
    counter.counting = true;
    QTest::qWait(300);
    counter.counting = false;
    QVERIFY2(counter.paints.value(w.stoper1Display) >= 5,
             qPrintable(QString::number(counter.paints.value(w.stoper1Display))));
    QVERIFY(counter.paints.value(w.stoper2Display) >= 5);
    const QStringList others = counter.paintedBesides({w.stoper1Display, w.stoper2Display});
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(", "))));

    // A refresh that changes no text paints nothing.
    w.resetStopers();
    // After the reset both texts stay at zero, so each refresh below finds nothing to change.
    QTest::qWait(50);
    counter.paints.clear();
    counter.counting = true;
    for (int i = 0; i < 5; ++i) {
        w.updateStoperDisplays();
        // Delivers any update the refresh queued, so a paint it caused would be counted.
        QCoreApplication::processEvents();
    }
    counter.counting = false;
    QVERIFY(counter.paints.isEmpty());
}

// The stopwatches tick every 10 ms; a display is not changed again before its screen has shown
// a new picture, and still keeps running.
void TestStoppersWindow::displaysChangeOncePerScreenFrame()
{
    AppSettings::setUseOneCom(false);
    StoppersWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const qreal rate = w.stoper1Display->screen()->refreshRate();
    // Ticks come every 10 ms, so only a screen clearly slower than that (below 90 Hz) shows
    // whether changes are held to one per frame.
    if (!(rate > 0 && rate < 90))
        QSKIP("The screen is as fast as the ticks, or does not say how fast it is");
    QTest::qWait(100);

    QSignalSpy changes1(w.stoper1Display, &QLineEdit::textChanged);
    QSignalSpy changes2(w.stoper2Display, &QLineEdit::textChanged);
    QElapsedTimer watching;
    watching.start();
    QTest::qWait(600);
    const double elapsedMs = double(watching.elapsed());

    // Shortest gap allowed between two changes is one screen frame less the pacer's timer jitter:
    // at 60 Hz a frame is 16.7 ms, and were the jitter 1 ms, 600 ms would allow int(600 / 15.7) +
    // 1 = 39 changes, where unpaced 10 ms ticks would give about 60.
    const double shortestGapMs = 1000.0 / rate
                                 - double(RefreshPacer::timerJitter.count());
    // The + 1 allows for a change right at the start of the watched span.
    const int most = int(elapsedMs / shortestGapMs) + 1;
    for (const QSignalSpy *changes : {&changes1, &changes2}) {
        QVERIFY2(changes->count() <= most,
                 qPrintable(QStringLiteral("%1 changes in %2 ms").arg(changes->count()).arg(elapsedMs)));
        // At least 5 changes show that pacing still lets each display run.
        QVERIFY(changes->count() >= 5);
    }
}

void TestStoppersWindow::displaysLookLikeLineEdits_data()
{
    QTest::addColumn<int>("windowLightness"); // 0 keeps the palette the window opened with
    QTest::addColumn<int>("width");           // of the window; 0 keeps the size it opened with
    QTest::addColumn<bool>("focused");

    QTest::newRow("as opened") << 0 << 0 << false;
    // Changed after the display has drawn itself once.
    QTest::newRow("switched to dark") << 40 << 0 << false;
    QTest::newRow("switched to light") << 245 << 0 << false;
    QTest::newRow("window widened") << 0 << 900 << false;
    // The panel of a focused line edit is drawn differently.
    QTest::newRow("focused") << 0 << 0 << true;
}

void TestStoppersWindow::displaysLookLikeLineEdits()
{
    QFETCH(int, windowLightness);
    QFETCH(int, width);
    QFETCH(bool, focused);
    const QPalette original = QApplication::palette();

    AppSettings::setUseOneCom(false);
    StoppersWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resetStopers(); // the texts hold still
    // With both stopwatches stopped, this fixed text stays in the display.
    w.stoper1Display->setText(QStringLiteral("12:34:56.78"));
    QTest::qWait(50);
    // Paints the window once, so the palette and size changes below come after a first drawing, as
    // the rows require.
    w.grab();
    if (windowLightness > 0) {
        QPalette palette = original;
        // Below 128 the window counts as dark and gets a dark base with light text; otherwise it
        // gets a white base with black text.
        const bool dark = windowLightness < 128;
        palette.setColor(QPalette::Window, QColor::fromHsl(0, 0, windowLightness));
        palette.setColor(QPalette::Base, QColor::fromHsl(0, 0, dark ? 20 : 255));
        palette.setColor(QPalette::Text, QColor::fromHsl(0, 0, dark ? 230 : 0));
        QApplication::setPalette(palette);
    }
    if (width > 0)
        w.resize(width, w.height());
    if (focused) {
        // Line edits draw their frame differently when focused, so the window is activated and the
        // display given the focus before the comparison.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.stoper1Display->setFocus();
        QTRY_VERIFY(w.stoper1Display->hasFocus());
    }
    QTest::qWait(50);

    // The window as it is, then with a plain line edit of the same kind in the display's place.
    const auto [differing, worst] = PaintCheck::differenceFromPlainLineEdit(w, *w.stoper1Display);
    // The palette is restored before the check, because a failing QVERIFY2 returns at once and
    // would otherwise leave it for the next test.
    QApplication::setPalette(original);
    QVERIFY2(differing == 0, qPrintable(PaintCheck::describeDifference({differing, worst})));
}

void TestStoppersWindow::displaysCatchUpWhenShownAgain()
{
    StoppersWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(50);
    QVERIFY(w.close());
    // 300 ms pass with the window closed while its stopwatch keeps running.
    QTest::qWait(300);
    // Shown again, the display has the time at once, before any tick.
    const qint64 before = w.stoper1Elapsed();
    w.show();
    // Read right after show(), with no event loop run in between.
    const qint64 shown = stopwatchMs(w.stoper1Display->text());
    // The display shows hundredths, so it may be up to 10 ms below the time read before show():
    // 305 ms shows "00:00:00.30", and 300 >= 295.
    QVERIFY2(shown >= before - 10 && before >= 300, qPrintable(w.stoper1Display->text()));
}

// In single-port mode stopwatch 2 runs behind its hidden panel; its display is not refreshed
// there, and shows the stopwatch's time as soon as dual-port mode shows the panel.
void TestStoppersWindow::hiddenSensor2DisplayCatchesUp()
{
    AppSettings::setUseOneCom(true);
    StoppersWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.sensor2Panel->isVisible());
    QVERIFY(w.isStoper2Running());
    QTest::qWait(250);
    QCOMPARE(w.stoper2Display->text(), QStringLiteral("00:00:00.00"));
    // Ticks did run, as display 1 has moved past 200 ms while display 2 still shows zero.
    QVERIFY(stopwatchMs(w.stoper1Display->text()) >= 200);

    const qint64 before = w.stoper2Elapsed();
    // Switching to dual-port mode shows the panel and sets its display at once.
    w.applyComMode(false);
    QVERIFY(w.sensor2Panel->isVisible());
    const qint64 shown = stopwatchMs(w.stoper2Display->text());
    // The same 10 ms allowance for hundredths as above.
    QVERIFY2(shown >= before - 10 && before >= 250, qPrintable(w.stoper2Display->text()));
    // From now on its ticks refresh it again.
    QTRY_VERIFY(stopwatchMs(w.stoper2Display->text()) >= shown + 100);
}

void TestStoppersWindow::languageChange()
{
    StoppersFixture f;
    StoppersWindow &w = f.window;
    w.sensitivitySlider->setValue(42);
    w.checkDrop1(500);
    w.checkDrop1(400);

    QTranslator polish;
    QVERIFY(polish.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&polish);
    // Installing a translator posts a language change event, and a zero wait delivers it before
    // the checks.
    QTest::qWait(0);
    // The window title stays English under the Polish catalogue.
    QCOMPARE(w.windowTitle(), QStringLiteral("Drop Timers"));
    QCOMPARE(w.sensitivityLabel->text(), QStringLiteral("Próg czułości: 42 mm"));
    QCOMPARE(qobject_cast<QGroupBox *>(w.sensitivitySlider->parentWidget())->title(),
             QStringLiteral("Próg czułości"));
    QCOMPARE(w.enableSensor1Check->text(), QStringLiteral("Włącz czujnik 1"));
    QCOMPARE(w.enableSensor2Check->text(), QStringLiteral("Włącz czujnik 2"));
    // Counter texts are rebuilt with the current counts, 1 and 0.
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Spadki: 1"));
    QCOMPARE(w.dropCountLabel2->text(), QStringLiteral("Spadki: 0"));
    QCOMPARE(w.sensor2Panel->title(), QStringLiteral("Czujnik 2"));
    QCOMPARE(sensor1Panel(w)->title(), QStringLiteral("Czujnik 1"));
    // Not re-set on a language change.
    QCOMPARE(w.saveIntervals1Button->text(), QStringLiteral("Save Intervals"));
    QCOMPARE(w.intervalLog1->placeholderText(), QStringLiteral("Time differences between drops"));

    QCoreApplication::removeTranslator(&polish);
    QTranslator english;
    QVERIFY(english.load(LanguageChoice::cataloguePath(QStringLiteral("en"))));
    QCoreApplication::installTranslator(&english);
    QTest::qWait(0);
    // The English catalogue gives this label as "Treshold" rather than the source text.
    QCOMPARE(w.sensitivityLabel->text(), QStringLiteral("Treshold: 42 mm"));
    QCOMPARE(w.sensor2Panel->title(), QStringLiteral("Sensor 2"));
    // Its title no longer contains "Sensor 1", so it keeps the Polish one.
    QCOMPARE(sensor1Panel(w)->title(), QStringLiteral("Czujnik 1"));
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Drops: 1"));
    QCoreApplication::removeTranslator(&english);
}

void TestStoppersWindow::saveIntervals_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QString>("chosen");   // empty: the dialog is cancelled
    QTest::addColumn<QString>("existing"); // empty: no file before
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QString>("written");  // empty: no export written
    QTest::addColumn<QStringList>("boxes");

    using B = QMessageBox::StandardButton;
    const QString none;
    const QStringList success{QStringLiteral("Success")};
    QTest::newRow(".csv name used as chosen") << 1 << QStringLiteral("run.csv") << none
        << QList<B>{} << QStringLiteral("run.csv") << success;
    QTest::newRow(".CSV in any case used as chosen") << 1 << QStringLiteral("run.CSV") << none
        << QList<B>{} << QStringLiteral("run.CSV") << success;
    // A name with no extension, or with another one, gets ".csv" appended: "run.txt" becomes
    // "run.txt.csv".
    QTest::newRow("no extension gets .csv") << 1 << QStringLiteral("run") << none
        << QList<B>{} << QStringLiteral("run.csv") << success;
    QTest::newRow("other extension gets .csv") << 1 << QStringLiteral("run.txt") << none
        << QList<B>{} << QStringLiteral("run.txt.csv") << success;
    // When the chosen name exists the dialog has already asked, so the window asks nothing; only a
    // name changed by adding ".csv" needs the window's own "File exists" question.
    QTest::newRow("chosen name exists: the dialog already asked") << 1 << QStringLiteral("run.csv")
        << QStringLiteral("run.csv") << QList<B>{} << QStringLiteral("run.csv") << success;
    QTest::newRow("appended name exists, replaced on Yes") << 1 << QStringLiteral("run")
        << QStringLiteral("run.csv") << QList<B>{QMessageBox::Yes} << QStringLiteral("run.csv")
        << QStringList{QStringLiteral("File exists"), QStringLiteral("Success")};
    // Answering No writes nothing and leaves the previous file as it was.
    QTest::newRow("appended name exists, kept on No") << 1 << QStringLiteral("run")
        << QStringLiteral("run.csv") << QList<B>{QMessageBox::No} << none
        << QStringList{QStringLiteral("File exists")};
    QTest::newRow("cancelled") << 1 << none << none << QList<B>{} << none << QStringList();
    // A folder that does not exist ends in an "Error" box and no file.
    QTest::newRow("missing directory") << 1 << QStringLiteral("missing/run.csv") << none
        << QList<B>{} << none << QStringList{QStringLiteral("Error")};
    QTest::newRow("sensor 2") << 2 << QStringLiteral("second.csv") << none << QList<B>{}
        << QStringLiteral("second.csv") << success;
}

void TestStoppersWindow::saveIntervals()
{
    QFETCH(int, sensor);
    QFETCH(QString, chosen);
    QFETCH(QString, existing);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QString, written);
    QFETCH(QStringList, boxes);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray previous("previous export\n");
    // A file with known content sits under the row's existing name before the export.
    if (!existing.isEmpty())
        writeRaw(tmp.filePath(existing), previous);

    StoppersFixture fixture;
    StoppersWindow &w = fixture.window;
    feedExampleDrops(w, fixture.clock);

    QWidget *askedParent = nullptr;
    QString caption, defaultName, filter;
    // Stands in for the save dialog: records what the window passes and returns the chosen path in
    // the temporary folder, or an empty string for a cancelled dialog.
    w.setSaveFileNameProvider([&](QWidget *parent, const QString &c, const QString &d, const QString &f) {
        askedParent = parent;
        caption = c;
        defaultName = d;
        filter = f;
        return chosen.isEmpty() ? QString() : tmp.filePath(chosen);
    });

    // Answers each message box with the row's buttons in order and records the boxes shown.
    ModalAnswer answerer(answers);
    (sensor == 1 ? w.saveIntervals1Button : w.saveIntervals2Button)->click();

    QCOMPARE(askedParent, &w);
    QCOMPARE(caption, QStringLiteral("Save Sensor %1 Intervals").arg(sensor));
    // The default name is "Sensor<n>_Intervals_", then groups of eight and six digits, then
    // ".csv".
    QVERIFY2(QRegularExpression(QStringLiteral("^Sensor%1_Intervals_\\d{8}_\\d{6}\\.csv$").arg(sensor))
                 .match(defaultName).hasMatch(), qPrintable(defaultName));
    QCOMPARE(filter, QStringLiteral("CSV Files (*.csv)"));

    QVERIFY(!answerer.missedButton);
    QCOMPARE(answerer.titles(), boxes);
    // The file named in the boxes: the written one, or the chosen one when nothing was written.
    const QString target = tmp.filePath(written.isEmpty() ? chosen : written);
    const QString native = QDir::toNativeSeparators(target);
    for (const ModalAnswer::Box &box : answerer.boxes) {
        if (box.title == QLatin1String("Success")) {
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.text, QStringLiteral("Sensor %1 intervals saved to %2").arg(sensor).arg(native));
        } else if (box.title == QLatin1String("File exists")) {
            QCOMPARE(box.icon, QMessageBox::Question);
            const QString asked = QDir::toNativeSeparators(tmp.filePath(existing));
            QCOMPARE(box.text, QStringLiteral("The file %1 already exists.\nDo you want to replace it?").arg(asked));
        } else {
            QCOMPARE(box.icon, QMessageBox::Warning);
            QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write file %1:\n").arg(native)),
                     qPrintable(box.text));
        }
    }

    if (!written.isEmpty())
        QCOMPARE(withoutTimeStamp(QString::fromUtf8(readAll(tmp.filePath(written)))),
                 expectedExport(sensor, sensor == 1
                     ? QStringList{QStringLiteral("0.523"), QStringLiteral("0.500"),
                                   QStringLiteral("511.5"), QStringLiteral("1.955")}
                     : QStringList{QStringLiteral("0.700"), QStringLiteral("700.0"),
                                   QStringLiteral("1.429")}));
    // Where nothing was written, an existing file keeps its previous content.
    if (!existing.isEmpty() && written.isEmpty())
        QCOMPARE(QString::fromUtf8(readAll(tmp.filePath(existing))), QString::fromUtf8(previous));
    // Nothing but the export and the file that was there before.
    QStringList files = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
    // Sorting makes the comparison independent of directory order.
    files.sort();
    QStringList expectedFiles;
    if (!written.isEmpty())
        expectedFiles << written;
    if (!existing.isEmpty() && existing != written)
        expectedFiles << existing;
    expectedFiles.sort();
    QCOMPARE(files, expectedFiles);
    // The export changes nothing in the window's state.
    QCOMPARE(w.dropCount1(), 3);
    QCOMPARE(w.dropEvents().size(), 5);
}

void TestStoppersWindow::saveUnderDecimalCommaLocaleKeepsFourColumns()
{
    // A Polish default locale writes decimal commas.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    StoppersFixture f;
    StoppersWindow &w = f.window;
    TestClock &clock = f.clock;
    feedExampleDrops(w, clock);
    w.setSaveFileNameProvider([&tmp](QWidget *, const QString &, const QString &, const QString &) {
        return tmp.filePath(QStringLiteral("pl.csv"));
    });
    ModalAnswer answerer;
    w.saveIntervals1Button->click();
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Success")});
    // Interval seconds have commas and are quoted, so each stays one CSV field and every row keeps
    // four columns; the summary lines are not table rows and stay unquoted.
    QCOMPARE(withoutTimeStamp(QString::fromUtf8(readAll(tmp.filePath(QStringLiteral("pl.csv"))))),
             expectedExport(1, {QStringLiteral("\"0,523\""), QStringLiteral("\"0,500\""),
                                QStringLiteral("511,5"), QStringLiteral("1,955")}));
}

void TestStoppersWindow::plainTableIsASecondFileType_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("expected"); // without its time stamp when the report
    // A Polish locale: the report writes decimal commas, the table none.
    QTest::newRow("sensor 1, the report, chosen at first")
        << 1 << false
        << expectedExport(1, {QStringLiteral("\"0,523\""), QStringLiteral("\"0,500\""), QStringLiteral("511,5"),
                              QStringLiteral("1,955")});
    // The table uses no locale formatting: ISO time stamps that include the date, and intervals in
    // whole milliseconds.
    QTest::newRow("sensor 1, the table") << 1 << true
                                         << QStringLiteral("sensor,time,interval_ms\n"
                                                           "1,2024-03-05T14:02:03.643,523\n"
                                                           "1,2024-03-05T14:02:04.143,500\n");
    QTest::newRow("sensor 2, the table") << 2 << true
                                         << QStringLiteral("sensor,time,interval_ms\n"
                                                           "2,2024-03-05T14:02:03.920,700\n");
}

void TestStoppersWindow::plainTableIsASecondFileType()
{
    QFETCH(int, sensor);
    QFETCH(bool, table);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("intervals.csv"));
    StoppersFixture f;
    StoppersWindow &w = f.window;
    feedExampleDrops(w, f.clock);

    // The real save dialog, answered as a user answers it: the file type picked, a name typed.
    const QString tableFilter = QStringLiteral("Interval table for analysis (*.csv)");
    QStringList offered;
    QString chosenAtFirst;
    QStringList boxes;
    // Called for each modal that opens. For the save dialog it records the offered and
    // first-selected filters, then a zero-delay timer picks the filter, types the path into
    // "fileNameEdit" and accepts once the dialog's own event loop runs. Message boxes are recorded
    // and closed with Ok, and any other modal is closed.
    ModalAnswer answerer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            offered = dialog->nameFilters();
            chosenAtFirst = dialog->selectedNameFilter();
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QTimer::singleShot(0, dialog, [&, dialog, nameEdit] {
                if (table)
                    dialog->selectNameFilter(tableFilter);
                if (nameEdit)
                    nameEdit->setText(path);
                static_cast<QDialog *>(dialog)->accept();
            });
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle();
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        } else {
            modal->close();
        }
    });
    (sensor == 1 ? w.saveIntervals1Button : w.saveIntervals2Button)->click();

    // Two modals: the save dialog and one message box.
    QCOMPARE(answerer.answered, 2);
    // The report filter is offered first and is selected at first; the table is the second file
    // type.
    QCOMPARE(offered, (QStringList{QStringLiteral("CSV Files (*.csv)"), tableFilter}));
    QCOMPARE(chosenAtFirst, QStringLiteral("CSV Files (*.csv)"));
    QCOMPARE(boxes, QStringList{QStringLiteral("Success")});
    if (table)
        QCOMPARE(readAll(path), onDisk(expected));
    else
        QCOMPARE(withoutTimeStamp(QString::fromUtf8(readAll(path))), expected);
}

void TestStoppersWindow::failedWriteKeepsExistingFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("full.csv"));
    const QByteArray previous("previous export\n");
    writeRaw(path, previous);

    StoppersFixture f;
    StoppersWindow &w = f.window;
    TestClock &clock = f.clock;
    // Enough drops that the export outgrows the cap below.
    for (int i = 0; i < 200; ++i) {
        // Each round advances 250 ms and falls 100 mm, one drop per round, and the rise back to
        // 1000 lets the next round fall again: 200 drops, enough rows to pass the cap.
        clock.advance(250);
        w.checkDrop1(1000);
        w.checkDrop1(900);
    }
    QCOMPARE(w.dropCount1(), 200);
    w.setSaveFileNameProvider([&path](QWidget *, const QString &, const QString &, const QString &) {
        return path;
    });

    ModalAnswer answerer;
    {
        // The cap holds only for the click, so the checks below can read the file.
        FileSizeLimit limit(2048);
        QVERIFY(limit.isActive());
        w.saveIntervals1Button->click();
    }
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Error")});
    // The system's reason for the failure, not "Unknown error".
    QCOMPARE(answerer.boxes.first().text,
             QStringLiteral("Cannot write file %1:\n%2.")
                 .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))));
    // The earlier content survives, and nothing else is left in the folder, not even a partial
    // export.
    QCOMPARE(QString::fromUtf8(readAll(path)), QString::fromUtf8(previous));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("full.csv")});
#else
    QSKIP("The file size cap is a Unix facility");
#endif
}

void TestStoppersWindow::mainWindowFeedsDrops()
{
    TestClock clock;
    QPointer<StoppersWindow> opened;
    // Opening the window toggles the measurement. It runs on a pseudo-terminal of our own so
    // that the test never opens a port of the machine; where there is none, the start fails
    // and its warning is answered.
    ModalAnswer portMessages;
    // Stays empty where no pseudo-terminal is available.
    QString port;
#ifdef Q_OS_UNIX
    PtyPair pty;
    QVERIFY(pty.isValid());
    port = pty.slavePath();
    // Whether the measurement can start, which needs a port.
    const bool canStart = true;
#else
    const bool canStart = false;
#endif
    {
        // The main window owns the stoppers window: when this block ends both are gone, as the
        // QPointer check after it shows.
        MainWindow main;
        TestSupport::choosePorts(main, port);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Counts the start/stop button's clicks, which opening the window triggers.
        QSignalSpy startStop(main.startStopButton, &QPushButton::clicked);
        // No window yet: parsing works without one.
        main.parseSensor1(QStringLiteral("YY500T1E\n"));

        main.stoppersButton->click();
        QVERIFY(main.stoppersWindow);
        opened = main.stoppersWindow;
        QVERIFY(opened->isVisible());
        QVERIFY(!opened->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(startStop.count(), 1);
        // Measuring only where the pseudo-terminal could be opened.
        QCOMPARE(main.isMeasuring, canStart);
        // From here on, intervals follow the test clock.
        opened->setDropClock(clock.function());

        // 500 is the first sensor 1 reading the window sees; the one parsed before the window
        // existed reached no window.
        main.parseSensor1(QStringLiteral("YY500T1E\n"));
        // Every frame of a batch is checked (350 is a drop, held off, and the new previous
        // distance); the panel shows the first.
        main.parseSensor1(QStringLiteral("YY400T2E\nYY350T3E\n"));
        QCOMPARE(opened->dropCount1(), 1);
        QCOMPARE(main.sensor1.distanceMm, 400);
        clock.advance(1050);
        main.parseSensor1(QStringLiteral("YY300T4E\n"));
        // 300 is a fall of 50 from 350, the batch's last frame, and comes 1050 ms after the drop
        // at 400.
        QCOMPARE(opened->intervalLog1->toPlainText(), QStringLiteral("Drop interval: 1.050s\n"));
        main.parseSensor2(QStringLiteral("YY900T1E\n"));
        // On sensor 2, 900 to 800 is its first drop.
        main.parseSensor2(QStringLiteral("YY800T2E\n"));
        QCOMPARE(opened->dropCount2(), 1);
        main.parseSensor1(QStringLiteral("no frame"));
        // Text with no frame adds no drop event: still 2 on sensor 1 and 1 on sensor 2.
        QCOMPARE(opened->dropEvents().size(), 3);

        // Again while open: same window, logs untouched, measurement toggled again.
        main.stoppersButton->click();
        // The click reuses the same window object rather than making a new one.
        QCOMPARE(main.stoppersWindow, opened.data());
        QCOMPARE(opened->intervalLog1->toPlainText(), QStringLiteral("Drop interval: 1.050s\n"));
        QCOMPARE(startStop.count(), 2);
        // The second click stopped both measuring and reading.
        QVERIFY(!main.isMeasuring);
        QVERIFY(!main.isReading);

        // Closed by its own close button, it still receives every reading.
        QVERIFY(opened->close());
        QVERIFY(!opened->isVisible());
        QCOMPARE(main.stoppersWindow, opened.data());
        clock.advance(500);
        // A fall of 100, 500 ms after the last drop, is counted while the window is hidden.
        main.parseSensor1(QStringLiteral("YY200T5E\n"));
        QCOMPARE(opened->dropCount1(), 3);

        // The main window closes it and forgets it; it is kept, but no longer fed.
        QVERIFY(main.close());
        // Closing the main window clears its pointer, but the stoppers window itself still exists.
        QVERIFY(!main.stoppersWindow);
        QVERIFY(opened);
        QVERIFY(!opened->isVisible());
        clock.advance(500);
        // No longer fed: a further fall of 100 after another 500 ms is not counted.
        main.parseSensor1(QStringLiteral("YY100T6E\n"));
        QCOMPARE(opened->dropCount1(), 3);
    }
    // It goes with the main window.
    QVERIFY(!opened);
}

// A minimised stoppers window is an open one: "Stoppers" brings it back as it was, each time,
// and only toggles the measurement.
void TestStoppersWindow::stoppersButtonRestoresMinimised()
{
    TestClock clock;
    // Answers the warning shown when no port can be opened.
    ModalAnswer portMessages;
    QString port;
#ifdef Q_OS_UNIX
    PtyPair pty;
    QVERIFY(pty.isValid());
    port = pty.slavePath();
#endif
    MainWindow main;
    TestSupport::choosePorts(main, port);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.stoppersButton->click();
    QPointer<StoppersWindow> opened = main.stoppersWindow;
    QVERIFY(opened);
    opened->setDropClock(clock.function());
    // Sensors 1 and 2 each get a first drop from 500 to 400; sensor 1 then gets a second one 1050
    // ms later.
    for (const char *frame : {"YY500T1E\n", "YY400T2E\n"}) {
        main.parseSensor1(QString::fromLatin1(frame));
        main.parseSensor2(QString::fromLatin1(frame));
    }
    clock.advance(1050);
    main.parseSensor1(QStringLiteral("YY300T3E\n"));
    const QString log = opened->intervalLog1->toPlainText();
    QCOMPARE(log, QStringLiteral("Drop interval: 1.050s\n"));
    QTRY_VERIFY(opened->stoper1Elapsed() >= 50);

    // Two rounds, so that a second restore works as the first did and the measurement toggles
    // back.
    for (int press = 0; press < 2; ++press) {
        const bool wasMeasuring = main.isMeasuring;
        const qint64 stoper1Before = opened->stoper1Elapsed();
        const qint64 stoper2Before = opened->stoper2Elapsed();
        opened->showMinimized();
        QVERIFY(opened->isMinimized());
        // "Stoppers" restores the minimised window instead of opening another, and keeps its log,
        // counts and stopwatches.
        main.stoppersButton->click();
        QVERIFY(!opened->isMinimized());
        QVERIFY(opened->isVisible());
        QCOMPARE(main.stoppersWindow, opened.data());
        QCOMPARE(opened->intervalLog1->toPlainText(), log);
        QCOMPARE(opened->dropCount1(), 2);
        QCOMPARE(opened->dropCount2(), 1);
        QVERIFY(opened->stoper1Elapsed() >= stoper1Before);
        QVERIFY(opened->stoper2Elapsed() >= stoper2Before);
#ifdef Q_OS_UNIX
        // Where a port exists, each click toggles measuring.
        QCOMPARE(main.isMeasuring, !wasMeasuring);
#else
        Q_UNUSED(wasMeasuring);
#endif
    }
}

// "Count Drops Again…" asks for the recordings window, where recordings are counted again; live
// detection goes on as it was.
void TestStoppersWindow::countAgainOpensTheRecordings()
{
    StoppersFixture f;
    StoppersWindow &w = f.window;
    w.sensitivitySlider->setValue(42);
    QSignalSpy requested(&w, &StoppersWindow::recordingsRequested);
    QCOMPARE(w.recountButton->text(), QStringLiteral("Count Drops Again…"));
    // The click only asks for the recordings window through recordingsRequested; the sensitivity
    // set before stays 42.
    w.recountButton->click();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(w.sensitivity(), 42);

    QTranslator polish;
    QVERIFY(polish.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&polish);
    QTest::qWait(0);
    // The button text follows the installed catalogue and returns to English once the translator
    // is removed.
    QCOMPARE(w.recountButton->text(), QStringLiteral("Policz spadki ponownie…"));
    QCoreApplication::removeTranslator(&polish);
    QTest::qWait(0);
    QCOMPARE(w.recountButton->text(), QStringLiteral("Count Drops Again…"));
}

QTEST_MAIN(TestStoppersWindow)
#include "tst_stopperswindow.moc"
