#include "app/appsettings.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/portrecovery.h"
#include "portsettings/portsettings.h"
#include "ptypair.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
    QVERIFY(w.serialPort1 && w.serialPort1->isOpen());
    QCOMPARE(w.serialPort1->parent(), &w);
    QCOMPARE(w.serialPort1->openMode(), QIODevice::ReadOnly);
    QCOMPARE(w.serialPort1->baudRate(), 115200);
    QCOMPARE(w.serialPort1->flowControl(), QSerialPort::HardwareControl);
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
    QVERIFY(w.serialPort1 && w.serialPort1->isOpen());
    QVERIFY(w.serialPort2 && w.serialPort2->isOpen());
    QCOMPARE(w.serialPort2->baudRate(), 9600);
    QCOMPARE(w.serialPort2->parity(), QSerialPort::EvenParity);
    QCOMPARE(w.serialPort1->baudRate(), 115200);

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
    QVERIFY(device.write("YY7T7E YY12"));
    QTRY_COMPARE(w.buffer1.text(), QStringLiteral(" YY12"));
    w.startStopButton->click();
    QVERIFY(!w.isReading);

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
    QVERIFY(w.findChildren<QSerialPort *>().isEmpty());

    choosePorts(w, device1.slavePath(), device2.slavePath());
    w.startStopButton->click();
    QCOMPARE(answer.answered, 1);
    QVERIFY(w.isMeasuring);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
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

    QTest::newRow("single, port 1") << false << 1 << false;
    QTest::newRow("dual, port 2 lost while port 1 reads on") << true << 2 << false;
    QTest::newRow("dual, port 1 lost") << true << 1 << false;
    QTest::newRow("lost before the reading is connected") << false << 1 << true;
}

// The device behind a port goes away while it is read (its pty master is closed), then comes
// back under the same path (a link repointed to a new pty).
void TestSerialAcquisition::deviceLoss()
{
    QFETCH(bool, dual);
    QFETCH(int, lostPort);
    QFETCH(bool, beforeConnect);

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
    const ReceiveBuffer &lostBuffer = lostPort == 1 ? w.buffer1 : w.buffer2;

    w.startStopButton->click();
    QVERIFY(w.isMeasuring);
    QSerialPort *port = lostPort == 1 ? w.serialPort1 : w.serialPort2;
    QVERIFY(port);
    auto *recovery = port->findChild<PortRecovery *>();
    QVERIFY(recovery);
    QSignalSpy lostSpy(recovery, &PortRecovery::portLost);
    QSignalSpy reconnectedSpy(recovery, &PortRecovery::portReconnected);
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
        QTRY_VERIFY(port->bytesAvailable() >= 16);
        QVERIFY(lostLog.isEmpty());
    } else {
        QTRY_COMPARE(lostDistance->text(), QStringLiteral("500"));
    }

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Port .*ttyTAVLIN lost, Error: ")));
    // The unfinished frame " YY5" and the half character go with the device.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
        "^Port .*ttyTAVLIN lost: discarded 5 characters of unfinished input$")));
    lostDevice->closeMaster();
    QTRY_COMPARE(lostSpy.count(), 1);
    QVERIFY(!port->isOpen());
    QVERIFY(recovery->isLost());
    const QString lostText = statusText(w);
    QVERIFY2(lostText.startsWith(QStringLiteral("Port %1 lost: ").arg(lostPort)), qPrintable(lostText));
    QVERIFY2(lostText.endsWith(QStringLiteral(" – reconnecting…")), qPrintable(lostText));
    QVERIFY(w.isMeasuring);
    QVERIFY(w.isReading);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
    QTRY_COMPARE(lostDistance->text(), QStringLiteral("500"));
    QCOMPARE(lostLog.toPlainText(), QStringLiteral("YY500T1000E\n"));
    QVERIFY(lostBuffer.text().isEmpty());

    // The event loop goes on at its normal pace, and the error is not repeated.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(10);
    QTest::qWait(500);
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QVERIFY2(floodErrors <= 3, qPrintable(QString::number(floodErrors)));
    QCOMPARE(lostSpy.count(), 1);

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
    QTRY_COMPARE_WITH_TIMEOUT(reconnectedSpy.count(), 1, 5000);
    QCOMPARE(statusText(w), QStringLiteral("Port %1 reconnected").arg(lostPort));
    QVERIFY(port->isOpen());
    QCOMPARE(port, lostPort == 1 ? w.serialPort1 : w.serialPort2);
    QCOMPARE(port->portName(), link);
    QCOMPARE(port->baudRate(), 38400);
    QCOMPARE(port->parity(), QSerialPort::OddParity);
    QCOMPARE(PtyPair::openCount(returned.slavePath()), 1);

    // Joined to what was held before the loss, these bytes would make the reading 50.
    QVERIFY(returned.write("\x82" "0T2000E YY600T3000E"));
    QTRY_COMPARE(lostDistance->text(), QStringLiteral("600"));
    QCOMPARE(lostLog.toPlainText(), QStringLiteral("YY500T1000E\n\nYY600T3000E\n"));
    QCOMPARE(lostSpy.count(), 1);

    w.startStopButton->click();
    QVERIFY(!w.isReading);
    QCOMPARE(PtyPair::openCount(returned.slavePath()), 0);
    QCOMPARE(PtyPair::openCount(steadyDevice.slavePath()), 0);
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
    QVERIFY(device1->isValid() && device2->isValid());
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

    PtyPair returned;
    QVERIFY(returned.isValid());
    QVERIFY(pointLink(link, returned.slavePath()));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Port .*ttyTAVLIN reconnected$")));
    QTRY_VERIFY_WITH_TIMEOUT(statusText(w).startsWith(QStringLiteral("Port 1 reconnected")), 5000);
    QVERIFY(bar->isVisible());

    // The news of the return is shown for a while; a port still away keeps the bar.
    QTest::qWait(6000);
    if (dual) {
        QVERIFY(bar->isVisible());
        QVERIFY(statusText(w).startsWith(QStringLiteral("Port 2 lost: ")));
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
