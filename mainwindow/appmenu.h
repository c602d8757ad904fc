#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;

// The "☰ Menu" of a window's menu bar. Its entries become requests that the owning window
// answers; the language entries switch the running interface through the language target.
class AppMenu : public QObject
{
    Q_OBJECT

public:
    // `owner` receives the menu and owns everything built here. `target` applies a language
    // at run time; without one a choice is stored for the next start.
    AppMenu(QMainWindow *owner, MainWindow *target);

    // The measurement entry offers to stop while a measurement runs and to start otherwise.
    void setMeasurementRunning(bool running);

    QMenu *menu = nullptr;
    QMenu *languageMenu = nullptr;
    QActionGroup *languageGroup = nullptr;
    QAction *portSettingsAction = nullptr;
    QAction *graphAction = nullptr;
    QAction *measurementAction = nullptr;
    QAction *saveDataAction = nullptr;
    QAction *aboutUsAction = nullptr;
    QAction *recordingsAction = nullptr;
    QAction *englishAction = nullptr;
    QAction *polishAction = nullptr;

Q_SIGNALS:
    void graphWindowRequested();
    void portSettingsRequested();
    void aboutUsRequested();
    // "Recordings": the recordings window.
    void recordingsRequested();
    // "Start measurement"/"Stop measurement": the window's Start/Stop toggle.
    void measurementToggleRequested();
    // "Save data to file", once the sensor is known (1 or 2).
    void saveDataRequested(int sensor);

private Q_SLOTS:
    void switchToEnglish();
    void switchToPolish();
    void promptRestart();

private:
    void switchTo(const QString &code, QAction *chosen, QAction *other);
    // Which sensor's data to save: 1 in single-port mode; in dual-port mode the user's answer,
    // 0 when the question was cancelled.
    int chooseSensorToSave();
    void requestSaveData();

    QMainWindow *window = nullptr;
    // The debug window's menu may outlive the main window by a moment at shutdown.
    QPointer<MainWindow> languageTarget;
};
