#include "mainwindow/aboutusdialog.h"
#include "mainwindow/appmenu.h"
#include "common/appsettings.h"
#include "debug/debugwindow.h"
#include "graph/graphwindow.h"
#include "mainwindow/mainwindow.h"
#include "portsettings/portsettings.h"
#include "stoppers/stopperswindow.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#ifdef Q_OS_UNIX
#include "ptypair.h"
#endif

#include <algorithm>

namespace {

DebugWindow *debugOf(const MainWindow &w)
{
    return qobject_cast<DebugWindow *>(w.debugWindow.data());
}

int debugWindowsAlive()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.cbegin(), windows.cend(),
                             [](QWidget *window) { return qobject_cast<DebugWindow *>(window); }));
}

// Opens (or raises) the debug window the way the user does.
DebugWindow *pressControl0(MainWindow &w)
{
    QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
    return debugOf(w);
}

// Frames through the main window's real reading path: buffer, raw view, parser.
void receive(MainWindow &w, int sensor, const QByteArray &bytes)
{
    ReceiveBuffer &buffer = sensor == 1 ? w.buffer1 : w.buffer2;
    buffer.appendBytes(bytes);
    w.extractFrames(buffer, sensor == 1 ? w.rawView1 : w.rawView2,
                    sensor == 1 ? &MainWindow::parseSensor1 : &MainWindow::parseSensor2);
}

// `frames` numbered frames from `first` on, as one read.
QByteArray frames(int first, int count)
{
    QByteArray bytes;
    for (int i = first; i < first + count; ++i)
        bytes += "YY" + QByteArray::number(i % 1000) + 'T' + QByteArray::number(i) + "E\r\n";
    return bytes;
}

// A text that ends with a line feed from the start of its n-th last frame (non-empty line)
// on, the empty lines between batches included.
QString lastFrames(const QString &text, qsizetype n)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype first = lines.size() - 1;
    for (qsizetype found = 0; first > 0 && found < n;) {
        --first;
        if (!lines.at(first).isEmpty())
            ++found;
    }
    return lines.mid(first).join(QLatin1Char('\n'));
}

// A stoppers window fed by `w` whose drops all count: its clock moves on a second per reading.
struct AttachedStoppers
{
    explicit AttachedStoppers(MainWindow &main)
        : w(main)
        , stoppers(&main)
    {
        stoppers.setDropClock({[this] { return DropDetector::Stamp(std::chrono::seconds(++readings)); },
                               [this] { return start.addSecs(readings); }});
        w.stoppersWindow = &stoppers;
    }
    ~AttachedStoppers() { w.stoppersWindow = nullptr; }
    AttachedStoppers(const AttachedStoppers &) = delete;
    AttachedStoppers &operator=(const AttachedStoppers &) = delete;

    MainWindow &w;
    StoppersWindow stoppers;
    QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    qint64 readings = 0;
};

} // namespace

class TestDebugWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlZeroOpensOneWindow();
    void otherKeysOpenNothing_data();
    void otherKeysOpenNothing();
    void mainWindowCloseClosesIt();
    void construction_data();
    void construction();
    void globalTime_data();
    void globalTime();
    void feedTimes();
    void feedTimerDrivesFrames();
    void feedDistancesAndModes_data();
    void feedDistancesAndModes();
    void modeChangeAtNextTick();
    void feedReachesDropDetection_data();
    void feedReachesDropDetection();
    void feedTimedBySensorTime();
    void mirrorFollowsRawViews();
    void mirrorStaysBounded_data();
    void mirrorStaysBounded();
    void scrollsOnlyWhenAdded();
    void resetStopwatches();
    void escapeClosesWhileFeedRuns();
    void polishRetranslation();
    void menuReachesMainWindow();
    void measurementEntry();
    void saveEntryExportsChosenSensor_data();
    void saveEntryExportsChosenSensor();
    void withoutMainWindow();
};

void TestDebugWindow::init()
{
    TestSupport::resetSettings();
}

void TestDebugWindow::cleanup()
{
    init();
}

