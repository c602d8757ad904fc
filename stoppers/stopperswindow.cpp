/*
 * Implements the Drop Timers window: a sensitivity slider and two sensor panels, each with a drop
 * counter, a stopwatch, an interval log and an export button. Each reading the main window passes
 * in goes to the shared drop detector, and a counted drop adds its interval to that sensor's log.
 * Each stopwatch's display is refreshed by its own 10 ms timer, paced to the screen's frame rate
 * and skipped while off screen. Drops, resets and the port mode refresh both displays and both
 * counters through updateStoperDisplays. A non-spontaneous show applies the port mode, starts both
 * stopwatches and clears both logs.
 */
#include "stoppers/stopperswindow.h"

#include "common/appsettings.h"
#include "drops/durationformat.h"
#include "stoppers/intervalexport.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// One tick per hundredth of a second, the finest step the zero text's two decimals show.
constexpr int stoperTickMs = 10;
// What a display starts at and goes back to when single-port mode clears sensor 2.
const QString zeroStoperText = QStringLiteral("00:00:00.00");

// Keeps the widget's own family and style and changes only the size.
QFont tenPointFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSize(10);
    return font;
}

} // namespace

StoppersWindow::StoppersWindow(MainWindow *mainWindowPointer, QWidget *parent)
    : QMainWindow(parent)
    , mainWindow(mainWindowPointer)
{
    setWindowTitle(tr("Drop Timers"));
    setMinimumSize(500, 200);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *sensitivityGroup = new QGroupBox(tr("Drop Sensitivity"), central);
    auto *sensitivityLayout = new QVBoxLayout(sensitivityGroup);
    sensitivityLayout->setSpacing(10);
    sensitivityLabel = new QLabel(tr("Sensitivity: %1 mm").arg(DropDetector::defaultSensitivity),
                                  sensitivityGroup);
    sensitivityLabel->setAlignment(Qt::AlignCenter);
    sensitivityLabel->setFont(tenPointFont(sensitivityLabel));
    sensitivityLayout->addWidget(sensitivityLabel);
    sensitivitySlider = new QSlider(Qt::Horizontal, sensitivityGroup);
    sensitivitySlider->setRange(1, 100);
    // Set before the valueChanged connection below, so it reaches neither the detector nor the
    // label; the label was given the default directly above.
    sensitivitySlider->setValue(DropDetector::defaultSensitivity);
    sensitivitySlider->setMinimumWidth(300);
    sensitivityLayout->addWidget(sensitivitySlider);
    layout->addWidget(sensitivityGroup);

    auto *panels = new QFrame(central);
    auto *panelsLayout = new QHBoxLayout(panels);
    panelsLayout->addWidget(createSensorPanel(tr("Sensor 1"), tr("Enable Sensor 1"),
                                              enableSensor1Check, dropCountLabel1, stoper1Display,
                                              intervalLog1, saveIntervals1Button));
    // Only sensor 2's panel is kept in a member: applyComMode hides it and changeEvent retitles
    // it.
    sensor2Panel = createSensorPanel(tr("Sensor 2"), tr("Enable Sensor 2"), enableSensor2Check,
                                     dropCountLabel2, stoper2Display, intervalLog2,
                                     saveIntervals2Button);
    stoper2Display->setMaximumHeight(35);
    panelsLayout->addWidget(sensor2Panel);
    layout->addWidget(panels);
    recountButton = new QPushButton(tr("Count Drops Again…"), central);
    layout->addWidget(recountButton, 0, Qt::AlignRight);
    layout->addStretch();

    connect(saveIntervals1Button, &QPushButton::clicked, this, &StoppersWindow::saveIntervals1);
    connect(saveIntervals2Button, &QPushButton::clicked, this, &StoppersWindow::saveIntervals2);
    connect(sensitivitySlider, &QSlider::valueChanged, this, &StoppersWindow::onSensitivityChanged);
    connect(recountButton, &QPushButton::clicked, this, &StoppersWindow::recordingsRequested);
    // Enabling goes straight to the detector; the counters are not refreshed here.
    connect(enableSensor1Check, &QCheckBox::toggled, this,
            [this](bool checked) { detector.setEnabled(1, checked); });
    connect(enableSensor2Check, &QCheckBox::toggled, this,
            [this](bool checked) { detector.setEnabled(2, checked); });

    // The timers only refresh the displays; the stopwatches keep their own time.
    stoper1Timer = new QTimer(this);
    stoper1Timer->setInterval(stoperTickMs);
    connect(stoper1Timer, &QTimer::timeout, this, &StoppersWindow::updateStoper1Time);
    stoper2Timer = new QTimer(this);
    stoper2Timer->setInterval(stoperTickMs);
    connect(stoper2Timer, &QTimer::timeout, this, &StoppersWindow::updateStoper2Time);

    // applyAccessibleNames also fills in the counter texts. applyComMode then hides sensor 2 if
    // the setting asks for it and refreshes every display.
    applyAccessibleNames();
    applyComMode(AppSettings::useOneCom());
}

