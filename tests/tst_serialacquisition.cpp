#include "common/appsettings.h"
#include "debug/debugwindow.h"
#include "acquisition/batchqueue.h"
#include "mainwindow/mainwindow.h"
#include "acquisition/portrecovery.h"
#include "acquisition/serialreader.h"
#include "portsettings/portsettings.h"
#include "ptypair.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include "stoppers/stopperswindow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TestSupport::choosePorts;

QString statusText(MainWindow &w)
{
    return w.statusBar()->currentMessage();
}

// Atomically points `link` at `target`, as udev does when a device comes back.
bool pointLink(const QString &link, const QString &target)
{
    const QString temporary = link + QStringLiteral(".new");
    QFile::remove(temporary);
    return QFile::link(target, temporary) && ::rename(QFile::encodeName(temporary).constData(),
                                                      QFile::encodeName(link).constData()) == 0;
}

// What a port looked like, read on the thread that owns it (the reader's).
struct PortView
{
    bool open = false;
    QIODevice::OpenMode mode;
    qint32 baudRate = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    QString name;
    qint64 bytesAvailable = 0;
    QObject *parent = nullptr;
    QThread *thread = nullptr;
    PortRecovery *recovery = nullptr;
    bool lost = false;
    // Ports that the port's owner holds, this one included.
    qsizetype portsOfOwner = 0;
};

PortView inspect(QSerialPort *port)
{
    PortView view;
    QMetaObject::invokeMethod(port, [port, &view] {
        view.open = port->isOpen();
        view.mode = port->openMode();
        view.baudRate = port->baudRate();
        view.parity = port->parity();
        view.flowControl = port->flowControl();
        view.name = port->portName();
        view.bytesAvailable = port->bytesAvailable();
        view.parent = port->parent();
        view.thread = port->thread();
        view.recovery = port->findChild<PortRecovery *>();
        view.lost = view.recovery && view.recovery->isLost();
        view.portsOfOwner = port->parent() ? port->parent()->findChildren<QSerialPort *>().size() : 0;
    }, Qt::BlockingQueuedConnection);
    return view;
}

// The drop intervals the stoppers window logged, in ms.
QList<qint64> loggedIntervals(const QTextEdit *log)
{
    static const QRegularExpression line(QStringLiteral("^Drop interval: (\\d+)\\.(\\d{3})s$"));
    QList<qint64> intervals;
    for (const QString &text : log->toPlainText().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            intervals << m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong();
    }
    return intervals;
}

// A sensor making a frame every 5 ms, its distance dipping by 100 mm for one frame every
// 100 frames (500 ms of its own time) from `firstDip` on, and the link that carries its frames.
struct SensorStream
{
    static constexpr int framePeriodMs = 5;
    static constexpr int framesPerDip = 100;

    const PtyPair *device = nullptr;
    int frames = 0;
    int firstDip = 0;
    int lastDip = 0;
    qint64 firstTimeMs = 0;
    double driftPpm = 0;
    // From this frame on, the sensor's time starts again from 0, as after a power cycle.
    int restartAt = -1;
    // The link hands this many frames over together, once the last of them is made ...
    int burstFrames = 1;
    // ... and up to this much later (never before the burst ahead of it).
    int maxDelayMs = 0;
    // Frames after the sensor's time (re)started before the drift of its clock is known
    // well: over a bursty link, its first estimates are rough.
    int driftKnownFrames = 800;
    quint32 seed = 1;

    bool isDip(int frame) const
    {
        return frame >= firstDip && frame <= lastDip && (frame - firstDip) % framesPerDip == 0;
    }
    int dips() const { return (lastDip - firstDip) / framesPerDip + 1; }
    int dipFrame(int dip) const { return firstDip + dip * framesPerDip; }
    qint64 sensorTimeMs(int frame) const
    {
        if (restartAt >= 0 && frame >= restartAt)
            return qint64(frame - restartAt) * framePeriodMs;
        const double madeMs = double(frame) * framePeriodMs * (1.0 + driftPpm * 1e-6);
        return firstTimeMs + qint64(std::floor(madeMs));
    }
    QByteArray frame(int index) const
    {
        return "YY" + QByteArray(isDip(index) ? "900" : "1000") + 'T'
            + QByteArray::number(sensorTimeMs(index)) + "E\r\n";
    }
    QString lastFrameText() const { return QStringLiteral("T%1E\n").arg(sensorTimeMs(frames - 1)); }
};

// Plays the streams' deliveries into their devices on a thread of its own, each when its
// link hands it over; `done` turns true at the end, `failed` if a write failed.
std::thread playStreams(const std::vector<SensorStream> &streams, std::atomic<bool> &done,
                        std::atomic<bool> &failed)
{
    struct Delivery
    {
        std::chrono::microseconds due;
        const PtyPair *device;
        QByteArray bytes;
    };
    std::vector<Delivery> deliveries;
    for (const SensorStream &stream : streams) {
        QRandomGenerator random(stream.seed);
        std::chrono::microseconds previous{0};
        for (int first = 0; first < stream.frames; first += stream.burstFrames) {
            const int last = std::min(stream.frames, first + stream.burstFrames) - 1;
            QByteArray bytes;
            for (int frame = first; frame <= last; ++frame)
                bytes += stream.frame(frame);
            const auto made = std::chrono::milliseconds(qint64(last) * SensorStream::framePeriodMs);
            const auto late = std::chrono::microseconds(
                stream.maxDelayMs > 0 ? random.bounded(stream.maxDelayMs * 1000) : 0);
            previous = std::max(previous, std::chrono::duration_cast<std::chrono::microseconds>(made) + late);
            deliveries.push_back(Delivery{previous, stream.device, bytes});
        }
    }
    std::stable_sort(deliveries.begin(), deliveries.end(),
                     [](const Delivery &a, const Delivery &b) { return a.due < b.due; });
    return std::thread([deliveries = std::move(deliveries), &done, &failed] {
        const auto start = std::chrono::steady_clock::now();
        for (const Delivery &delivery : deliveries) {
            std::this_thread::sleep_until(start + delivery.due);
            if (!delivery.device->write(delivery.bytes)) {
                failed = true;
                break;
            }
        }
        done = true;
    });
}