// One window at a time: created by the first Control+0, brought back by the next, and a new
// one once it has been closed.
void TestDebugWindow::controlZeroOpensOneWindow()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.debugWindow);

    const QPointer<DebugWindow> first = pressControl0(w);
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(first->parentWidget(), nullptr);
    QCOMPARE(first->mainWindow.data(), &w);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QTRY_COMPARE(QApplication::activeWindow(), first.data());

    // Brought to the front again, from hidden and from minimised.
    first->hide();
    w.activateWindow();
    QCOMPARE(pressControl0(w), first.data());
    QVERIFY(first->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
    first->showMinimized();
    QCOMPARE(pressControl0(w), first.data());
    QVERIFY(!first->isMinimized());
    QVERIFY(first->isVisible());
    QCOMPARE(debugWindowsAlive(), 1);

    QVERIFY(first->close());
    QTRY_VERIFY(!first);
    QVERIFY(!w.debugWindow);

    const QPointer<DebugWindow> second = pressControl0(w);
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->mainWindow.data(), &w);
    delete second.data();
    QVERIFY(!w.debugWindow);
}

void TestDebugWindow::otherKeysOpenNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Control+Shift+0") << int(Qt::Key_0)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Control+Alt+0") << int(Qt::Key_0)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("plain 0") << int(Qt::Key_0) << Qt::KeyboardModifiers();
    QTest::newRow("Control+9") << int(Qt::Key_9) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestDebugWindow::otherKeysOpenNothing()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key(key), modifiers);
    QVERIFY(!w.debugWindow);
    QCOMPARE(debugWindowsAlive(), 0);
}

void TestDebugWindow::mainWindowCloseClosesIt()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPointer<DebugWindow> debug = pressControl0(w);
    QVERIFY(debug);
    QVERIFY(w.close());
    QTRY_VERIFY(!debug);
    QVERIFY(!w.debugWindow);
}

void TestDebugWindow::construction_data()
{
    QTest::addColumn<bool>("dual");
    QTest::newRow("single-port") << false;
    QTest::newRow("dual-port") << true;
}

void TestDebugWindow::construction()
{
    QFETCH(bool, dual);

    AppSettings::setUseOneCom(!dual);
    MainWindow w;
    DebugWindow debug(&w);
    debug.show();
    QVERIFY(QTest::qWaitForWindowExposed(&debug));

    QCOMPARE(debug.windowTitle(), QStringLiteral("DEBUG MENU"));
    QCOMPARE(debug.titleLabel->text(), QStringLiteral("DEBUG MENU"));
    QVERIFY(debug.titleLabel->styleSheet().contains(QStringLiteral("color: red")));
    QCOMPARE(debug.titleLabel->font().pointSize(), 24);
    QVERIFY(debug.titleLabel->font().bold());
    QCOMPARE(debug.globalTimeLabel->text(), QStringLiteral("00:00.000"));
    QCOMPARE(debug.minimumSize(), QSize(800, 600));
    QCOMPARE(debug.centralWidget()->layout()->contentsMargins(), QMargins(15, 15, 15, 15));

    const QList<QGroupBox *> groups = debug.centralWidget()->findChildren<QGroupBox *>();
    QStringList titles;
    for (const QGroupBox *group : groups)
        titles.append(group->title());
    QCOMPARE(titles, (QStringList{QStringLiteral("Global Time"), QStringLiteral("Raw Data - Sensor 1"),
                                  QStringLiteral("Raw Data - Sensor 2")}));
    QCOMPARE(groups.last(), debug.rawDataGroup2);
    QCOMPARE(debug.streamLabel1->text(), QStringLiteral("Sensor 1 Data Stream"));
    QCOMPARE(debug.streamLabel2->text(), QStringLiteral("Sensor 2 Data Stream"));
    QVERIFY(debug.streamView1->isReadOnly());
    QVERIFY(debug.streamView2->isReadOnly());
    QCOMPARE(debug.streamView1->font().family(), QStringLiteral("Courier"));
    QCOMPARE(debug.streamView1->font().pointSize(), 9);
    QCOMPARE(debug.streamView2->parentWidget(), debug.rawDataGroup2);
    QCOMPARE(debug.resetStopwatchesButton->text(), QStringLiteral("Reset Stopwatches"));
    QCOMPARE(debug.fakeDataButton->text(), QStringLiteral("Start Fake Data"));
    QCOMPARE(debug.displayTimer->interval(), 50);
    QVERIFY(debug.displayTimer->isActive());
    QCOMPARE(debug.fakeDataTimer->interval(), 100);
    QVERIFY(!debug.fakeDataTimer->isActive());

    // Its own application menu, answering to the main window for languages.
    QVERIFY(debug.appMenu);
    QCOMPARE(debug.appMenu->parent(), &debug);
    QCOMPARE(debug.menuBar()->actions().size(), 1);
    QCOMPARE(debug.menuBar()->actions().first()->menu(), debug.appMenu->menu);

    // Sensor 2's mirror follows the mode stored when the window was built, and only that.
    QCOMPARE(debug.rawDataGroup2->isVisible(), dual);
    w.dualPortCheck->click();
    QCOMPARE(AppSettings::useOneCom(), dual);
    debug.updateDisplays();
    QCOMPARE(debug.rawDataGroup2->isVisible(), dual);
    debug.updateUIForComMode(dual);
    QCOMPARE(debug.rawDataGroup2->isVisible(), !dual);
}