// Builds one sensor's panel and hands its widgets back through the reference parameters, so both
// sensors share one builder. The group has no parent until the caller's layout takes it.
QGroupBox *StoppersWindow::createSensorPanel(const QString &title, const QString &enableText,
                                             QCheckBox *&enableCheck, QLabel *&dropCountLabel,
                                             ReadoutDisplay *&stoperDisplay,
                                             QTextEdit *&intervalLog, QPushButton *&saveButton)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    layout->setSpacing(10);

    enableCheck = new QCheckBox(enableText, group);
    // Checked before the toggled connections exist, so the detector is not told of this.
    enableCheck->setChecked(true);
    layout->addWidget(enableCheck);

    dropCountLabel = new QLabel(tr("Drops: 0"), group);
    dropCountLabel->setAlignment(Qt::AlignCenter);
    dropCountLabel->setFont(tenPointFont(dropCountLabel));
    layout->addWidget(dropCountLabel);

    stoperDisplay = new ReadoutDisplay(zeroStoperText, group);
    stoperDisplay->setAlignment(Qt::AlignCenter);
    layout->addWidget(stoperDisplay);

    intervalLog = new QTextEdit(group);
    intervalLog->setReadOnly(true);
    // Five lines at the least, whatever the font and the room on the screen: a log squeezed
    // to a strip shows nothing.
    const int fiveLines = 5 * intervalLog->fontMetrics().lineSpacing()
                          + 2 * qCeil(intervalLog->document()->documentMargin())
                          + 2 * intervalLog->frameWidth();
    // For example, a line spacing of 16, a margin of 4 and a frame of 1 give 80 + 8 + 2 = 90. The
    // log then ranges from 90 to 100 pixels. With a spacing of 20 it comes to 110, and the log is
    // fixed at 110, since the maximum never drops below the minimum.
    intervalLog->setMinimumHeight(fiveLines);
    intervalLog->setMaximumHeight(std::max(100, fiveLines));
    intervalLog->setPlaceholderText(tr("Time differences between drops"));
    layout->addWidget(intervalLog);

    saveButton = new QPushButton(tr("Save Intervals"), group);
    layout->addWidget(saveButton);
    return group;
}

void StoppersWindow::setDropClock(DropDetector::Clock clock)
{
    // Moved into the detector, so later drop times come from the given clock.
    detector.setClock(std::move(clock));
}

void StoppersWindow::setSaveFileNameProvider(SaveFileNameProvider provider)
{
    saveFileNameProvider = std::move(provider);
}

void StoppersWindow::checkDrop1(qint32 distanceMm)
{
    // A reading without a sensor time goes to the detector's overload that times it itself.
    showOutcome(detector.check(1, distanceMm), intervalLog1);
}

void StoppersWindow::checkDrop2(qint32 distanceMm)
{
    showOutcome(detector.check(2, distanceMm), intervalLog2);
}

void StoppersWindow::checkDrop1(qint32 distanceMm, qint64 sensorTimeMs,
                                std::optional<DropDetector::Stamp> arrival)
{
    // With an arrival stamp the detector is given it; without one, the overload without a stamp is
    // called.
    showOutcome(arrival ? detector.check(1, distanceMm, sensorTimeMs, *arrival)
                        : detector.check(1, distanceMm, sensorTimeMs),
                intervalLog1);
}

void StoppersWindow::checkDrop2(qint32 distanceMm, qint64 sensorTimeMs,
                                std::optional<DropDetector::Stamp> arrival)
{
    showOutcome(arrival ? detector.check(2, distanceMm, sensorTimeMs, *arrival)
                        : detector.check(2, distanceMm, sensorTimeMs),
                intervalLog2);
}

