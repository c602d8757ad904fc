#pragma once

#include "frames/framebatch.h"
#include "rawview/framelog.h"
#include "frames/receivebuffer.h"
#include "frames/sensorstate.h"
#include "acquisition/serialportconfig.h"

#include <QMainWindow>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class AppMenu;
class PacedCall;
class PortStatus;
class PortSettings;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSerialPort;
class QTranslator;
class QVBoxLayout;
class RecordingsWindow;
class SerialAcquisition;
class SessionIndex;
class StoppersWindow;

// The central window: sensor panels, command row and the owner of the measurement state.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Loads, installs and stores the catalogue for `code` and retranslates the running UI.
    // Returns false (and leaves no run-time translator installed) when it cannot be loaded.
    bool switchLanguage(const QString &code);
    void retranslateUi();

    // Text with frames, such as a single simulated frame, arriving now: updates the sensor
    // from its first frame and hands every frame, in order, to drop detection with its sensor
    // time. Drop detection places it by the sensor time where that sensor's clock holds.
    void parseSensor1(const QString &text);
    void parseSensor2(const QString &text);

    using Parser = void (MainWindow::*)(const QString &);
    // Cuts the complete frames out of `buffer`, records them in `rawView` and hands the batch
    // to the sensor of `parser`. The serial ports do the cutting on their reader thread, which
    // holds their buffers while a measurement runs; this is for text received on the GUI thread.
    void extractFrames(ReceiveBuffer &buffer, FrameLog &rawView, Parser parser);

    // Start/Stop: opens port 1 (and port 2 in dual-port mode) or closes them. The toggle
    // only turns to "Stop" when the ports could be opened.
    void toggleMeasurement();

    // "Save data 1"/"Save data 2": writes the frames received on port `sensor` (1 or 2) to a
    // CSV file the user picks. Throws std::invalid_argument for any other number.
    void saveSensorData(int sensor);

    // Frames of a measurement that a crash ended have come back into the raw views: the status
    // bar says how many, and that "Save data" exports them, until the next measurement starts.
    void showRecoveredFrames(qint64 frames);

    // Control+0 with no other modifier opens the debug window; every other key does nothing.
    static bool isDebugShortcut(int key, Qt::KeyboardModifiers modifiers);

    // The translator of the latest successful run-time switch, or null.
    static QTranslator *runtimeTranslator();

    bool isReading = false;
    SensorState sensor1;
    SensorState sensor2;
    FrameLog rawView1;
    FrameLog rawView2;

public Q_SLOTS:
    void onComModeChanged(int id);
    // Creates the stoppers window on first use, brings it to the front and toggles the
    // measurement.
    void openStoppersWindow();
    // Shows the graph window, creating it first if none is open.
    void openGraphWindow();
    // A new modeless About dialog per request; it deletes itself when closed.
    void showAboutUsDialog();
    // Runs the port settings dialog (modal).
    void openPortSettings();
    // Creates the recordings window on first use and brings it to the front; opened anew, it
    // counts at the live sensitivity.
    void openRecordingsWindow();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A batch of the serial ports: into its raw view, the panel and drop detection.
    void takeBatch(const FrameBatch &batch);
    // Updates the sensor from the first reading and hands every reading, in order, to drop
    // detection with when it arrived (now, without `arrivals`).
    void takeReadings(int sensor, const QList<FrameParser::Reading> &readings,
                      const std::vector<FrameBatch::Stamp> &arrivals);
    void refreshPanels();
    QGroupBox *createSensorPanel(const QString &title, QLineEdit *&distanceEdit,
                                 QLineEdit *&timeEdit, QLabel *&timeLabel);
    QString captionText() const;
    // What a screen reader calls the fields that show readings, and the banner.
    void applyAccessibleNames();

    void onDualPortToggled(int state);
    void applyPortMode(bool useOneCom);
    void setAlwaysOnTop(int state);
    // Creates the debug window if none is open and brings it to the front.
    void openDebugWindow();

    // Returns whether every port of the stored mode could be opened; on failure the user has
    // been warned and nothing is left open.
    bool startReading();
    void stopReading();
    // Opens port `number` on the reader thread; warns and returns null when it cannot.
    QSerialPort *openPort(const SerialPortConfig &config, int number);
    void reportOpenFailure(const QString &portName, const QString &errorString);
    void setMenuMeasurementRunning(bool running);
    // The recording being written now (none: empty), for the recordings window.
    void setLiveRecording(const QString &path, std::shared_ptr<const SessionIndex> index);

    QWidget *centralArea = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    // Keeps the stoppers window until the main window goes, also after closing has cleared
    // `stoppersWindow`.
    std::unique_ptr<StoppersWindow> stoppersWindowOwner;
    // The same for the recordings window.
    std::unique_ptr<RecordingsWindow> recordingsWindowOwner;
    QString liveRecordingPath;
    std::shared_ptr<const SessionIndex> liveRecordingIndex;
    // The sensor panels show the latest reading at once after a quiet spell, then at most
    // once per interval.
    static constexpr std::chrono::milliseconds panelRefreshInterval{40};
    PacedCall *panelRefresh = nullptr;
    bool panel1Stale = false;
    bool panel2Stale = false;
    // Reads the serial ports on a thread of its own.
    SerialAcquisition *acquisition = nullptr;
    PortStatus *portStatus = nullptr;

public:
    QPointer<QWidget> debugWindow;
    QPointer<QWidget> graphWindow;
    AppMenu *appMenu = nullptr;
    StoppersWindow *stoppersWindow = nullptr;
    RecordingsWindow *recordingsWindow = nullptr;
    PortSettings *portSettings = nullptr;

    QCheckBox *dualPortCheck = nullptr;
    QPushButton *portSettingsButton = nullptr;
    QPushButton *showGraphButton = nullptr;
    QPushButton *startStopButton = nullptr;
    QPushButton *saveData1Button = nullptr;
    QPushButton *saveData2Button = nullptr;
    QPushButton *clearGraphButton = nullptr;
    QPushButton *stoppersButton = nullptr;
    QLineEdit *distanceEdit1 = nullptr;
    QLineEdit *distanceEdit2 = nullptr;
    QLineEdit *timeEdit1 = nullptr;
    QLineEdit *timeEdit2 = nullptr;
    // The open ports while reading. They live on the reader thread: the GUI thread only
    // tells by them which ports are open.
    QSerialPort *serialPort1 = nullptr;
    QSerialPort *serialPort2 = nullptr;
    bool isMeasuring = false;
    QLabel *captionLabel = nullptr;
    QGroupBox *sensor2Group = nullptr;
    QLabel *timeLabel1 = nullptr;
    QLabel *timeLabel2 = nullptr;
    QCheckBox *alwaysOnTopCheck = nullptr;
    QLabel *bannerLabel = nullptr;
    // While a measurement runs the reader holds the text of these; what is left at the stop
    // comes back here and is the start of the next measurement's text.
    ReceiveBuffer buffer1;
    ReceiveBuffer buffer2;
};
