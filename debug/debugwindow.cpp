#include "debug/debugwindow.h"

#include "mainwindow/appmenu.h"
#include "common/appsettings.h"
#include "rawview/framelog.h"
#include "mainwindow/mainwindow.h"
#include "frames/sensorstate.h"
#include "stoppers/stopperswindow.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFont boldFont(const QWidget *widget, int pointSize = 0)
{
    QFont font = widget->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(QFont::Bold);
    return font;
}

// Simulated distances are drawn below these bounds, in millimetres.
constexpr quint32 fakeDistanceBound1 = 120;
constexpr quint32 fakeDistanceBound2 = 200;

QString fakeFrame(quint32 distanceMm, qint32 timeMs)
{
    return QStringLiteral("YY%1T%2E").arg(distanceMm).arg(timeMs);
}

} // namespace

DebugWindow::DebugWindow(MainWindow *mainWindowArg, QWidget *parent)
    : QMainWindow(parent)
    , mainWindow(mainWindowArg)
{
    buildUi();
    retranslateUi();

    fakeDataTimer = new QTimer(this);
    fakeDataTimer->setInterval(fakeDataInterval);
    connect(fakeDataTimer, &QTimer::timeout, this, &DebugWindow::onFakeDataTimeout);

    displayTimer = new QTimer(this);
    connect(displayTimer, &QTimer::timeout, this, &DebugWindow::updateDisplays);
    displayTimer->start(displayInterval);

    appMenu = new AppMenu(this, mainWindow.data());
    connectMenu();

    updateUIForComMode(AppSettings::useOneCom());
}

void DebugWindow::buildUi()
{
    setWindowTitle(tr("DEBUG MENU"));
    setMinimumSize(800, 600);
    resize(1000, 700);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    titleLabel = new QLabel(central);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(boldFont(titleLabel, 24));
    titleLabel->setStyleSheet(QStringLiteral("color: red; padding: 10px;"));
    layout->addWidget(titleLabel);

    globalTimeGroup = new QGroupBox(central);
    auto *timeLayout = new QVBoxLayout(globalTimeGroup);
    globalTimeLabel = new QLabel(QStringLiteral("00:00.000"), globalTimeGroup);
    globalTimeLabel->setAlignment(Qt::AlignCenter);
    globalTimeLabel->setFont(boldFont(globalTimeLabel, 18));
    globalTimeLabel->setStyleSheet(QStringLiteral(
        "background-color: #f0f0f0; border: 2px solid #ccc; padding: 10px; margin: 5px;"));
    timeLayout->addWidget(globalTimeLabel);
    layout->addWidget(globalTimeGroup);

    const auto addStream = [central](QLabel *&label, QPlainTextEdit *&view) {
        auto *group = new QGroupBox(central);
        auto *groupLayout = new QVBoxLayout(group);
        label = new QLabel(group);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(boldFont(label));
        groupLayout->addWidget(label);
        view = new QPlainTextEdit(group);
        view->setReadOnly(true);
        view->setFont(QFont(QStringLiteral("Courier"), 9));
        // The undo history would keep every line that ever passed through.
        view->document()->setUndoRedoEnabled(false);
        groupLayout->addWidget(view);
        return group;
    };
    auto *streams = new QHBoxLayout;
    rawDataGroup1 = addStream(streamLabel1, streamView1);
    rawDataGroup2 = addStream(streamLabel2, streamView2);
    streams->addWidget(rawDataGroup1);
    streams->addWidget(rawDataGroup2);
    layout->addLayout(streams, 1);

    resetStopwatchesButton = new QPushButton(tr("Reset Stopwatches"), central);
    connect(resetStopwatchesButton, &QPushButton::clicked, this, &DebugWindow::resetStopwatches);
    layout->addWidget(resetStopwatchesButton);

    fakeDataButton = new QPushButton(tr("Start Fake Data"), central);
    connect(fakeDataButton, &QPushButton::clicked, this, &DebugWindow::handleFakeDataButton);
    layout->addWidget(fakeDataButton);
}

void DebugWindow::retranslateUi()
{
    setWindowTitle(tr("DEBUG MENU"));
    titleLabel->setText(tr("DEBUG MENU"));
    globalTimeGroup->setTitle(tr("Global Time"));
    rawDataGroup1->setTitle(tr("Raw Data - Sensor 1"));
    rawDataGroup2->setTitle(tr("Raw Data - Sensor 2"));
    streamLabel1->setText(tr("Sensor 1 Data Stream"));
    streamLabel2->setText(tr("Sensor 2 Data Stream"));
    nameGlobalTime();
}