void StoppersWindow::showOutcome(const DropDetector::Outcome &outcome, QTextEdit *intervalLog)
{
    // A reading that is no drop changes nothing on screen.
    if (!outcome.counted)
        return;
    // A counted drop may carry no interval, and then only the counters and stopwatches are
    // refreshed.
    if (outcome.intervalMs) {
        intervalLog->append(DropDetector::intervalLogLine(*outcome.intervalMs));
        QScrollBar *bar = intervalLog->verticalScrollBar();
        // Keeps the newest line in view.
        bar->setValue(bar->maximum());
    }
    // Refreshes both stopwatches and both counters, not just this sensor's.
    updateStoperDisplays();
}

void StoppersWindow::onSensitivityChanged(int sensitivityValue)
{
    detector.setSensitivity(sensitivityValue);
    sensitivityLabel->setText(tr("Sensitivity: %1 mm").arg(sensitivityValue));
}

bool StoppersWindow::onScreen(const QWidget *display) const
{
    // isVisible turns false when any ancestor is hidden, which covers sensor 2's panel. A
    // minimised window still counts as visible, hence the second test.
    return display->isVisible() && !isMinimized();
}

std::chrono::nanoseconds StoppersWindow::framePeriod(const QWidget *display)
{
    const QScreen *screen = display->screen();
    // Without a screen, or with a rate of zero, the period is zero.
    const qreal rate = screen ? screen->refreshRate() : 0;
    // Written as !(rate > 0) so a NaN rate also gives zero. At 60 Hz the period is 1e9 / 60 =
    // 16,666,666 ns.
    if (!(rate > 0))
        return std::chrono::nanoseconds::zero();
    return std::chrono::nanoseconds(qint64(1e9 / rate));
}

// A tick refreshes its own stopwatch's display only: the other display and the drop counters
// change only through drops, resets and the port mode, which refresh them all. A display not on
// screen (the window hidden or minimized, sensor 2's panel hidden in single-port mode) is not
// refreshed: the stopwatch keeps its own time, and showing the display again refreshes it at
// once (the next show, the next tick, or the port mode's full refresh). Nor is a display
// refreshed twice within one frame of its screen: on a 60 Hz screen every other tick shows.
void StoppersWindow::updateStoper1Time()
{
    if (onScreen(stoper1Display) && stoper1Pacing.due(framePeriod(stoper1Display)))
        stoper1Display->setText(formatStopwatch(stoper1Elapsed()));
}

void StoppersWindow::updateStoper2Time()
{
    if (onScreen(stoper2Display) && stoper2Pacing.due(framePeriod(stoper2Display)))
        stoper2Display->setText(formatStopwatch(stoper2Elapsed()));
}

void StoppersWindow::updateStoperDisplays()
{
    // A text set again unchanged repaints nothing.
    stoper1Display->setText(formatStopwatch(stoper1Elapsed()));
    stoper2Display->setText(formatStopwatch(stoper2Elapsed()));
    showDropCounts();
}

void StoppersWindow::showDropCounts()
{
    // Both are set, since callers do not say which sensor changed.
    dropCountLabel1->setText(tr("Drops: %1").arg(detector.dropCount(1)));
    dropCountLabel2->setText(tr("Drops: %1").arg(detector.dropCount(2)));
    // A label is read out by its name, and the count alone would not say whose drops it counts.
    // Set only when it changes: each setting is a notification of its own.
    const QString name1 = tr("Sensor 1 drops: %1").arg(detector.dropCount(1));
    if (dropCountLabel1->accessibleName() != name1)
        dropCountLabel1->setAccessibleName(name1);
    const QString name2 = tr("Sensor 2 drops: %1").arg(detector.dropCount(2));
    if (dropCountLabel2->accessibleName() != name2)
        dropCountLabel2->setAccessibleName(name2);
}

void StoppersWindow::applyAccessibleNames()
{
    // Inside their panels these would otherwise all take the panel's title.
    stoper1Display->setAccessibleName(tr("Sensor 1 stopwatch"));
    stoper2Display->setAccessibleName(tr("Sensor 2 stopwatch"));
    saveIntervals1Button->setAccessibleName(tr("Save sensor 1 intervals"));
    saveIntervals2Button->setAccessibleName(tr("Save sensor 2 intervals"));
    intervalLog1->setAccessibleName(tr("Sensor 1 drop intervals"));
    intervalLog2->setAccessibleName(tr("Sensor 2 drop intervals"));
    showDropCounts();
}