// Every dip of `stream` counted on `sensor`, and every logged interval right: within 2 ms of
// the sensor's own time between the dips once its drift has been known for a while before
// the first of them; while the clock holds but its drift is young, within twice the 5 ms a
// held frame may lie from its making; and never more than a link's delay off the true
// 500 ms before it holds.
void verifyDrops(const SensorStream &stream, StoppersWindow &stoppers, int sensor)
{
    // Frames after the sensor's time (re)started before its clock holds: its drift is taken
    // over 3 s, then its lows must be steady for 1 s.
    constexpr int settleFrames = 800;
    QCOMPARE(sensor == 1 ? stoppers.dropCount1() : stoppers.dropCount2(), stream.dips());
    const QList<qint64> intervals = loggedIntervals(sensor == 1 ? stoppers.intervalLog1 : stoppers.intervalLog2);
    QCOMPARE(intervals.size(), stream.dips() - 1);
    const auto runStart = [&stream](int frame) {
        return stream.restartAt >= 0 && frame >= stream.restartAt ? stream.restartAt : 0;
    };
    int exact = 0;
    for (int i = 0; i < intervals.size(); ++i) {
        const int from = stream.dipFrame(i);
        const int to = stream.dipFrame(i + 1);
        const bool onSensorClock = runStart(from) == runStart(to) && from - runStart(from) >= settleFrames;
        const qint64 truth = onSensorClock ? stream.sensorTimeMs(to) - stream.sensorTimeMs(from)
                                           : qint64(to - from) * SensorStream::framePeriodMs;
        const bool driftKnown = onSensorClock && from - runStart(from) >= stream.driftKnownFrames;
        const qint64 tolerance = driftKnown ? 2 : onSensorClock ? 10 : stream.maxDelayMs + 20;
        exact += driftKnown ? 1 : 0;
        QVERIFY2(std::abs(intervals.at(i) - truth) <= tolerance,
                 qPrintable(QStringLiteral("sensor %1, interval %2: logged %3 ms, %4 ms between the dips")
                                .arg(sensor).arg(i).arg(intervals.at(i)).arg(truth)));
    }
    QVERIFY(exact > 0);
}

// What QSerialPort says when it cannot open `name`.
QString openError(const QString &name)
{
    QSerialPort port;
    port.setPortName(name);
    return port.open(QIODevice::ReadOnly) ? QString() : port.errorString();
}

} // namespace

class TestSerialAcquisition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void singlePort();
    void dualPort();
    void partialFrameSurvivesStop();
    void stopWithinConnectDelay_data();
    void stopWithinConnectDelay();
    void openFailure_data();
    void openFailure();
    void modeChangeWhileReading();
    void closeWhileReading();
    void deviceLoss_data();
    void deviceLoss();
    void everyFrameOfAReadReachesDropDetection_data();
    void everyFrameOfAReadReachesDropDetection();
    void dropsTimedUnderLoad_data();
    void dropsTimedUnderLoad();
    void dropsTimedBySensorClock_data();
    void dropsTimedBySensorClock();
    void stopLeavesNothingToDeliver_data();
    void stopLeavesNothingToDeliver();
    void readerWakesTakerAtMostOncePerInterval();
    void statusBarOnlyWhilePortNews_data();
    void statusBarOnlyWhilePortNews();
};

void TestSerialAcquisition::init()
{
    TestSupport::resetSettings();
}

void TestSerialAcquisition::cleanup()
{
    init();
}

void TestSerialAcquisition::singlePort()
{
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Port 2's settings are not consulted in single-port mode.
    choosePorts(w, device.slavePath(), QStringLiteral("/nonexistent/tavlin-port2"));

    QTest::ignoreMessage(QtDebugMsg, "Started reading from port 1 only");
    w.startStopButton->click();
    QVERIFY(w.isMeasuring);
    QVERIFY(w.isReading);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
    QVERIFY(w.serialPort1);
    const PortView port1 = inspect(w.serialPort1);
    QVERIFY(port1.open);
    // Read on a thread of its own, by the reader that owns it.
    QVERIFY(qobject_cast<SerialReader *>(port1.parent));
    QVERIFY(port1.thread != w.thread());
    QCOMPARE(port1.mode, QIODevice::ReadOnly);
    QCOMPARE(port1.baudRate, 115200);
    QCOMPARE(port1.flowControl, QSerialPort::HardwareControl);
    QCOMPARE(port1.portsOfOwner, 1);
    QVERIFY(!w.serialPort2);
    QCOMPARE(PtyPair::openCount(device.slavePath()), 1);

    QVERIFY(device.write("xxYY120T61005E\r\nYY121T61"));
    QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("120"));
    QCOMPARE(w.timeEdit1->text(), QStringLiteral("01:01.005"));
    QVERIFY(device.write("105E\r\n"));
    QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("121"));
    QCOMPARE(w.sensor1.timeMs, 61105);
    QCOMPARE(w.rawView1.toPlainText().count(QStringLiteral("YY")), 2);
    QVERIFY(w.rawView1.toPlainText().startsWith(QStringLiteral("YY120T61005E\n")));
    QVERIFY(w.rawView1.toPlainText().endsWith(QStringLiteral("YY121T61105E\n")));
    QVERIFY(w.rawView2.isEmpty());
    QVERIFY(w.sensor2 == SensorState());
    QCOMPARE(w.distanceEdit2->text(), QStringLiteral("00"));

    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);
    QVERIFY(!w.isReading);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QVERIFY(!w.serialPort1);
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
    // What was received stays.
    QCOMPARE(w.distanceEdit1->text(), QStringLiteral("121"));
    QCOMPARE(w.rawView1.toPlainText().count(QStringLiteral("YY")), 2);
}

