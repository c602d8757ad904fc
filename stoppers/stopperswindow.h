#pragma once

#include "drops/dropdetector.h"
#include "widgets/readoutdisplay.h"
#include "common/refreshpacer.h"
#include "drops/stopwatch.h"

#include <QMainWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class MainWindow;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTextEdit;
class QTimer;

// The "Drop Timers" window: drop sensitivity, and per sensor the drop counter, stopwatch,
// interval log and interval export; and the way to the recordings, where drops are counted again.
class StoppersWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Asks for the name of the file to save; an empty answer cancels.
    using SaveFileNameProvider = std::function<QString(
        QWidget *parent, const QString &caption, const QString &defaultName, const QString &filter)>;

    explicit StoppersWindow(MainWindow *mainWindow, QWidget *parent = nullptr);

    // Called by the main window with every parsed reading of the sensor: its distance, its
    // sensor time as its digits are (negative when they cannot be read) and by when its
    // bytes had arrived (now when not given). A reading without
    // a sensor time is timed now.
    void checkDrop1(qint32 distanceMm);
    void checkDrop2(qint32 distanceMm);
    void checkDrop1(qint32 distanceMm, qint64 sensorTimeMs,
                    std::optional<DropDetector::Stamp> arrival = std::nullopt);
    void checkDrop2(qint32 distanceMm, qint64 sensorTimeMs,
                    std::optional<DropDetector::Stamp> arrival = std::nullopt);

    // Back to no drops and stopped stopwatches at zero; the logs keep their text.
    void resetStopers();
    // The main window has started a measurement: drop detection takes it up afresh, as
    // counting its recording again does (DropDetector::startMeasurement). Counters, history,
    // logs and stopwatches go on.
    void startMeasurement();
    // Single-port mode hides sensor 2 and puts it back to its start.
    void applyComMode(bool useOneCom);

    void startStoper1();
    void startStoper2();
    void stopStoper1();
    void stopStoper2();
    void updateStoperDisplays();

    qint32 sensitivity() const { return detector.sensitivity(); }
    qint32 dropCount1() const { return detector.dropCount(1); }
    qint32 dropCount2() const { return detector.dropCount(2); }
    bool sensor1Enabled() const { return detector.isEnabled(1); }
    bool sensor2Enabled() const { return detector.isEnabled(2); }
    const QList<DropEvent> &dropEvents() const { return detector.dropEvents(); }
    qint64 stoper1Elapsed() const { return stoper1.elapsed().count(); }
    qint64 stoper2Elapsed() const { return stoper2.elapsed().count(); }
    bool isStoper1Running() const { return stoper1.isRunning(); }
    bool isStoper2Running() const { return stoper2.isRunning(); }

    // Where drop times come from; the system's clocks unless replaced.
    void setDropClock(DropDetector::Clock clock);
    // Replaces the save-file dialog of the interval export.
    void setSaveFileNameProvider(SaveFileNameProvider provider);

    QSlider *sensitivitySlider = nullptr;
    QLabel *sensitivityLabel = nullptr;
    QCheckBox *enableSensor1Check = nullptr;
    QCheckBox *enableSensor2Check = nullptr;
    QLabel *dropCountLabel1 = nullptr;
    QLabel *dropCountLabel2 = nullptr;
    ReadoutDisplay *stoper1Display = nullptr;
    ReadoutDisplay *stoper2Display = nullptr;
    QTextEdit *intervalLog1 = nullptr;
    QTextEdit *intervalLog2 = nullptr;
    QPushButton *saveIntervals1Button = nullptr;
    QPushButton *saveIntervals2Button = nullptr;
    QGroupBox *sensor2Panel = nullptr;
    // "Count Drops Again…": the recordings window, which counts at any sensitivity.
    QPushButton *recountButton = nullptr;
    QTimer *stoper1Timer = nullptr;
    QTimer *stoper2Timer = nullptr;

Q_SIGNALS:
    void recordingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void onSensitivityChanged(int sensitivityValue);
    void saveIntervals1();
    void saveIntervals2();
    void updateStoper1Time();
    void updateStoper2Time();

private:
    // The drop counters' texts and what a screen reader calls them.
    void showDropCounts();
    // What a screen reader calls the displays, the logs and the counters.
    void applyAccessibleNames();
    QGroupBox *createSensorPanel(const QString &title, const QString &enableText,
                                 QCheckBox *&enableCheck, QLabel *&dropCountLabel,
                                 ReadoutDisplay *&stoperDisplay, QTextEdit *&intervalLog,
                                 QPushButton *&saveButton);
    // Whether a refresh of `display` would show anywhere.
    bool onScreen(const QWidget *display) const;
    // How often the screen showing `display` shows a new picture; zero when it does not say.
    static std::chrono::nanoseconds framePeriod(const QWidget *display);
    void showOutcome(const DropDetector::Outcome &outcome, QTextEdit *intervalLog);
    void saveIntervals(int sensor);

    // The window that feeds the readings; nothing here calls back into it.
    MainWindow *mainWindow = nullptr;
    DropDetector detector;
    Stopwatch stoper1;
    Stopwatch stoper2;
    RefreshPacer stoper1Pacing;
    RefreshPacer stoper2Pacing;
    SaveFileNameProvider saveFileNameProvider;
};