void TestDebugWindow::globalTime_data()
{
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no reading") << 0 << 0 << QStringLiteral("00:00.000");
    QTest::newRow("sensor 1 later") << 65432 << 1000 << QStringLiteral("01:05.432");
    QTest::newRow("sensor 2 later") << 1000 << 65432 << QStringLiteral("01:05.432");
    QTest::newRow("100 minutes") << 6000000 << 0 << QStringLiteral("100:00.000");
    QTest::newRow("int32 max") << 2147483647 << 5 << QStringLiteral("35791:23.647");
}

void TestDebugWindow::globalTime()
{
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(QString, shown);

    MainWindow w;
    DebugWindow debug(&w);
    w.parseSensor1(QStringLiteral("YY1T%1E\n").arg(time1));
    w.parseSensor2(QStringLiteral("YY2T%1E\n").arg(time2));
    debug.updateDisplays();
    QCOMPARE(debug.globalTimeLabel->text(), shown);
}

// The simulated times start at 100 ms with every start of the feed, which also sets and clears
// the main window's reading flag.
void TestDebugWindow::feedTimes()
{
    MainWindow w;
    DebugWindow debug(&w);

    debug.fakeDataButton->click();
    QVERIFY(w.isReading);
    QVERIFY(debug.fakeDataTimer->isActive());
    QCOMPARE(debug.fakeDataButton->text(), QStringLiteral("Stop Fake Data"));
    debug.onFakeDataTimeout();
    QCOMPARE(w.sensor1.timeMs, 100);
    debug.onFakeDataTimeout();
    debug.onFakeDataTimeout();
    QCOMPARE(w.sensor1.timeMs, 300);

    debug.fakeDataButton->click();
    QVERIFY(!w.isReading);
    QVERIFY(!debug.fakeDataTimer->isActive());
    QCOMPARE(debug.fakeDataButton->text(), QStringLiteral("Start Fake Data"));
    QCOMPARE(w.sensor1.timeMs, 300);

    debug.fakeDataButton->click();
    QVERIFY(w.isReading);
    debug.onFakeDataTimeout();
    QCOMPARE(w.sensor1.timeMs, 100);
    debug.updateDisplays();
    QCOMPARE(debug.globalTimeLabel->text(), QStringLiteral("00:00.100"));
}

// The timer itself: frames 100 ms apart once started, none before.
void TestDebugWindow::feedTimerDrivesFrames()
{
    MainWindow w;
    DebugWindow debug(&w);
    QTest::qWait(150);
    QCOMPARE(w.sensor1.timeMs, 0);
    QElapsedTimer sinceStart;
    sinceStart.start();
    debug.fakeDataButton->click();
    QTRY_VERIFY(w.sensor1.timeMs > 0);
    // Timers may fire up to 5 % early.
    QVERIFY2(sinceStart.elapsed() >= 95, qPrintable(QString::number(sinceStart.elapsed())));
    QTRY_VERIFY(w.sensor1.timeMs >= 300);
    QCOMPARE(w.sensor1.timeMs % 100, 0);
    QTRY_COMPARE(w.timeEdit1->text(), SensorState::formatTime(w.sensor1.timeMs));
    QTRY_COMPARE(debug.globalTimeLabel->text(), SensorState::formatTime(w.sensor1.timeMs));
}

