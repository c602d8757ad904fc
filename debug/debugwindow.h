#pragma once

#include <QMainWindow>
#include <QPointer>

#include <chrono>

class AppMenu;
class FrameLog;
class MainWindow;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// Hidden diagnostic window: the global time, mirrors of the main window's raw frame views,
// a stopwatch reset and a simulated feed that hands frames to the main window's parsers.
class DebugWindow : public QMainWindow
{
    Q_OBJECT

public:
    // A null main window leaves every operation doing nothing.
    explicit DebugWindow(MainWindow *mainWindow, QWidget *parent = nullptr);

    static constexpr std::chrono::milliseconds displayInterval{50};
    static constexpr std::chrono::milliseconds fakeDataInterval{100};
    // A mirror keeps this many of the latest frames of its raw view, with the empty lines
    // between their batches; older frames leave the mirror (never the raw view).
    static constexpr int mirroredFrames = 10000;

    QPointer<MainWindow> mainWindow;
    AppMenu *appMenu = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *globalTimeLabel = nullptr;
    QPlainTextEdit *streamView1 = nullptr;
    QPlainTextEdit *streamView2 = nullptr;
    QLabel *streamLabel1 = nullptr;
    QLabel *streamLabel2 = nullptr;
    QPushButton *resetStopwatchesButton = nullptr;
    QPushButton *fakeDataButton = nullptr;
    QGroupBox *rawDataGroup2 = nullptr;
    QTimer *displayTimer = nullptr;
    QTimer *fakeDataTimer = nullptr;

public Q_SLOTS:
    // Global time and the new lines of both raw views.
    void updateDisplays();
    void handleFakeDataButton();
    // One simulated frame per sensor: sensor 1 always, sensor 2 in dual-port mode.
    void onFakeDataTimeout();
    void updateUIForComMode(bool useOneCom);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void retranslateUi();
    void updateGlobalTime(qint32 ms);
    void nameGlobalTime();
    void resetStopwatches();
    void connectMenu();
    // How much of a raw view a mirror has taken, and where in the raw view the mirror's
    // text begins.
    struct MirrorState
    {
        qsizetype seen = 0;
        qsizetype start = 0;
    };
    // Appends what `log` gained since the last call to `view` and scrolls it to the bottom;
    // nothing when it gained nothing.
    static void mirror(const FrameLog &log, QPlainTextEdit *view, MirrorState &state);

    QGroupBox *globalTimeGroup = nullptr;
    QGroupBox *rawDataGroup1 = nullptr;
    MirrorState mirrored1;
    MirrorState mirrored2;
    qint32 fakeTime = 0;
    bool fakeDataRunning = false;
};