void TestSerialAcquisition::dualPort()
{
    AppSettings::setUseOneCom(false);
    PtyPair device1;
    PtyPair device2;
    QVERIFY(device1.isValid() && device2.isValid());
    MainWindow w;
    choosePorts(w, device1.slavePath(), device2.slavePath());
    w.portSettings->page2.baudRate->setCurrentText(QStringLiteral("9600"));
    w.portSettings->page2.parity->setCurrentIndex(1);

    QTest::ignoreMessage(QtDebugMsg, "Started reading from both ports");
    w.startStopButton->click();
    QVERIFY(w.isReading);
    QVERIFY(w.serialPort1 && w.serialPort2);
    const PortView port1 = inspect(w.serialPort1);
    const PortView port2 = inspect(w.serialPort2);
    QVERIFY(port1.open && port2.open);
    QCOMPARE(port2.baudRate, 9600);
    QCOMPARE(port2.parity, QSerialPort::EvenParity);
    QCOMPARE(port1.baudRate, 115200);
    QCOMPARE(port2.thread, port1.thread);

    QVERIFY(device1.write("YY100T1000E"));
    QVERIFY(device2.write("YY200T2000E"));
    QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("100"));
    QTRY_COMPARE(w.distanceEdit2->text(), QStringLiteral("200"));
    QCOMPARE(w.timeEdit1->text(), QStringLiteral("00:01.000"));
    QCOMPARE(w.timeEdit2->text(), QStringLiteral("00:02.000"));
    QCOMPARE(w.rawView1.toPlainText(), QStringLiteral("YY100T1000E\n"));
    QCOMPARE(w.rawView2.toPlainText(), QStringLiteral("YY200T2000E\n"));

    w.startStopButton->click();
    QVERIFY(!w.serialPort1);
    QVERIFY(!w.serialPort2);
    QCOMPARE(PtyPair::openCount(device1.slavePath()), 0);
    QCOMPARE(PtyPair::openCount(device2.slavePath()), 0);
}

// Text left in the buffer at a stop is the start of what the next measurement reads.
void TestSerialAcquisition::partialFrameSurvivesStop()
{
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    choosePorts(w, device.slavePath());
    w.startStopButton->click();
    // One write, one read: the partial frame is in the reader's buffer once the frame before
    // it has been delivered.
    QVERIFY(device.write("YY7T7E YY12"));
    QTRY_COMPARE(w.rawView1.toPlainText(), QStringLiteral("YY7T7E\n"));
    w.startStopButton->click();
    QVERIFY(!w.isReading);
    QCOMPARE(w.buffer1.text(), QStringLiteral(" YY12"));

    w.startStopButton->click();
    QVERIFY(w.isReading);
    QVERIFY(device.write("34T5E"));
    QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("1234"));
    QCOMPARE(w.rawView1.toPlainText(), QStringLiteral("YY7T7E\n\nYY1234T5E\n"));
    w.startStopButton->click();
}

void TestSerialAcquisition::stopWithinConnectDelay_data()
{
    QTest::addColumn<bool>("startAgain");
    QTest::newRow("stop") << false;
    QTest::newRow("stop and start again") << true;
}

// A stop before the delayed connection leaves nothing behind; a new start gets its own.
void TestSerialAcquisition::stopWithinConnectDelay()
{
    QFETCH(bool, startAgain);
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    choosePorts(w, device.slavePath());

    w.startStopButton->click();
    QVERIFY(w.isReading);
    w.startStopButton->click();
    QVERIFY(!w.serialPort1);
    QVERIFY(!w.isReading);
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
    if (startAgain) {
        w.startStopButton->click();
        QVERIFY(w.isReading);
    }
    QTest::qWait(120); // past the delayed connection of every start so far

    QVERIFY(device.write("YY42T43E"));
    if (startAgain) {
        QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("42"));
        QTest::qWait(50);
        QCOMPARE(w.rawView1.toPlainText(), QStringLiteral("YY42T43E\n"));
        w.startStopButton->click();
    } else {
        QTest::qWait(100);
        QCOMPARE(w.distanceEdit1->text(), QStringLiteral("00"));
        QVERIFY(w.rawView1.isEmpty());
        QVERIFY(!w.serialPort1);
    }
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
}