void TestDebugWindow::feedDistancesAndModes_data()
{
    QTest::addColumn<bool>("dual");
    QTest::newRow("single-port") << false;
    QTest::newRow("dual-port") << true;
}

// Over many ticks sensor 1 takes every distance from 0 to 119 and nothing else, sensor 2 (in
// dual-port mode only) 0 to 199 with sensor 1's time stamp; none of it reaches the raw views.
void TestDebugWindow::feedDistancesAndModes()
{
    QFETCH(bool, dual);

    AppSettings::setUseOneCom(!dual);
    MainWindow w;
    DebugWindow debug(&w);
    debug.fakeDataButton->click();
    debug.fakeDataTimer->stop(); // the ticks come from here

    // 5000 draws miss a given value of 200 with a probability of about 1e-11.
    constexpr int ticks = 5000;
    QList<int> seen1(120, 0);
    QList<int> seen2(200, 0);
    for (int tick = 1; tick <= ticks; ++tick) {
        debug.onFakeDataTimeout();
        QCOMPARE(w.sensor1.timeMs, tick * 100);
        QVERIFY2(w.sensor1.distanceMm >= 0 && w.sensor1.distanceMm < 120,
                 qPrintable(QString::number(w.sensor1.distanceMm)));
        ++seen1[w.sensor1.distanceMm];
        if (dual) {
            QCOMPARE(w.sensor2.timeMs, tick * 100);
            QVERIFY2(w.sensor2.distanceMm >= 0 && w.sensor2.distanceMm < 200,
                     qPrintable(QString::number(w.sensor2.distanceMm)));
            ++seen2[w.sensor2.distanceMm];
        }
    }
    QVERIFY(!seen1.contains(0));
    if (dual)
        QVERIFY(!seen2.contains(0));
    else
        QVERIFY(w.sensor2 == SensorState());

    QVERIFY(w.rawView1.isEmpty());
    QVERIFY(w.rawView2.isEmpty());
    debug.updateDisplays();
    QVERIFY(debug.streamView1->toPlainText().isEmpty());
    QVERIFY(debug.streamView2->toPlainText().isEmpty());
    // The panels show the simulated readings.
    QTRY_COMPARE(w.distanceEdit1->text(), QString::number(w.sensor1.distanceMm));
}

void TestDebugWindow::modeChangeAtNextTick()
{
    MainWindow w;
    DebugWindow debug(&w);
    debug.show();
    QVERIFY(QTest::qWaitForWindowExposed(&debug));
    debug.fakeDataButton->click();
    debug.fakeDataTimer->stop();

    debug.onFakeDataTimeout();
    QCOMPARE(w.sensor2.timeMs, 0);
    AppSettings::setUseOneCom(false);
    debug.onFakeDataTimeout();
    QCOMPARE(w.sensor1.timeMs, 200);
    QCOMPARE(w.sensor2.timeMs, 200);
    AppSettings::setUseOneCom(true);
    debug.onFakeDataTimeout();
    QCOMPARE(w.sensor1.timeMs, 300);
    QCOMPARE(w.sensor2.timeMs, 200);
    // The panel keeps the visibility of the window's construction.
    QVERIFY(!debug.rawDataGroup2->isVisible());
}

void TestDebugWindow::feedReachesDropDetection_data()
{
    QTest::addColumn<bool>("dual");
    QTest::newRow("single-port") << false;
    QTest::newRow("dual-port") << true;
}