void DebugWindow::connectMenu()
{
    // The entries do here what they do in the main window.
    if (!mainWindow)
        return;
    connect(appMenu, &AppMenu::portSettingsRequested, mainWindow, &MainWindow::openPortSettings);
    connect(appMenu, &AppMenu::graphWindowRequested, mainWindow, &MainWindow::openGraphWindow);
    connect(appMenu, &AppMenu::aboutUsRequested, mainWindow, &MainWindow::showAboutUsDialog);
    connect(appMenu, &AppMenu::recordingsRequested, mainWindow, &MainWindow::openRecordingsWindow);
    connect(appMenu, &AppMenu::measurementToggleRequested, mainWindow,
            &MainWindow::toggleMeasurement);
    connect(appMenu, &AppMenu::saveDataRequested, mainWindow, &MainWindow::saveSensorData);
    // The main window keeps only its own menu's measurement entry in step; this one is set
    // whenever it is about to be seen.
    connect(appMenu->menu, &QMenu::aboutToShow, this, [this] {
        appMenu->setMeasurementRunning(mainWindow && mainWindow->isMeasuring);
    });
}

void DebugWindow::updateUIForComMode(bool useOneCom)
{
    if (rawDataGroup2)
        rawDataGroup2->setVisible(!useOneCom);
}

void DebugWindow::updateGlobalTime(qint32 ms)
{
    const QString text = SensorState::formatTime(ms);
    if (text == globalTimeLabel->text())
        return;
    globalTimeLabel->setText(text);
    nameGlobalTime();
}

void DebugWindow::nameGlobalTime()
{
    // A label is read out by its name, and the time alone would not say what it is.
    globalTimeLabel->setAccessibleName(tr("Global time: %1").arg(globalTimeLabel->text()));
}

void DebugWindow::updateDisplays()
{
    if (!mainWindow)
        return;
    updateGlobalTime(std::max(mainWindow->sensor1.timeMs, mainWindow->sensor2.timeMs));
    mirror(mainWindow->rawView1, streamView1, mirrored1);
    mirror(mainWindow->rawView2, streamView2, mirrored2);
}

void DebugWindow::mirror(const FrameLog &log, QPlainTextEdit *view, MirrorState &state)
{
    // Only the text added since the last tick is copied: the raw views grow for as long as the
    // program runs, and copying them whole would cost more with every tick.
    const qsizetype end = log.length();
    if (end == state.seen)
        return;
    // After a long burst (or when the window opens late) only the frames the mirror would
    // keep are taken.
    const qsizetype from = log.tailStart(mirroredFrames, state.seen);
    if (from > state.seen) {
        view->clear();
        state.start = from;
    }
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    // Not append(): that would start a new paragraph, adding a line the raw view lacks.
    cursor.insertText(log.textFrom(from));
    state.seen = end;
    // The oldest frames leave in one removal. The mirror's text is the raw view's from
    // `start` on, character for character (a line feed is one position in the document too),
    // so a raw view position less `start` is the document's.
    const qsizetype keep = log.tailStart(mirroredFrames, state.start);
    if (keep > state.start) {
        QTextCursor top(view->document());
        top.setPosition(int(keep - state.start), QTextCursor::KeepAnchor);
        top.removeSelectedText();
        state.start = keep;
    }
    QScrollBar *scrollBar = view->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

void DebugWindow::handleFakeDataButton()
{
    if (!fakeDataRunning) {
        fakeDataRunning = true;
        fakeTime = 0;
        if (mainWindow)
            mainWindow->isReading = true;
        fakeDataTimer->start();
        fakeDataButton->setText(tr("Stop Fake Data"));
    } else {
        fakeDataRunning = false;
        fakeDataTimer->stop();
        if (mainWindow)
            mainWindow->isReading = false;
        fakeDataButton->setText(tr("Start Fake Data"));
    }
}

void DebugWindow::onFakeDataTimeout()
{
    fakeTime += qint32(fakeDataInterval.count());
    // Both are drawn at every tick, whatever the port mode.
    QRandomGenerator *random = QRandomGenerator::global();
    const quint32 distance1 = random->bounded(fakeDistanceBound1);
    const quint32 distance2 = random->bounded(fakeDistanceBound2);
    if (!mainWindow)
        return;
    // Straight into the parsers: the frames skip the receive buffers and the raw views, so
    // they never reach the mirrors or the data export. They are parsed as they are made, so
    // they arrive at this tick; drop detection places them by their sensor time once that
    // runs in step, as it does with the serial ports' frames.
    mainWindow->parseSensor1(fakeFrame(distance1, fakeTime) + QLatin1Char('\n'));
    if (!AppSettings::useOneCom())
        mainWindow->parseSensor2(fakeFrame(distance2, fakeTime) + QLatin1Char('\n'));
}

void DebugWindow::resetStopwatches()
{
    if (mainWindow && mainWindow->stoppersWindow)
        mainWindow->stoppersWindow->resetStopers();
}

void DebugWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void DebugWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}