void TestSerialAcquisition::openFailure_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<bool>("port1Exists");
    QTest::addColumn<QString>("missing");

    const QString missing = QStringLiteral("/nonexistent/tavlin-tty");
    QTest::newRow("single, port 1 missing") << false << false << missing;
    QTest::newRow("single, no port present") << false << false << QString();
    QTest::newRow("dual, port 1 missing") << true << false << missing;
    QTest::newRow("dual, port 2 missing") << true << true << missing;
}

// A start that fails warns with the port's name and error, leaves nothing open and keeps
// the toggle on "Start"; once the port is there, the next click starts.
void TestSerialAcquisition::openFailure()
{
    QFETCH(bool, dual);
    QFETCH(bool, port1Exists);
    QFETCH(QString, missing);

    AppSettings::setUseOneCom(!dual);
    PtyPair device1;
    PtyPair device2;
    QVERIFY(device1.isValid() && device2.isValid());
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString port1 = port1Exists ? device1.slavePath() : missing;
    const QString port2 = port1Exists ? missing : device2.slavePath();
    // An empty name stands for a system with no serial port: both lists stay empty.
    if (missing.isEmpty())
        choosePorts(w, QString());
    else
        choosePorts(w, port1, port2);
    QCOMPARE(w.portSettings->getPortConfig(1).portName, port1);
    if (dual)
        QCOMPARE(w.portSettings->getPortConfig(2).portName, port2);

    const QString error = openError(missing);
    QVERIFY(!error.isEmpty());
    QTest::ignoreMessage(QtDebugMsg,
        qPrintable(QStringLiteral("Failed to open port %1 Error: %2").arg(missing, error)));

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *boxParent = nullptr;
    ModalAnswer answer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        boxParent = box->parentWidget();
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    });
    w.startStopButton->click();

    QCOMPARE(answer.answered, 1);
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Failed to open port %1: %2").arg(missing, error));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(boxParent, &w);
    QVERIFY(!w.isMeasuring);
    QVERIFY(!w.isReading);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QVERIFY(!w.serialPort1);
    QVERIFY(!w.serialPort2);
    QCOMPARE(PtyPair::openCount(device1.slavePath()), 0);
    QCOMPARE(PtyPair::openCount(device2.slavePath()), 0);

    choosePorts(w, device1.slavePath(), device2.slavePath());
    w.startStopButton->click();
    QCOMPARE(answer.answered, 1);
    QVERIFY(w.isMeasuring);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
    // Nothing of the failed start is left beside the ports of this one.
    QCOMPARE(inspect(w.serialPort1).portsOfOwner, dual ? 2 : 1);
    QVERIFY(device1.write("YY1T2E"));
    QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("1"));
    w.startStopButton->click();
}

void TestSerialAcquisition::modeChangeWhileReading()
{
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    choosePorts(w, device.slavePath());
    w.startStopButton->click();
    QVERIFY(w.isReading);

    w.dualPortCheck->click();
    QCOMPARE(AppSettings::useOneCom(), false);
    QVERIFY(!w.isReading);
    QVERIFY(!w.isMeasuring);
    QVERIFY(!w.serialPort1);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
    QVERIFY(w.sensor2Group->isVisible());
    QVERIFY(w.portSettings->tabWidget->isTabVisible(1));
    QVERIFY(w.portSettings->tabWidget->isTabEnabled(1));

    // Idle: only the mode changes.
    w.dualPortCheck->click();
    QCOMPARE(AppSettings::useOneCom(), true);
    QVERIFY(!w.sensor2Group->isVisible());
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
}

void TestSerialAcquisition::closeWhileReading()
{
    PtyPair device;
    QVERIFY(device.isValid());
    auto w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    choosePorts(*w, device.slavePath());
    w->startStopButton->click();
    QCOMPARE(PtyPair::openCount(device.slavePath()), 1);
    QVERIFY(w->close());
    QVERIFY(!w->isMeasuring);
    QVERIFY(!w->serialPort1);
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);

    // Destroyed while measuring: the port is closed with the window.
    w = std::make_unique<MainWindow>();
    choosePorts(*w, device.slavePath());
    w->startStopButton->click();
    QCOMPARE(PtyPair::openCount(device.slavePath()), 1);
    w.reset();
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
}

void TestSerialAcquisition::deviceLoss_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<int>("lostPort");
    QTest::addColumn<bool>("beforeConnect");
    // The debug window's simulated feed was started and stopped during the measurement,
    // which leaves isReading false while the ports read on.
    QTest::addColumn<bool>("feedSwitchedOff");

    QTest::newRow("single, port 1") << false << 1 << false << false;
    QTest::newRow("dual, port 2 lost while port 1 reads on") << true << 2 << false << false;
    QTest::newRow("dual, port 1 lost") << true << 1 << false << false;
    QTest::newRow("lost before the reading is connected") << false << 1 << true << false;
    QTest::newRow("after the simulated feed was switched off") << false << 1 << false << true;
}