// Every simulated reading reaches drop detection once the stoppers window exists.
void TestDebugWindow::feedReachesDropDetection()
{
    QFETCH(bool, dual);

    AppSettings::setUseOneCom(!dual);
    MainWindow w;
    DebugWindow debug(&w);
    debug.onFakeDataTimeout(); // before the stoppers window: no one to tell
    AttachedStoppers attached(w);
    StoppersWindow &stoppers = attached.stoppers;
    QCOMPARE(stoppers.sensitivity(), 50);

    // The same rule, applied to the readings as the main window got them.
    qint32 previous1 = 0;
    qint32 previous2 = 0;
    int drops1 = 0;
    int drops2 = 0;
    for (int tick = 0; tick < 400; ++tick) {
        debug.onFakeDataTimeout();
        if (previous1 - w.sensor1.distanceMm >= 50)
            ++drops1;
        previous1 = w.sensor1.distanceMm;
        if (dual) {
            if (previous2 - w.sensor2.distanceMm >= 50)
                ++drops2;
            previous2 = w.sensor2.distanceMm;
        }
    }
    QVERIFY(drops1 > 0);
    QCOMPARE(stoppers.dropCount1(), drops1);
    QCOMPARE(stoppers.dropCount2(), drops2);
    QCOMPARE(dual, drops2 > 0);
    const QList<DropEvent> &events = stoppers.dropEvents();
    QCOMPARE(events.size(), drops1 + drops2);
    QCOMPARE(std::count_if(events.cbegin(), events.cend(), [](const DropEvent &e) { return e.sensor == 2; }),
             drops2);
}

// The simulated frames take the serial frames' way to drop detection: once their sensor
// times have run in step with the clock for a moment, drops are timed by those times, however
// late each tick comes.
void TestDebugWindow::feedTimedBySensorTime()
{
    StoppersFixture fixture;
    MainWindow w;
    DebugWindow debug(&w);
    w.stoppersWindow = &fixture.window;
    // How late each tick comes against the feed's 100 ms, in a repeating pattern.
    const int lateMs[] = {0, 9, 3, 14, 6};
    qsizetype before = 0;
    for (int tick = 1; tick <= 300; ++tick) {
        fixture.clock.advance(100 + lateMs[tick % 5] - lateMs[(tick - 1) % 5]);
        debug.onFakeDataTimeout();
        if (tick == 50)
            before = fixture.window.dropEvents().size();
    }
    const QList<DropEvent> &events = fixture.window.dropEvents();
    QVERIFY(events.size() > before + 5);
    for (qsizetype i = before + 1; i < events.size(); ++i) {
        const qint64 apart = events.at(i - 1).time.msecsTo(events.at(i).time);
        QVERIFY2(apart % 100 == 0,
                 qPrintable(QStringLiteral("drops %1 and %2 timed %3 ms apart").arg(i - 1).arg(i).arg(apart)));
    }
    w.stoppersWindow = nullptr;
}

// While small, each mirror holds exactly its raw view's text; it takes only what was added.
void TestDebugWindow::mirrorFollowsRawViews()
{
    MainWindow w;
    receive(w, 1, "YY10T1000E\r\n");
    receive(w, 2, "YY20T2000E\r\nYY21T2001E");
    // Opened after frames were stored: it starts with everything so far.
    DebugWindow debug(&w);
    debug.updateDisplays();
    QCOMPARE(debug.streamView1->toPlainText(), w.rawView1.toPlainText());
    QCOMPARE(debug.streamView2->toPlainText(), w.rawView2.toPlainText());
    QCOMPARE(debug.streamView1->toPlainText(), QStringLiteral("YY10T1000E\n"));

    // Batches of different sizes, ticks with nothing new, one sensor at a time.
    const QList<QPair<int, QByteArray>> reads{{1, "YY11T1001E"}, {1, "xxYY12T1002EYY13T1003E"},
        {2, "\nYY22T2002E"}, {1, QByteArray()}, {2, frames(0, 40)}, {1, "noise only"},
        {2, "YY23T20"}, {2, "03E"}};
    for (const auto &[sensor, bytes] : reads) {
        if (!bytes.isEmpty())
            receive(w, sensor, bytes);
        debug.updateDisplays();
        QCOMPARE(debug.streamView1->toPlainText(), w.rawView1.toPlainText());
        QCOMPARE(debug.streamView2->toPlainText(), w.rawView2.toPlainText());
    }
    QVERIFY(w.rawView2.toPlainText().endsWith(QStringLiteral("\nYY23T2003E\n")));
    // Nothing was written twice or lost between ticks.
    QCOMPARE(debug.streamView1->toPlainText().count(QStringLiteral("YY11T1001E")), 1);
}

