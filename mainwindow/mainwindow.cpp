/*
 * Builds the main window and routes sensor readings from two sources into one path: batches from
 * SerialAcquisition's reader thread come in through takeBatch, and text received on the GUI thread
 * comes in through parseSensor1/2 or extractFrames. All of them end in takeReadings, which stores
 * the first reading in sensor1/sensor2, marks that panel stale for the paced refresh and hands
 * every reading to the stoppers window's drop detection. Start/Stop runs through
 * toggleMeasurement: startReading opens the ports and moves buffer1/buffer2 into the acquisition,
 * and stopReading takes back what is left in them. isMeasuring follows the toggle, isReading
 * follows the open ports, and the live recording is passed on to the recordings window.
 */
#include "mainwindow/mainwindow.h"

#include "widgets/accessiblepacing.h"

#include "mainwindow/aboutusdialog.h"
#include "mainwindow/appmenu.h"
#include "common/appsettings.h"
#include "widgets/languageswitch.h"
#include "widgets/windowfit.h"
#include "debug/debugwindow.h"
#include "graph/graphwindow.h"
#include "mainwindow/dataexport.h"
#include "frames/frameparser.h"
#include "common/pacedcall.h"
#include "mainwindow/portstatus.h"
#include "acquisition/serialacquisition.h"
#include "portsettings/portsettings.h"
#include "widgets/readoutdisplay.h"
#include "recording/sessionindex.h"
#include "stoppers/stopperswindow.h"
#include "recordings/recordingswindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace {

// The object name stays fixed while retranslateUi changes the text.
QCheckBox *createCheckBox(const QString &text, const char *name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , portSettings(new PortSettings(this))
{
    // Two sensors at full rate deliver a batch every millisecond or so; redrawing the panels
    // that often would take most of the GUI thread.
    panelRefresh = new PacedCall(panelRefreshInterval, [this] { refreshPanels(); }, this);
    // Batches arrive through batchArrived and go on to takeBatch.
    acquisition = new SerialAcquisition(this);
    connect(acquisition, &SerialAcquisition::batchArrived, this, &MainWindow::takeBatch);

    centralArea = new QWidget(this);
    setCentralWidget(centralArea);
    setWindowTitle(tr("VORA"));

    mainLayout = new QVBoxLayout(centralArea);
    mainLayout->setContentsMargins(10, 10, 10, 10);
    mainLayout->setSpacing(5);

    dualPortCheck = createCheckBox(tr("Use Dual COM Ports"), "dualPortCheck");
    // Checked before the connection is made, so setting the stored mode fires no onDualPortToggled
    // at start-up.
    dualPortCheck->setChecked(!AppSettings::useOneCom());
    connect(dualPortCheck, &QCheckBox::stateChanged, this, &MainWindow::onDualPortToggled);
    mainLayout->addWidget(dualPortCheck);
    // At this point sensor2Group and saveData2Button do not exist yet, so only the port settings
    // take the mode; the second call further down applies the visibility.
    applyPortMode(AppSettings::useOneCom());

    appMenu = new AppMenu(this, this);

    auto *commandRow = new QHBoxLayout;
    // Each button goes into the command row in creation order, parented to the central area.
    const auto addButton = [this, commandRow](const QString &text, const char *name) {
        auto *button = new QPushButton(text, centralArea);
        button->setObjectName(QLatin1String(name));
        commandRow->addWidget(button);
        return button;
    };
    portSettingsButton = addButton(tr("Port settings"), "portSettingsButton");
    showGraphButton = addButton(tr("Show Graph"), "showGraphButton");
    startStopButton = addButton(tr("Start"), "startStopButton");
    saveData1Button = addButton(tr("Save data 1"), "saveData1Button");
    saveData2Button = addButton(tr("Save data 2"), "saveData2Button");
    clearGraphButton = addButton(tr("Clear Graph"), "clearGraphButton");
    stoppersButton = addButton(tr("Stoppers"), "stoppersButton");
    mainLayout->addLayout(commandRow);
    connect(stoppersButton, &QPushButton::clicked, this, &MainWindow::openStoppersWindow);
    connect(showGraphButton, &QPushButton::clicked, this, &MainWindow::openGraphWindow);
    // Clears the open graph, as the graph window's own button does.
    connect(clearGraphButton, &QPushButton::clicked, this, [this] {
        // qobject_cast gives null both when no graph window is open and when the tracked widget is
        // not a GraphWindow, and in either case nothing is cleared.
        if (auto *graph = qobject_cast<GraphWindow *>(graphWindow.data()))
            graph->clearGraph();
    });
    connect(portSettingsButton, &QPushButton::clicked, this, &MainWindow::openPortSettings);
    connect(startStopButton, &QPushButton::clicked, this, &MainWindow::toggleMeasurement);
    connect(saveData1Button, &QPushButton::clicked, this, [this] { saveSensorData(1); });
    connect(saveData2Button, &QPushButton::clicked, this, [this] { saveSensorData(2); });

    auto *panels = new QGridLayout;
    panels->addWidget(createSensorPanel(tr("Sensor 1"), distanceEdit1, timeEdit1, timeLabel1), 0, 0);
    sensor2Group = createSensorPanel(tr("Sensor 2"), distanceEdit2, timeEdit2, timeLabel2);
    sensor2Group->setObjectName(QStringLiteral("sensor2Group"));
    panels->addWidget(sensor2Group, 0, 1);
    mainLayout->addLayout(panels);

    alwaysOnTopCheck = createCheckBox(tr("Always on Top"), "alwaysOnTopCheck");
    mainLayout->addWidget(alwaysOnTopCheck);
    connect(alwaysOnTopCheck, &QCheckBox::stateChanged, this, &MainWindow::setAlwaysOnTop);

    // The received frames live in rawView1/rawView2; this empty area keeps the stretch that
    // takes up extra height when the window is enlarged.
    auto *rawArea = new QWidget(centralArea);
    rawArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout->addWidget(rawArea, 1);

    connect(appMenu, &AppMenu::portSettingsRequested, this, &MainWindow::openPortSettings);
    connect(appMenu, &AppMenu::graphWindowRequested, this, &MainWindow::openGraphWindow);
    connect(appMenu, &AppMenu::aboutUsRequested, this, &MainWindow::showAboutUsDialog);
    connect(appMenu, &AppMenu::recordingsRequested, this, &MainWindow::openRecordingsWindow);
    connect(appMenu, &AppMenu::measurementToggleRequested, this, &MainWindow::toggleMeasurement);
    connect(appMenu, &AppMenu::saveDataRequested, this, &MainWindow::saveSensorData);

    auto *bannerRow = new QHBoxLayout;
    bannerRow->addStretch();
    bannerLabel = new QLabel(centralArea);
    bannerLabel->setObjectName(QStringLiteral("bannerLabel"));
    // Loaded from the Qt resources; if the image cannot be loaded the label stays empty.
    const QPixmap banner(QStringLiteral(":/images/GrantBanner.png"));
    if (!banner.isNull())
        bannerLabel->setPixmap(banner.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    bannerLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    bannerRow->addWidget(bannerLabel);
    mainLayout->addLayout(bannerRow);

    // Now that the sensor 2 panel and the "Save data 2" button exist, this call hides them in
    // single-port mode.
    applyPortMode(AppSettings::useOneCom());

    auto *separator = new QFrame(centralArea);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    mainLayout->addWidget(separator);

    captionLabel = new QLabel(captionText(), centralArea);
    captionLabel->setObjectName(QStringLiteral("captionLabel"));
    captionLabel->setAlignment(Qt::AlignCenter);
    QFont captionFont = captionLabel->font();
    // One point smaller and italic; the fixed height from the size hint keeps the stretch area
    // from growing the caption.
    captionFont.setPointSizeF(captionFont.pointSizeF() - 1);
    captionFont.setItalic(true);
    captionLabel->setFont(captionFont);
    captionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    captionLabel->setFixedHeight(captionLabel->sizeHint().height());
    mainLayout->addWidget(captionLabel);
    // This needs the readout fields and the banner, which all exist by now.
    applyAccessibleNames();

    portStatus = new PortStatus(this);
    connect(acquisition, &SerialAcquisition::portLost, portStatus, &PortStatus::onPortLost);
    connect(acquisition, &SerialAcquisition::portReconnected, portStatus, &PortStatus::onPortReconnected);
    connect(acquisition, &SerialAcquisition::recordingFailed, portStatus, &PortStatus::onRecordingFailed);
    // A recording that failed is no longer being written: there is no running session to count.
    connect(acquisition, &SerialAcquisition::recordingFailed, this,
            [this] { setLiveRecording(QString(), nullptr); });
}

MainWindow::~MainWindow()
{
    // Stops the reader thread's work and takes the leftover text back before the members it feeds
    // are destroyed.
    if (isMeasuring)
        stopReading();
    // A debug window closed a moment ago may still wait for its deferred deletion; it, and a
    // graph window still open, have nothing left to show without this window (they read its
    // readings).
    delete debugWindow.data();
    // Deleting through a null QPointer does nothing, so windows that are already gone are skipped.
    delete graphWindow.data();
}

// The references receive the created widgets, so the caller's members point into this panel;
// ReadoutDisplay is stored as a QLineEdit pointer.
QGroupBox *MainWindow::createSensorPanel(const QString &title, QLineEdit *&distanceEdit,
                                         QLineEdit *&timeEdit, QLabel *&timeLabel)
{
    auto *group = new QGroupBox(title, centralArea);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(new QLabel(tr("Distance:"), group));
    // The readings change with every frame shown: their fields repaint alone.
    distanceEdit = new ReadoutDisplay(QStringLiteral("00"), group);
    layout->addWidget(distanceEdit);
    timeLabel = new QLabel(tr("Time:"), group);
    layout->addWidget(timeLabel);
    timeEdit = new ReadoutDisplay(QStringLiteral("00:00.000"), group);
    layout->addWidget(timeEdit);
    return group;
}

QString MainWindow::captionText() const
{
    return tr("Supported by research funding");
}

QTranslator *MainWindow::runtimeTranslator()
{
    return LanguageSwitch::current();
}

bool MainWindow::switchLanguage(const QString &code)
{
    // On failure nothing is retranslated and the current texts stay.
    if (!LanguageSwitch::install(code, this))
        return false;
    retranslateUi();
    // This window is retranslated first, then the other widgets are told of the change.
    LanguageSwitch::tellWidgets();
    return true;
}

void MainWindow::retranslateUi()
{
    setWindowTitle(tr("VORA"));
    dualPortCheck->setText(tr("Use Dual COM Ports"));
    portSettingsButton->setText(tr("Port settings"));
    showGraphButton->setText(tr("Show Graph"));
    // The toggle's text follows the measurement state, not the text it showed before.
    startStopButton->setText(isMeasuring ? tr("Stop") : tr("Start"));
    saveData1Button->setText(tr("Save data 1"));
    saveData2Button->setText(tr("Save data 2"));
    clearGraphButton->setText(tr("Clear Graph"));
    stoppersButton->setText(tr("Stoppers"));
    timeLabel1->setText(tr("Time:"));
    timeLabel2->setText(tr("Time:"));
    alwaysOnTopCheck->setText(tr("Always on Top"));
    captionLabel->setText(captionText());
    applyAccessibleNames();
    appMenu->setMeasurementRunning(isMeasuring);
}

void MainWindow::applyAccessibleNames()
{
    // Inside their panels the fields would otherwise all take the panel's title.
    distanceEdit1->setAccessibleName(tr("Sensor 1 distance, mm"));
    timeEdit1->setAccessibleName(tr("Sensor 1 time, min:s.ms"));
    distanceEdit2->setAccessibleName(tr("Sensor 2 distance, mm"));
    timeEdit2->setAccessibleName(tr("Sensor 2 time, min:s.ms"));
    bannerLabel->setAccessibleName(tr("Funding banner"));
}

void MainWindow::extractFrames(ReceiveBuffer &buffer, FrameLog &rawView, Parser parser)
{
    const FrameBatch batch = buffer.takeBatch();
    // When the buffer holds no complete frame, no batch is logged and the panels stay unchanged.
    if (batch.readings.isEmpty())
        return;
    rawView.appendBatch(batch.text);
    // The frames were read as they were cut out; the parser's sensor takes the readings.
    takeReadings(parser == &MainWindow::parseSensor2 ? 2 : 1, batch.readings, {});
}

void MainWindow::parseSensor1(const QString &text)
{
    takeReadings(1, FrameParser::parseAll(text), {});
}

void MainWindow::parseSensor2(const QString &text)
{
    takeReadings(2, FrameParser::parseAll(text), {});
}

void MainWindow::takeBatch(const FrameBatch &batch)
{
    (batch.port == 1 ? rawView1 : rawView2).appendRecordedBatch(batch);
    takeReadings(batch.port, batch.readings, batch.arrivals);
}

void MainWindow::takeReadings(int sensor, const QList<FrameParser::Reading> &readings,
                              const std::vector<FrameBatch::Stamp> &arrivals)
{
    // An empty batch changes neither the panel nor drop detection.
    if (readings.isEmpty())
        return;
    // The panel, the latest reading and so the graph show the first frame of the batch.
    const FrameParser::Reading &first = readings.constFirst();
    (sensor == 1 ? sensor1 : sensor2) = SensorState::fromReading(first.distanceMm, first.timeMs);
    (sensor == 1 ? panel1Stale : panel2Stale) = true;
    // The panel does not repaint here; the paced call runs refreshPanels, at most once per 40 ms
    // interval under a steady stream, so about 25 times a second.
    panelRefresh->request();
    if (!stoppersWindow)
        return;
    // Drop detection sees them all: a drop between two frames of one batch is a drop. Each is
    // placed by its sensor time where the sensor's clock holds, else by its arrival; the time
    // as its digits are, not the 32-bit figure the panel shows, as the re-count takes it.
    const bool stamped = std::size_t(readings.size()) == arrivals.size();
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const FrameParser::Reading &reading = readings.at(i);
        std::optional<FrameBatch::Stamp> at;
        if (stamped)
            at = arrivals[std::size_t(i)];
        sensor == 1 ? stoppersWindow->checkDrop1(reading.distanceMm, reading.sensorTimeMs, at)
                    : stoppersWindow->checkDrop2(reading.distanceMm, reading.sensorTimeMs, at);
    }
}

void MainWindow::saveSensorData(int sensor)
{
    if (sensor != 1 && sensor != 2)
        throw std::invalid_argument("Sensor number must be 1 or 2");
    // The CSV export gets the capturing pattern, so it can split the logged frames into distance
    // and time.
    saveDataToCsv(this, sensor == 1 ? rawView1 : rawView2, FrameParser::parsePatternText());
}

void MainWindow::showRecoveredFrames(qint64 frames)
{
    portStatus->onRecovered(frames);
}

void MainWindow::openStoppersWindow()
{
    if (!stoppersWindow) {
        // A window left over from before the main window was last closed is no longer fed.
        stoppersWindowOwner = std::make_unique<StoppersWindow>(this);
        stoppersWindow = stoppersWindowOwner.get();
        connect(stoppersWindow, &StoppersWindow::recordingsRequested, this, &MainWindow::openRecordingsWindow);
        WindowFit::fitIntoScreen(stoppersWindow);
    }
    WindowFit::bringToFront(stoppersWindow);
    // The click runs toggleMeasurement, so opening the stoppers window starts a stopped
    // measurement and stops a running one.
    startStopButton->click();
}

void MainWindow::openRecordingsWindow()
{
    if (!recordingsWindow) {
        // The window has no parent; the unique_ptr owns it, and it gets the running recording as
        // it is created, with later changes coming through setLiveRecording.
        recordingsWindowOwner = std::make_unique<RecordingsWindow>();
        recordingsWindow = recordingsWindowOwner.get();
        recordingsWindow->setRunningRecording(liveRecordingPath, liveRecordingIndex);
        WindowFit::fitIntoScreen(recordingsWindow);
    }
    // Only a hidden window takes the live sensitivity and sensor choices and reloads its list; a
    // visible one keeps what the user set in it.
    if (!recordingsWindow->isVisible()) {
        if (stoppersWindow) {
            recordingsWindow->setSensitivity(stoppersWindow->sensitivity());
            recordingsWindow->setSensorEnabled(1, stoppersWindow->sensor1Enabled());
            recordingsWindow->setSensorEnabled(2, stoppersWindow->sensor2Enabled());
        }
        recordingsWindow->refreshList();
    }
    WindowFit::bringToFront(recordingsWindow);
}

void MainWindow::setLiveRecording(const QString &path, std::shared_ptr<const SessionIndex> index)
{
    liveRecordingPath = path;
    liveRecordingIndex = std::move(index);
    // A recordings window that is not open learns of the recording when it is created.
    if (recordingsWindow)
        recordingsWindow->setRunningRecording(liveRecordingPath, liveRecordingIndex);
}

void MainWindow::refreshPanels()
{
    // Only panels with a new reading since the last refresh are rewritten, and each flag is
    // cleared once its panel is shown.
    if (panel1Stale) {
        distanceEdit1->setText(QString::number(sensor1.distanceMm));
        timeEdit1->setText(sensor1.timeText());
        panel1Stale = false;
    }
    if (panel2Stale) {
        distanceEdit2->setText(QString::number(sensor2.distanceMm));
        timeEdit2->setText(sensor2.timeText());
        panel2Stale = false;
    }
}

void MainWindow::onDualPortToggled(int state)
{
    // Unchecked means single port (id 1); checked means dual (id 2).
    onComModeChanged(state == Qt::Unchecked ? 1 : 2);
}

void MainWindow::onComModeChanged(int id)
{
    const bool useOneCom = (id == 1);
    // The mode is stored at once, so the next startReading opens the ports of the new mode.
    AppSettings::setUseOneCom(useOneCom);
    // A running measurement stops first; stopReading resets the menu, while the button and
    // isMeasuring are reset here.
    if (isReading) {
        stopReading();
        startStopButton->setText(tr("Start"));
        isMeasuring = false;
    }
    applyPortMode(useOneCom);
}

void MainWindow::applyPortMode(bool useOneCom)
{
    const bool dual = !useOneCom;
    // Each widget is checked for null because the constructor calls this before some of them
    // exist.
    if (sensor2Group)
        sensor2Group->setVisible(dual);
    if (saveData2Button)
        saveData2Button->setVisible(dual);
    if (portSettings)
        portSettings->setDualPortMode(dual);
}

void MainWindow::setAlwaysOnTop(int state)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, state == Qt::Checked);
    // Changing window flags can hide a visible window, so it is shown again.
    show();
}