// The device behind a port goes away while it is read (its pty master is closed), then comes
// back under the same path (a link repointed to a new pty).
void TestSerialAcquisition::deviceLoss()
{
    QFETCH(bool, dual);
    QFETCH(int, lostPort);
    QFETCH(bool, beforeConnect);
    QFETCH(bool, feedSwitchedOff);

    AppSettings::setUseOneCom(!dual);
    QTemporaryDir links;
    QVERIFY(links.isValid());
    auto lostDevice = std::make_unique<PtyPair>();
    PtyPair steadyDevice;
    QVERIFY(lostDevice->isValid() && steadyDevice.isValid());
    const QString link = links.filePath(QStringLiteral("ttyTAVLIN"));
    QVERIFY(pointLink(link, lostDevice->slavePath()));

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (lostPort == 1)
        choosePorts(w, link, steadyDevice.slavePath());
    else
        choosePorts(w, steadyDevice.slavePath(), link);
    PortSettings::PortPage &page = lostPort == 1 ? w.portSettings->page1 : w.portSettings->page2;
    page.baudRate->setCurrentText(QStringLiteral("38400"));
    page.parity->setCurrentIndex(2);
    QLineEdit *lostDistance = lostPort == 1 ? w.distanceEdit1 : w.distanceEdit2;
    QLineEdit *steadyDistance = lostPort == 1 ? w.distanceEdit2 : w.distanceEdit1;
    const FrameLog &lostLog = lostPort == 1 ? w.rawView1 : w.rawView2;

    w.startStopButton->click();
    QVERIFY(w.isMeasuring);
    if (feedSwitchedOff) {
        DebugWindow debug(&w);
        debug.fakeDataButton->click();
        debug.fakeDataButton->click();
        QVERIFY(!w.isReading);
    }
    QSerialPort *port = lostPort == 1 ? w.serialPort1 : w.serialPort2;
    QVERIFY(port);
    PortRecovery *recovery = inspect(port).recovery;
    QVERIFY(recovery);
    // Counted here, on the GUI thread: the recovery reports on the reader's.
    int lost = 0;
    int reconnected = 0;
    connect(recovery, &PortRecovery::portLost, this, [&lost] { ++lost; });
    connect(recovery, &PortRecovery::portReconnected, this, [&reconnected] { ++reconnected; });
    int floodErrors = 0;
    connect(port, &QSerialPort::errorOccurred, this, [&floodErrors](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError
            || error == QSerialPort::PermissionError)
            ++floodErrors;
    });

    // Ends inside a frame and inside a character ("\xC5" begins a two-byte one).
    QVERIFY(lostDevice->write("YY500T1000E YY5\xC5"));
    if (beforeConnect) {
        // Received by the port, not yet handed over: the loss must not swallow it.
        QTRY_VERIFY(inspect(port).bytesAvailable >= 16);
        QVERIFY(lostLog.isEmpty());
    } else {
        QTRY_COMPARE(lostDistance->text(), QStringLiteral("500"));
    }

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Port .*ttyTAVLIN lost, Error: ")));
    // The unfinished frame " YY5" and the half character go with the device.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
        "^Port .*ttyTAVLIN lost: discarded 5 characters of unfinished input$")));
    lostDevice->closeMaster();
    QTRY_COMPARE(lost, 1);
    const PortView away = inspect(port);
    QVERIFY(!away.open);
    QVERIFY(away.lost);
    const QString lostText = statusText(w);
    QVERIFY2(lostText.startsWith(QStringLiteral("Port %1 lost: ").arg(lostPort)), qPrintable(lostText));
    QVERIFY2(lostText.endsWith(QStringLiteral(" – reconnecting…")), qPrintable(lostText));
    QVERIFY(w.isMeasuring);
    QCOMPARE(w.isReading, !feedSwitchedOff);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
    QTRY_COMPARE(lostDistance->text(), QStringLiteral("500"));
    QCOMPARE(lostLog.toPlainText(), QStringLiteral("YY500T1000E\n"));

    // The event loop goes on at its normal pace, and the error is not repeated.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(10);
    QTest::qWait(500);
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QVERIFY2(floodErrors <= 3, qPrintable(QString::number(floodErrors)));
    QCOMPARE(lost, 1);

    if (dual) {
        // The other port reads on meanwhile.
        QVERIFY(steadyDevice.write("YY77T78E"));
        QTRY_COMPARE(steadyDistance->text(), QStringLiteral("77"));
    }

    // The device comes back under the same path.
    PtyPair returned;
    QVERIFY(returned.isValid());
    QVERIFY(pointLink(link, returned.slavePath()));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Port .*ttyTAVLIN reconnected$")));
    QTRY_COMPARE_WITH_TIMEOUT(reconnected, 1, 5000);
    QCOMPARE(statusText(w), QStringLiteral("Port %1 reconnected").arg(lostPort));
    const PortView back = inspect(port);
    QVERIFY(back.open);
    QCOMPARE(port, lostPort == 1 ? w.serialPort1 : w.serialPort2);
    QCOMPARE(back.name, link);
    QCOMPARE(back.baudRate, 38400);
    QCOMPARE(back.parity, QSerialPort::OddParity);
    QCOMPARE(PtyPair::openCount(returned.slavePath()), 1);

    // Joined to what was held before the loss, these bytes would make the reading 50.
    QVERIFY(returned.write("\x82" "0T2000E YY600T3000E"));
    QTRY_COMPARE(lostDistance->text(), QStringLiteral("600"));
    QCOMPARE(lostLog.toPlainText(), QStringLiteral("YY500T1000E\n\nYY600T3000E\n"));
    QCOMPARE(lost, 1);

    w.startStopButton->click();
    QVERIFY(!w.isReading);
    QCOMPARE(PtyPair::openCount(returned.slavePath()), 0);
    QCOMPARE(PtyPair::openCount(steadyDevice.slavePath()), 0);
}