void TestDebugWindow::mirrorStaysBounded_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<int>("framesPerRead"); // each read ends up as a batch and an empty line
    QTest::newRow("sensor 1, one frame per read") << 1 << 1;
    QTest::newRow("sensor 2, nine frames per read") << 2 << 9;
}

// Past the limit a mirror keeps exactly the latest frames of its raw view, with the empty
// lines between their batches, whether the frames come a few per tick, in one long burst, or
// were stored before the window opened; the raw view keeps everything.
void TestDebugWindow::mirrorStaysBounded()
{
    QFETCH(int, sensor);
    QFETCH(int, framesPerRead);

    AppSettings::setUseOneCom(false);
    MainWindow w;
    const FrameLog &raw = sensor == 1 ? w.rawView1 : w.rawView2;
    int next = 0;
    const auto receiveReads = [&](int frameCount) {
        for (const int end = next + frameCount; next < end; next += framesPerRead)
            receive(w, sensor, frames(next, std::min(framesPerRead, end - next)));
    };
    // 9,000 frames before it opens.
    receiveReads(9000);
    DebugWindow debug(&w);
    QPlainTextEdit *view = sensor == 1 ? debug.streamView1 : debug.streamView2;
    debug.updateDisplays();
    QCOMPARE(view->toPlainText(), raw.toPlainText());

    const auto check = [&] {
        const QString shown = view->toPlainText();
        QCOMPARE(shown, lastFrames(raw.toPlainText(), DebugWindow::mirroredFrames));
        QCOMPARE(shown.count(QLatin1Char('E')), DebugWindow::mirroredFrames);
    };
    // A few frames per tick across the limit.
    for (int tick = 0; tick < 300; ++tick) {
        receiveReads(framesPerRead == 1 ? 4 : 9);
        debug.updateDisplays();
    }
    check();
    if (QTest::currentTestFailed())
        return;
    // One burst longer than the mirror, then a few frames more on top of it.
    receive(w, sensor, frames(next, 25000));
    next += 25000;
    debug.updateDisplays();
    check();
    if (QTest::currentTestFailed())
        return;
    receive(w, sensor, frames(next, 3));
    next += 3;
    debug.updateDisplays();
    check();
    if (QTest::currentTestFailed())
        return;
    // Every frame is still in the raw view.
    const QString all = raw.toPlainText();
    QCOMPARE(all.count(QLatin1Char('E')), next);
    QVERIFY(all.startsWith(QStringLiteral("YY0T0E\n")));

    // Stored beyond the limit before the window opened.
    DebugWindow late(&w);
    late.updateDisplays();
    QPlainTextEdit *lateView = sensor == 1 ? late.streamView1 : late.streamView2;
    QCOMPARE(lateView->toPlainText(), lastFrames(all, DebugWindow::mirroredFrames));
}

void TestDebugWindow::scrollsOnlyWhenAdded()
{
    MainWindow w;
    DebugWindow debug(&w);
    debug.show();
    QVERIFY(QTest::qWaitForWindowExposed(&debug));
    QScrollBar *bar = debug.streamView1->verticalScrollBar();

    receive(w, 1, frames(0, 200));
    debug.updateDisplays();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // The user scrolls back; a tick with nothing new leaves the view where it is.
    bar->setValue(0);
    debug.updateDisplays();
    QCOMPARE(bar->value(), 0);
    receive(w, 2, frames(0, 5));
    debug.updateDisplays();
    QCOMPARE(bar->value(), 0);

    receive(w, 1, frames(200, 5));
    debug.updateDisplays();
    QVERIFY(bar->value() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

// "Reset Stopwatches" does nothing until the stoppers window exists, then resets it.
void TestDebugWindow::resetStopwatches()
{
    MainWindow w;
    DebugWindow debug(&w);
    debug.resetStopwatchesButton->click();
    QVERIFY(!w.stoppersWindow);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget *window) { return qobject_cast<StoppersWindow *>(window); }));

    AttachedStoppers attached(w);
    StoppersWindow &stoppers = attached.stoppers;
    stoppers.show();
    w.parseSensor1(QStringLiteral("YY500T1E\n"));
    w.parseSensor1(QStringLiteral("YY100T2E\n"));
    QCOMPARE(stoppers.dropCount1(), 1);
    QTRY_VERIFY(stoppers.stoper1Elapsed() > 0);
    QVERIFY(stoppers.isStoper1Running());

    debug.resetStopwatchesButton->click();
    QCOMPARE(stoppers.dropCount1(), 0);
    QVERIFY(stoppers.dropEvents().isEmpty());
    QVERIFY(!stoppers.isStoper1Running());
    QVERIFY(!stoppers.isStoper2Running());
    QCOMPARE(stoppers.stoper1Elapsed(), 0);
    QCOMPARE(stoppers.stoper1Display->text(), QStringLiteral("00:00:00.00"));
    stoppers.close();
}

