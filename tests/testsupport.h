#pragma once

// What the window suites share: a clean settings store, the serial ports a test offers,
// answers to modal windows (modalanswer.h), a stoppers window on a test clock and what the
// menu entries that open the main window's other windows must do.

#include "mainwindow/aboutusdialog.h"
#include "mainwindow/appmenu.h"
#include "common/appsettings.h"
#include "graph/graphwindow.h"
#include "mainwindow/mainwindow.h"
#include "modalanswer.h"
#include "portsettings/portsettings.h"
#include "stoppers/stopperswindow.h"
#include "testclock.h"

#include <QAction>
#include <QComboBox>
#include <QSettings>
#include <QString>
#include <QTest>

namespace TestSupport {

// Every suite runs with a settings store of its own (CTest sets XDG_CONFIG_HOME); this
// empties it so that each test starts from the defaults.
inline void resetSettings()
{
    QSettings(QString::fromLatin1(AppSettings::organisation),
              QString::fromLatin1(AppSettings::application)).clear();
}

// Offers exactly these device paths in the port settings' lists and selects them. An empty
// `port1` stands for a system without serial ports; `port2` may be left out.
inline void choosePorts(MainWindow &w, const QString &port1, const QString &port2 = QString())
{
    PortDescriptions ports;
    for (const QString &name : {port1, port2}) {
        if (!name.isEmpty())
            ports.append({name, QString(), QString(), QString(), name});
    }
    w.portSettings->setPortSource([ports] { return ports; });
    w.portSettings->refreshPorts();
    w.portSettings->page1.port->setCurrentText(port1);
    w.portSettings->page2.port->setCurrentText(port2);
}

// What the menu's "Port settings", "Graph" and "About us" must do, whichever window's menu
// it is: open the main window's port settings (answered here), its one graph window (shown
// again, not a second one) and a new About dialog. Closes the graph window at the end.
inline void checkMenuOpensMainWindows(MainWindow &w, AppMenu *menu)
{
    QWidget *modalSeen = nullptr;
    {
        ModalAnswer answer([&modalSeen](QWidget *modal) {
            modalSeen = modal;
            modal->close();
        });
        menu->portSettingsAction->trigger();
        QCOMPARE(answer.answered, 1);
    }
    QCOMPARE(modalSeen, w.portSettings);

    QVERIFY(!w.graphWindow);
    menu->graphAction->trigger();
    QVERIFY(qobject_cast<GraphWindow *>(w.graphWindow.data()));
    QVERIFY(w.graphWindow->isVisible());
    const QWidget *graph = w.graphWindow;
    menu->graphAction->trigger();
    QCOMPARE(w.graphWindow.data(), graph);

    QVERIFY(w.findChildren<AboutUsDialog *>().isEmpty());
    menu->aboutUsAction->trigger();
    const QList<AboutUsDialog *> dialogs = w.findChildren<AboutUsDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    w.graphWindow->close();
}

} // namespace TestSupport

// A stoppers window whose drops are timed by a clock the test moves.
struct StoppersFixture
{
    StoppersFixture() { window.setDropClock(clock.function()); }

    TestClock clock;
    StoppersWindow window{nullptr};
};