void TestSerialAcquisition::everyFrameOfAReadReachesDropDetection_data()
{
    QTest::addColumn<int>("sensor");
    QTest::newRow("port 1") << 1;
    QTest::newRow("port 2") << 2;
}

// Frames that arrive together are checked one by one, in order: the drop between the second
// and the third frame of a read counts, and the next read is compared with its last frame.
void TestSerialAcquisition::everyFrameOfAReadReachesDropDetection()
{
    QFETCH(int, sensor);
    AppSettings::setUseOneCom(sensor == 1);
    PtyPair device1;
    PtyPair device2;
    QVERIFY(device1.isValid() && device2.isValid());
    const PtyPair &device = sensor == 1 ? device1 : device2;
    MainWindow w;
    choosePorts(w, device1.slavePath(), device2.slavePath());
    w.stoppersButton->click();
    QVERIFY(w.isReading);
    StoppersWindow *stoppers = w.stoppersWindow;
    QVERIFY(stoppers);
    const FrameLog &log = sensor == 1 ? w.rawView1 : w.rawView2;

    QVERIFY(device.write("YY1000T1E\r\n"));
    QTRY_VERIFY(log.toPlainText().endsWith(QStringLiteral("YY1000T1E\n")));
    QVERIFY(device.write("YY990T2E\r\nYY980T3E\r\nYY900T4E\r\nYY950T5E\r\n"));
    QTRY_VERIFY(log.toPlainText().endsWith(QStringLiteral("YY950T5E\n")));
    // Past the hold-off of the drop before.
    QTest::qWait(250);
    QVERIFY(device.write("YY940T6E\r\nYY890T7E\r\n"));
    QTRY_VERIFY(log.toPlainText().endsWith(QStringLiteral("YY890T7E\n")));

    const QList<DropEvent> &events = stoppers->dropEvents();
    QCOMPARE(events.size(), 2);
    const auto summary = [](const DropEvent &e) {
        return QList<qint32>{e.sensor, e.previousDistance, e.currentDistance, e.difference};
    };
    QCOMPARE(summary(events.at(0)), (QList<qint32>{sensor, 980, 900, 80}));
    QCOMPARE(summary(events.at(1)), (QList<qint32>{sensor, 940, 890, 50}));
    QCOMPARE(sensor == 1 ? stoppers->dropCount1() : stoppers->dropCount2(), 2);
    const QList<qint64> intervals = loggedIntervals(sensor == 1 ? stoppers->intervalLog1 : stoppers->intervalLog2);
    QCOMPARE(intervals.size(), 1);
    QVERIFY2(intervals.first() >= 250, qPrintable(QString::number(intervals.first())));
    w.startStopButton->click();
}

void TestSerialAcquisition::dropsTimedUnderLoad_data()
{
    QTest::addColumn<bool>("holdUpReader");
    // As a slow repaint would.
    QTest::newRow("GUI thread busy 300 ms of every 400") << false;
    // As a machine short of processor time would.
    QTest::newRow("reader thread held up 300 ms of every 400") << true;
}

// A sensor at 200 frames/s whose distance dips by 100 mm every 500 ms, while a thread of the
// program is kept from running 300 ms out of every 400: every drop is counted, and each logged
// interval is the sensor's own time between the dips.
void TestSerialAcquisition::dropsTimedUnderLoad()
{
    QFETCH(bool, holdUpReader);
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    choosePorts(w, device.slavePath());
    w.stoppersButton->click();
    QVERIFY(w.isReading);
    StoppersWindow *stoppers = w.stoppersWindow;
    QVERIFY(stoppers);
    QTest::qWait(100); // past the delayed connection

    // The sensor streams for a while before the first dip, and after the last, as it does
    // while the user gets ready and when the run ends.
    SensorStream stream;
    stream.device = &device;
    stream.firstDip = 800;
    stream.lastDip = 1700;
    stream.frames = 1800;
    std::atomic<bool> writerDone{false};
    std::atomic<bool> writeFailed{false};
    std::thread writer = playStreams({stream}, writerDone, writeFailed);

    QTimer busy;
    QSerialPort *port = w.serialPort1;
    connect(&busy, &QTimer::timeout, this, [holdUpReader, port] {
        if (holdUpReader)
            QMetaObject::invokeMethod(port, [] { QThread::msleep(300); }, Qt::QueuedConnection);
        else
            QThread::msleep(300);
    });
    busy.start(400);
    QTRY_VERIFY_WITH_TIMEOUT(writerDone.load(), 20000);
    busy.stop();
    writer.join();
    QVERIFY(!writeFailed);
    QTRY_VERIFY(w.rawView1.toPlainText().endsWith(stream.lastFrameText()));
    verifyDrops(stream, *stoppers, 1);
    w.startStopButton->click();
}

void TestSerialAcquisition::dropsTimedBySensorClock_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<int>("restartAt");
    QTest::addColumn<double>("driftPpm1");
    QTest::addColumn<double>("driftPpm2");

    QTest::newRow("bursty link") << false << -1 << 0.0 << 0.0;
    QTest::newRow("sensor time restarts at 0 mid-run") << false << 1250 << 0.0 << 0.0;
    QTest::newRow("two sensors, unrelated offsets and drifts") << true << -1 << 150.0 << -150.0;
}