// Escape closes and destroys the window and its feed; the reading flag the feed set stays.
void TestDebugWindow::escapeClosesWhileFeedRuns()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPointer<DebugWindow> debug = pressControl0(w);
    QVERIFY(debug);
    debug->fakeDataButton->click();
    QTRY_VERIFY(w.sensor1.timeMs >= 100);

    QTest::keyClick(debug, Qt::Key_A);
    QVERIFY(debug);
    QVERIFY(debug->isVisible());
    QTest::keyClick(debug, Qt::Key_Escape);
    QTRY_VERIFY(!debug);
    QVERIFY(!w.debugWindow);
    QVERIFY(w.isReading);
    const qint32 last = w.sensor1.timeMs;
    QTest::qWait(250);
    QCOMPARE(w.sensor1.timeMs, last);
}

void TestDebugWindow::polishRetranslation()
{
    AppSettings::setUseOneCom(false);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DebugWindow *debug = pressControl0(w);
    QVERIFY(debug);
    debug->fakeDataButton->click();
    debug->fakeDataTimer->stop();

    // Through the debug window's own menu: the language target is the main window.
    debug->appMenu->polishAction->trigger();
    QCOMPARE(AppSettings::language(), QStringLiteral("pl"));
    QVERIFY(debug->appMenu->polishAction->isChecked());
    QCOMPARE(w.portSettingsButton->text(), QStringLiteral("Ustawienia portu"));
    QCOMPARE(debug->windowTitle(), QStringLiteral("MENU DEBUGOWANIA"));
    QCOMPARE(debug->titleLabel->text(), QStringLiteral("MENU DEBUGOWANIA"));
    const QList<QGroupBox *> groups = debug->centralWidget()->findChildren<QGroupBox *>();
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[0]->title(), QStringLiteral("Globalny Czas"));
    QCOMPARE(groups[1]->title(), QStringLiteral("Surowe Dane - Czujnik 1"));
    QCOMPARE(groups[2]->title(), QStringLiteral("Surowe Dane - Czujnik 2"));
    QCOMPARE(debug->streamLabel1->text(), QStringLiteral("Strumień Danych Czujnika 1"));
    QCOMPARE(debug->streamLabel2->text(), QStringLiteral("Strumień Danych Czujnika 2"));
    // Shown as written in every language.
    QCOMPARE(debug->resetStopwatchesButton->text(), QStringLiteral("Reset Stopwatches"));
    QCOMPARE(debug->fakeDataButton->text(), QStringLiteral("Stop Fake Data"));

    QVERIFY(w.switchLanguage(QStringLiteral("en")));
    QCOMPARE(debug->windowTitle(), QStringLiteral("DEBUG MENU"));
    QCOMPARE(debug->titleLabel->text(), QStringLiteral("DEBUG MENU"));
    QCOMPARE(groups[2]->title(), QStringLiteral("Raw Data - Sensor 2"));
    QCOMPARE(debug->streamLabel1->text(), QStringLiteral("Sensor 1 Data Stream"));
    delete debug;
}

// "Port settings", "Graph" and "About us" do in the debug window what they do in the main one.
void TestDebugWindow::menuReachesMainWindow()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPointer<DebugWindow> debug = pressControl0(w);
    QVERIFY(debug);
    TestSupport::checkMenuOpensMainWindows(w, debug->appMenu);
    if (QTest::currentTestFailed())
        return;
    debug->close();
    QTRY_VERIFY(!debug);
}

