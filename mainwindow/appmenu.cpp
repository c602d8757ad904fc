/*
 * Builds one window's menu and relays each trigger as a signal that the owning window answers; the
 * menu itself opens no window. The language entries form an exclusive checkable pair, set from the
 * stored setting. Choosing one asks the main window to switch at run time. When that fails, or no
 * main window remains, the code is stored and a restart is asked for. Saving first asks which
 * sensor to save, unless the app runs in single-port mode, and only when something listens for
 * saveDataRequested.
 */
#include "mainwindow/appmenu.h"

#include "common/appsettings.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>

AppMenu::AppMenu(QMainWindow *owner, MainWindow *target)
    : QObject(owner)
    , window(owner)
    , languageTarget(target)
{
    menu = new QMenu(tr("☰ Menu"), window);
    window->menuBar()->addMenu(menu);

    portSettingsAction = new QAction(tr("Port settings"), window);
    graphAction = new QAction(tr("Graph"), window);
    measurementAction = new QAction(tr("Start measurement"), window);
    saveDataAction = new QAction(tr("Save data to file"), window);
    aboutUsAction = new QAction(tr("About us"), window);
    recordingsAction = new QAction(tr("Recordings"), window);

    connect(portSettingsAction, &QAction::triggered, this, &AppMenu::portSettingsRequested);
    connect(graphAction, &QAction::triggered, this, &AppMenu::graphWindowRequested);
    connect(aboutUsAction, &QAction::triggered, this, &AppMenu::aboutUsRequested);
    connect(recordingsAction, &QAction::triggered, this, &AppMenu::recordingsRequested);
    connect(measurementAction, &QAction::triggered, this, &AppMenu::measurementToggleRequested);
    connect(saveDataAction, &QAction::triggered, this, &AppMenu::requestSaveData);

    languageMenu = new QMenu(tr("Language"), menu);
    englishAction = new QAction(tr("English"), window);
    polishAction = new QAction(tr("Polish"), window);
    // Exclusive group: checking one language entry unchecks the other.
    languageGroup = new QActionGroup(window);
    languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    languageGroup->addAction(englishAction);
    languageGroup->addAction(polishAction);
    connect(englishAction, &QAction::triggered, this, &AppMenu::switchToEnglish);
    connect(polishAction, &QAction::triggered, this, &AppMenu::switchToPolish);
    languageMenu->addAction(englishAction);
    languageMenu->addAction(polishAction);

    menu->addAction(portSettingsAction);
    menu->addAction(graphAction);
    menu->addSeparator();
    menu->addAction(measurementAction);
    menu->addAction(saveDataAction);
    menu->addSeparator();
    menu->addMenu(languageMenu);
    menu->addSeparator();
    menu->addAction(aboutUsAction);
    menu->addAction(recordingsAction);

    const QString language = AppSettings::language();
    englishAction->setCheckable(true);
    polishAction->setCheckable(true);
    // A stored code other than en or pl leaves both entries unchecked.
    englishAction->setChecked(language == QLatin1String("en"));
    polishAction->setChecked(language == QLatin1String("pl"));
}

void AppMenu::setMeasurementRunning(bool running)
{
    // The menu keeps no running state, so the caller must call this on every start and stop for
    // the text to match.
    measurementAction->setText(running ? tr("Stop measurement") : tr("Start measurement"));
}

void AppMenu::switchToEnglish()
{
    switchTo(QStringLiteral("en"), englishAction, polishAction);
}

void AppMenu::switchToPolish()
{
    switchTo(QStringLiteral("pl"), polishAction, englishAction);
}

void AppMenu::switchTo(const QString &code, QAction *chosen, QAction *other)
{
    // languageTarget is a QPointer, so once the main window is destroyed this falls through to
    // storing the code.
    if (languageTarget && languageTarget->switchLanguage(code)) {
        chosen->setChecked(true);
        other->setChecked(false);
        return;
    }
    // Not applicable now: the choice takes effect at the next start.
    AppSettings::setLanguage(code);
    promptRestart();
}

void AppMenu::promptRestart()
{
    QMessageBox::information(window, tr("Language Changed"),
                             tr("Please restart the application for the language change to take effect."),
                             QMessageBox::Ok);
}

int AppMenu::chooseSensorToSave()
{
    // Single-port mode has only sensor 1, so no question is asked.
    if (AppSettings::useOneCom())
        return 1;
    QMessageBox question(QMessageBox::Question, tr("Save data to file"),
                         tr("Which sensor's data do you want to save?"), QMessageBox::NoButton,
                         window);
    QPushButton *sensor1 = question.addButton(tr("Sensor 1"), QMessageBox::AcceptRole);
    QPushButton *sensor2 = question.addButton(tr("Sensor 2"), QMessageBox::AcceptRole);
    QPushButton *cancel = question.addButton(tr("Cancel"), QMessageBox::RejectRole);
    question.setEscapeButton(cancel);
    // exec() blocks until the box closes; Escape counts as Cancel, and any close that is not a
    // sensor button gives 0.
    question.exec();
    if (question.clickedButton() == sensor1)
        return 1;
    if (question.clickedButton() == sensor2)
        return 2;
    return 0;
}

void AppMenu::requestSaveData()
{
    // A window that does not save (the debug window's menu) is not asked which sensor.
    if (!isSignalConnected(QMetaMethod::fromSignal(&AppMenu::saveDataRequested)))
        return;
    // 0 means the question was cancelled, so nothing is emitted.
    const int sensor = chooseSensorToSave();
    if (sensor != 0)
        Q_EMIT saveDataRequested(sensor);
}