void StoppersWindow::startStoper1()
{
    // An already running stopwatch is left as it is, and its timer is not restarted.
    if (stoper1.isRunning())
        return;
    stoper1.start();
    stoper1Timer->start();
}

void StoppersWindow::startStoper2()
{
    if (stoper2.isRunning())
        return;
    stoper2.start();
    stoper2Timer->start();
}

void StoppersWindow::stopStoper1()
{
    if (!stoper1.isRunning())
        return;
    // Nothing refreshes the display here: it keeps the last tick's text until a drop, a reset or
    // the port mode refreshes it.
    stoper1.stop();
    stoper1Timer->stop();
}

void StoppersWindow::stopStoper2()
{
    if (!stoper2.isRunning())
        return;
    stoper2.stop();
    stoper2Timer->stop();
}

void StoppersWindow::resetStopers()
{
    // The stopwatches are stopped before they are reset, so their timers stop too. The refresh at
    // the end shows zeros and "Drops: 0". The logs are not cleared.
    detector.reset();
    stopStoper1();
    stopStoper2();
    stoper1.reset();
    stoper2.reset();
    updateStoperDisplays();
}

void StoppersWindow::startMeasurement()
{
    detector.startMeasurement();
}

void StoppersWindow::applyComMode(bool useOneCom)
{
    sensor2Panel->setVisible(!useOneCom);
    if (useOneCom) {
        // Setting the box checked fires toggled if it was unchecked, which enables sensor 2 in the
        // detector again.
        detector.resetSensor(2);
        stopStoper2();
        stoper2.reset();
        stoper2Display->setText(zeroStoperText);
        dropCountLabel2->setText(tr("Drops: 0"));
        enableSensor2Check->setChecked(true);
    }
    updateStoperDisplays();
}

void StoppersWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A restore from minimised comes as a spontaneous show event of a window that never
    // stopped being open: the measurement it shows goes on untouched.
    if (event->spontaneous())
        return;
    // The setting is read again, since it may have changed while the window was hidden. Both
    // stopwatches start (no change if already running), even with sensor 2 hidden. The detector's
    // counts are kept.
    applyComMode(AppSettings::useOneCom());
    startStoper1();
    startStoper2();
    intervalLog1->clear();
    intervalLog2->clear();
}

void StoppersWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Drop Timers"));
        // Rebuilt from the slider's value. The sensitivity group is reached through the slider's
        // parent, as no member holds it.
        sensitivityLabel->setText(tr("Sensitivity: %1 mm").arg(sensitivitySlider->value()));
        if (auto *group = qobject_cast<QGroupBox *>(sensitivitySlider->parentWidget()))
            group->setTitle(tr("Drop Sensitivity"));
        enableSensor1Check->setText(tr("Enable Sensor 1"));
        enableSensor2Check->setText(tr("Enable Sensor 2"));
        recountButton->setText(tr("Count Drops Again…"));
        applyAccessibleNames();
        sensor2Panel->setTitle(tr("Sensor 2"));
        // The window's own panels: the re-count dialog retitles its own.
        const QList<QGroupBox *> groups = centralWidget()->findChildren<QGroupBox *>();
        for (QGroupBox *group : groups) {
            if (group->title().contains(QLatin1String("Sensor 1")))
                group->setTitle(tr("Sensor 1"));
        }
    }
    QMainWindow::changeEvent(event);
}

void StoppersWindow::saveIntervals1()
{
    saveIntervals(1);
}

void StoppersWindow::saveIntervals2()
{
    saveIntervals(2);
}

void StoppersWindow::saveIntervals(int sensor)
{
    // IntervalExport::save is given the sensor, the name provider and a builder it calls later.
    // The session time comes from that sensor's stopwatch. The events are the detector's full
    // list, passed as it is together with the sensor number.
    IntervalExport::save(this, sensor, saveFileNameProvider, [this, sensor] {
        // Made after the dialogs: drops detected while they were open are included.
        IntervalExport::Report report;
        report.header.sensitivity = detector.sensitivity();
        report.header.totalDrops = detector.dropCount(sensor);
        report.header.sessionMs = sensor == 1 ? stoper1Elapsed() : stoper2Elapsed();
        report.events = detector.dropEvents();
        return report;
    });
}