// "Start measurement" runs the main window's Start/Stop toggle; the entry names what it would
// do next each time the menu opens.
void TestDebugWindow::measurementEntry()
{
#ifdef Q_OS_UNIX
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    TestSupport::choosePorts(w, device.slavePath());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPointer<DebugWindow> debug = pressControl0(w);
    QVERIFY(debug);
    AppMenu *menu = debug->appMenu;
    const auto entryShown = [menu] {
        menu->menu->popup(QPoint(0, 0));
        const QString text = menu->measurementAction->text();
        menu->menu->hide();
        return text;
    };

    menu->measurementAction->trigger();
    QVERIFY(w.isMeasuring);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
    QCOMPARE(entryShown(), QStringLiteral("Stop measurement"));
    QVERIFY(device.write("YY321T1000E"));
    QTRY_COMPARE(w.sensor1.distanceMm, 321);

    // Stopped from the main window: the debug window's entry follows when it next opens.
    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);
    QCOMPARE(entryShown(), QStringLiteral("Start measurement"));
    menu->measurementAction->trigger();
    QVERIFY(w.isMeasuring);
    menu->measurementAction->trigger();
    QVERIFY(!w.isMeasuring);
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
    delete debug.data();
#else
    QSKIP("needs pseudo-terminals");
#endif
}

void TestDebugWindow::saveEntryExportsChosenSensor_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QStringList>("boxes"); // titles of the message boxes, in order

    QTest::newRow("single-port: sensor 1 unasked") << false << 1 << QStringList{QStringLiteral("Success")};
    QTest::newRow("dual-port: Sensor 2 chosen") << true << 2
        << QStringList{QStringLiteral("Save data to file"), QStringLiteral("Success")};
}

// "Save data to file" writes the chosen sensor's frames as the main window's export does.
void TestDebugWindow::saveEntryExportsChosenSensor()
{
    QFETCH(bool, dual);
    QFETCH(int, sensor);
    QFETCH(QStringList, boxes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("frames.csv"));
    AppSettings::setUseOneCom(!dual);
    MainWindow w;
    receive(w, 1, "YY11T1000E");
    receive(w, 2, "YY22T2000E");
    DebugWindow debug(&w);

    QStringList seenBoxes;
    QWidget *dialogParent = nullptr;
    // Each answer comes from a fresh event, so that the modal window's own loop runs it.
    ModalAnswer answer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialogParent = dialog->parentWidget();
            QVERIFY2(ModalAnswer::chooseFile(dialog, path), "the save dialog has no name field");
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        seenBoxes.append(box->windowTitle());
        QAbstractButton *button = box->button(QMessageBox::Ok);
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *offered : buttons) {
            if (offered->text() == QStringLiteral("Sensor %1").arg(sensor))
                button = offered;
        }
        QVERIFY(button);
        QTimer::singleShot(0, button, &QAbstractButton::click);
    });
    debug.appMenu->saveDataAction->trigger();

    QCOMPARE(seenBoxes, boxes);
    QCOMPARE(dialogParent, &w);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(written.contains(sensor == 1 ? "11,00:01,0,1000" : "22,00:02,0,2000"), written.constData());
    QVERIFY2(!written.contains(sensor == 1 ? "22," : "11,"), written.constData());
}

// Without a main window every operation is harmless.
void TestDebugWindow::withoutMainWindow()
{
    DebugWindow debug(nullptr);
    debug.show();
    QVERIFY(QTest::qWaitForWindowExposed(&debug));
    debug.updateDisplays();
    debug.fakeDataButton->click();
    QCOMPARE(debug.fakeDataButton->text(), QStringLiteral("Stop Fake Data"));
    debug.onFakeDataTimeout();
    debug.resetStopwatchesButton->click();
    debug.fakeDataButton->click();
    QCOMPARE(debug.fakeDataButton->text(), QStringLiteral("Start Fake Data"));
    QCOMPARE(debug.globalTimeLabel->text(), QStringLiteral("00:00.000"));
    QVERIFY(debug.streamView1->toPlainText().isEmpty());
    // Its menu entries lead nowhere.
    debug.appMenu->graphAction->trigger();
    debug.appMenu->measurementAction->trigger();
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget *window) { return qobject_cast<GraphWindow *>(window); }));
}

QTEST_MAIN(TestDebugWindow)
#include "tst_debugwindow.moc"