// Sensors whose links gather their frames into 20 ms bursts and hand each over 0 to 50 ms
// later, as Bluetooth serial links do: every drop is counted and, once a sensor's clock has
// held for a moment, every interval is the sensor's own, to within 2 ms. A sensor whose time
// starts again mid-run has its drops timed on arrival until its clock holds again, never
// with a negative or absurd interval; two sensors keep clocks of their own.
void TestSerialAcquisition::dropsTimedBySensorClock()
{
    QFETCH(bool, dual);
    QFETCH(int, restartAt);
    QFETCH(double, driftPpm1);
    QFETCH(double, driftPpm2);

    AppSettings::setUseOneCom(!dual);
    PtyPair devices[2];
    QVERIFY(devices[0].isValid() && devices[1].isValid());
    MainWindow w;
    choosePorts(w, devices[0].slavePath(), devices[1].slavePath());
    w.stoppersButton->click();
    QVERIFY(w.isReading);
    StoppersWindow *stoppers = w.stoppersWindow;
    QVERIFY(stoppers);
    QTest::qWait(100); // past the delayed connection

    std::vector<SensorStream> streams;
    for (int i = 0; i < (dual ? 2 : 1); ++i) {
        SensorStream stream;
        stream.device = &devices[i];
        stream.firstDip = 800;
        // After a restart, long enough for the drift to be known again.
        stream.lastDip = restartAt >= 0 ? 3500 : 2700;
        stream.frames = stream.lastDip + 100;
        stream.firstTimeMs = i == 0 ? 61000 : 7200000;
        stream.driftPpm = i == 0 ? driftPpm1 : driftPpm2;
        stream.restartAt = restartAt;
        stream.burstFrames = 4;
        stream.maxDelayMs = 50;
        stream.driftKnownFrames = 2000;
        stream.seed = quint32(17 + i);
        streams.push_back(stream);
    }
    std::atomic<bool> writerDone{false};
    std::atomic<bool> writeFailed{false};
    std::thread writer = playStreams(streams, writerDone, writeFailed);
    QTRY_VERIFY_WITH_TIMEOUT(writerDone.load(), 40000);
    writer.join();
    QVERIFY(!writeFailed);
    QTRY_VERIFY(w.rawView1.toPlainText().endsWith(streams[0].lastFrameText()));
    if (dual)
        QTRY_VERIFY(w.rawView2.toPlainText().endsWith(streams[1].lastFrameText()));

    for (std::size_t i = 0; i < streams.size(); ++i)
        verifyDrops(streams[i], *stoppers, int(i) + 1);
    w.startStopButton->click();
}

void TestSerialAcquisition::stopLeavesNothingToDeliver_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("stop") << false;
    QTest::newRow("window destroyed while measuring") << true;
}

// A stop while frames stream in and batches wait for the GUI thread: what was delivered is
// every frame from the first on, in order, and nothing of the stopped measurement comes
// later. Destroying the window instead ends the reader without a hang.
void TestSerialAcquisition::stopLeavesNothingToDeliver()
{
    QFETCH(bool, destroy);
    PtyPair device;
    QVERIFY(device.isValid());
    auto w = std::make_unique<MainWindow>();
    choosePorts(*w, device.slavePath());
    w->startStopButton->click();
    QVERIFY(w->isReading);
    QTest::qWait(100); // past the delayed connection

    std::atomic<bool> stopWriting{false};
    std::atomic<long> written{0};
    std::thread writer([&] {
        auto tick = std::chrono::steady_clock::now();
        while (!stopWriting) {
            tick += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(tick);
            QByteArray burst;
            for (int i = 0; i < 5; ++i)
                burst += "YY1T" + QByteArray::number(written++) + "E\r\n";
            if (!device.write(burst))
                return;
        }
    });
    QTest::qWait(200);
    // Batches pile up for the GUI thread meanwhile.
    QThread::msleep(100);
    if (destroy)
        w.reset();
    else
        w->startStopButton->click();
    stopWriting = true;
    writer.join();
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
    if (destroy)
        return;

    QVERIFY(!w->isReading);
    const QString atStop = w->rawView1.toPlainText();
    QTest::qWait(200);
    QCOMPARE(w->rawView1.toPlainText(), atStop);
    const QStringList frames = atStop.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(frames.size() > 100);
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames.at(i), QStringLiteral("YY1T%1E").arg(i));
}