bool MainWindow::isDebugShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag only says where the 0 came from; it is not a modifier the user holds.
    return key == Qt::Key_0 && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (isDebugShortcut(event->key(), event->modifiers()))
        openDebugWindow();
    // Every key press is accepted here, including those that do nothing.
    event->accept();
}

void MainWindow::openDebugWindow()
{
    WindowFit::showSingle(debugWindow, [this] { return new DebugWindow(this); });
}

void MainWindow::openGraphWindow()
{
    WindowFit::showSingle(graphWindow, [this] { return new GraphWindow(this); });
}

void MainWindow::showAboutUsDialog()
{
    auto *dialog = new AboutUsDialog(this);
    // With WA_DeleteOnClose each dialog frees itself, so several can be open at once without
    // leaking.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::openPortSettings()
{
    WindowFit::fitIntoScreen(portSettings);
    // exec blocks until the modal dialog closes.
    portSettings->exec();
}

void MainWindow::toggleMeasurement()
{
    if (isMeasuring) {
        // stopReading leaves the button text and isMeasuring unchanged, so they are reset here.
        stopReading();
        startStopButton->setText(tr("Start"));
        isMeasuring = false;
        AccessiblePacing::announceNow();
        return;
    }
    // A start that opened nothing leaves the toggle on "Start": nothing runs that could
    // be stopped.
    if (!startReading())
        return;
    startStopButton->setText(tr("Stop"));
    setMenuMeasurementRunning(true);
    isMeasuring = true;
    AccessiblePacing::announceNow();
}

QSerialPort *MainWindow::openPort(const SerialPortConfig &config, int number)
{
    const SerialReader::OpenResult result = acquisition->open(number, config);
    // A missing port means the open failed; the user is warned and null goes back to startReading.
    if (!result.port)
        reportOpenFailure(result.portName, result.errorString);
    return result.port;
}

void MainWindow::reportOpenFailure(const QString &portName, const QString &errorString)
{
    qDebug().noquote() << "Failed to open port" << portName << "Error:" << errorString;
    QMessageBox::warning(this, tr("Error"),
                         tr("Failed to open port %1: %2").arg(portName, errorString),
                         QMessageBox::Ok);
}

bool MainWindow::startReading()
{
    // Port 1 is opened first; if it fails, port 2 is never tried.
    serialPort1 = openPort(portSettings->getPortConfig(1), 1);
    if (!serialPort1)
        return false;

    const bool dual = !AppSettings::useOneCom();
    if (!dual) {
        qDebug().noquote() << "Started reading from port 1 only";
    } else {
        serialPort2 = openPort(portSettings->getPortConfig(2), 2);
        if (!serialPort2) {
            // Port 1 is open and may even have been lost while the warning was up.
            stopReading();
            return false;
        }
        qDebug().noquote() << "Started reading from both ports";
    }

    // Set only once every port of the mode is open, so onComModeChanged sees a running read only
    // then.
    isReading = true;
    // Live detection takes each measurement up as a re-count of its recording does.
    if (stoppersWindow)
        stoppersWindow->startMeasurement();
    portStatus->clearRecording();
    // The reader holds the buffers' text while the measurement runs.
    acquisition->start(std::exchange(buffer1, ReceiveBuffer()),
                       dual ? std::optional<ReceiveBuffer>(std::exchange(buffer2, ReceiveBuffer()))
                            : std::nullopt,
                       AppSettings::recordMeasurements());
    // The raw views let go of what the recording holds on the disk.
    const std::shared_ptr<const SessionIndex> recorded = acquisition->recordingIndex();
    rawView1.recordInto(recorded, acquisition->recordingPath(), 1);
    rawView2.recordInto(dual ? recorded : nullptr, acquisition->recordingPath(), 2);
    if (recorded)
        setLiveRecording(acquisition->recordingPath(), recorded);
    return true;
}

void MainWindow::stopReading()
{
    SerialReader::Leftovers leftovers = acquisition->stop();
    // Only ports that the reader returned replace their buffer; a buffer without leftovers keeps
    // its empty text.
    if (leftovers.port1)
        buffer1 = std::move(*leftovers.port1);
    if (leftovers.port2)
        buffer2 = std::move(*leftovers.port2);
    // The raw views stop referring to the recording file once it is no longer written.
    rawView1.recordInto(nullptr, QString(), 0);
    rawView2.recordInto(nullptr, QString(), 0);
    setLiveRecording(QString(), nullptr);
    // The pointers only tell which ports are open; clearing them marks both as closed.
    serialPort1 = nullptr;
    serialPort2 = nullptr;
    isReading = false;
    portStatus->clear();
    setMenuMeasurementRunning(false);
}

void MainWindow::setMenuMeasurementRunning(bool running)
{
    appMenu->setMeasurementRunning(running);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Stops the reader thread before the window closes, just as the toggle would.
    if (isMeasuring) {
        stopReading();
        startStopButton->setText(tr("Start"));
        isMeasuring = false;
    }
    // The QPointer clears itself when the debug window is deleted, so it is not reset here.
    if (debugWindow)
        debugWindow->close();
    if (stoppersWindow) {
        stoppersWindow->close();
        // Only the plain pointer is cleared; stoppersWindowOwner keeps the object, and the next
        // openStoppersWindow replaces it with a new window.
        stoppersWindow = nullptr;
    }
    if (graphWindow) {
        graphWindow->close();
        graphWindow = nullptr;
    }
    if (recordingsWindow) {
        recordingsWindow->close();
        // The owner keeps this window too, until openRecordingsWindow creates a new one or the
        // main window is destroyed.
        recordingsWindow = nullptr;
    }
    QMainWindow::closeEvent(event);
}