// A sensor sending a frame every millisecond is read far more often than the taker is told:
// notices come at least the wake interval apart, every frame still arrives, in order, and a
// frame after a quiet spell is announced at once.
void TestSerialAcquisition::readerWakesTakerAtMostOncePerInterval()
{
    using namespace std::chrono;
    PtyPair device;
    QVERIFY(device.isValid());
    BatchQueue queue;
    QThread thread;
    auto *reader = new SerialReader(queue);
    reader->moveToThread(&thread);
    connect(&thread, &QThread::finished, reader, &QObject::deleteLater);
    thread.start();
    const auto onReader = [reader](auto call) {
        QMetaObject::invokeMethod(reader, call, Qt::BlockingQueuedConnection);
    };

    std::mutex noticesMutex;
    std::vector<steady_clock::time_point> notices;
    // Timed where they are sent, on the reader's thread.
    connect(reader, &SerialReader::batchesReady, reader, [&] {
        const std::lock_guard<std::mutex> lock(noticesMutex);
        notices.push_back(steady_clock::now());
    }, Qt::DirectConnection);
    QString received;
    connect(reader, &SerialReader::batchesReady, this, [&] {
        for (const BatchQueue::Entry &entry : queue.takeAll())
            received += entry.batch.text;
    });

    SerialPortConfig config;
    config.portName = device.slavePath();
    config.flowControl = QSerialPort::NoFlowControl;
    SerialReader::OpenResult opened;
    onReader([&] { opened = reader->open(1, config); });
    QVERIFY2(opened.port, qPrintable(opened.errorString));
    onReader([&] { reader->begin(1, ReceiveBuffer(), std::nullopt); });
    QTest::qWait(2 * int(SerialReader::connectDelay.count()));

    QString sent;
    for (int i = 0; i < 300; ++i)
        sent += QStringLiteral("YY1000T%1E\n").arg(i);
    // Written from a thread of its own while this one takes what it is told of.
    std::atomic<bool> writeFailed{false};
    std::thread writer([&device, &writeFailed] {
        const auto start = steady_clock::now();
        for (int i = 0; i < 300; ++i) {
            if (!device.write("YY1000T" + QByteArray::number(i) + "E\r\n"))
                writeFailed = true;
            std::this_thread::sleep_until(start + milliseconds(i + 1));
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= sent.size(), 10000);
    writer.join();
    QVERIFY(!writeFailed);
    QCOMPARE(received, sent);

    // A quiet spell, then one frame.
    QTest::qWait(100);
    const steady_clock::time_point lastWrite = steady_clock::now();
    QVERIFY(device.write("YY999T300E\r\n"));
    sent += QStringLiteral("YY999T300E\n");
    QTRY_COMPARE(received, sent);

    onReader([&] { reader->stop(); });
    thread.quit();
    thread.wait();

    const std::lock_guard<std::mutex> lock(noticesMutex);
    QVERIFY2(notices.size() >= 3, qPrintable(QString::number(notices.size())));
    // A coarse timer may fire up to 5 % early.
    const auto shortest = SerialReader::wakeInterval * 95 / 100;
    for (std::size_t i = 1; i < notices.size(); ++i) {
        const auto gap = duration_cast<microseconds>(notices[i] - notices[i - 1]);
        QVERIFY2(gap >= shortest, qPrintable(QStringLiteral("notice %1 came %2 us after the one before")
                                                 .arg(i)
                                                 .arg(gap.count())));
    }
    // Not held back by the interval: the last notice before it is long past.
    QVERIFY(notices.back() >= lastWrite);
    QVERIFY(notices[notices.size() - 2] < lastWrite - SerialReader::wakeInterval);
}

void TestSerialAcquisition::statusBarOnlyWhilePortNews_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<bool>("stopWhileLost");

    QTest::newRow("device returns") << false << false;
    QTest::newRow("stopped while lost") << false << true;
    QTest::newRow("one of two returns, the other stays away") << true << false;
}

// The status bar shows only while there is port news, and a window that grew for it shrinks
// back when it goes.
void TestSerialAcquisition::statusBarOnlyWhilePortNews()
{
    QFETCH(bool, dual);
    QFETCH(bool, stopWhileLost);

    AppSettings::setUseOneCom(!dual);
    QTemporaryDir links;
    QVERIFY(links.isValid());
    auto device1 = std::make_unique<PtyPair>();
    auto device2 = std::make_unique<PtyPair>();
    // Made now, so that it cannot take the number of a terminal that goes away below: port 2
    // would find a device again under its old name.
    PtyPair returned;
    QVERIFY(device1->isValid() && device2->isValid() && returned.isValid());
    const QString link = links.filePath(QStringLiteral("ttyTAVLIN"));
    QVERIFY(pointLink(link, device1->slavePath()));

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int heightBefore = w.height();
    QStatusBar *bar = w.statusBar();
    QVERIFY(!bar->isVisible());
    choosePorts(w, link, device2->slavePath());
    w.startStopButton->click();
    QVERIFY(w.isReading);

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Port .* lost, Error: ")));
    device1->closeMaster();
    if (dual) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Port .* lost, Error: ")));
        device2->closeMaster();
    }
    QTRY_VERIFY(statusText(w).contains(QStringLiteral("Port %1 lost: ").arg(dual ? 2 : 1)));
    QVERIFY(bar->isVisible());
    // The window was at its smallest, so it had to grow.
    QTRY_VERIFY(w.height() > heightBefore);

    if (stopWhileLost) {
        w.startStopButton->click();
        QVERIFY(!bar->isVisible());
        QTRY_COMPARE(w.height(), heightBefore);
        return;
    }

    QVERIFY(pointLink(link, returned.slavePath()));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Port .*ttyTAVLIN reconnected$")));
    QTRY_VERIFY2_WITH_TIMEOUT(statusText(w).startsWith(QStringLiteral("Port 1 reconnected")), qPrintable(statusText(w)), 5000);
    QVERIFY(bar->isVisible());

    // The news of the return is shown for a while; a port still away keeps the bar.
    QTest::qWait(6000);
    if (dual) {
        QVERIFY(bar->isVisible());
        QVERIFY2(statusText(w).startsWith(QStringLiteral("Port 2 lost: ")), qPrintable(statusText(w)));
        w.startStopButton->click();
    }
    QVERIFY(!bar->isVisible());
    QTRY_COMPARE(w.height(), heightBefore);
    if (!dual)
        w.startStopButton->click();
    QVERIFY(!w.isReading);
}

QTEST_MAIN(TestSerialAcquisition)
#include "tst_serialacquisition.moc"
