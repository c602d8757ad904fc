#pragma once

// What the window suites share: a clean settings store, the serial ports a test offers,
// answers to modal windows (modalanswer.h) and a stoppers window on a test clock.

#include "app/appsettings.h"
#include "mainwindow/mainwindow.h"
#include "modalanswer.h"
#include "portsettings/portsettings.h"
#include "stoppers/stopperswindow.h"
#include "testclock.h"

#include <QComboBox>
#include <QSettings>
#include <QString>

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

} // namespace TestSupport

// A stoppers window whose drops are timed by a clock the test moves.
struct StoppersFixture
{
    StoppersFixture() { window.setDropClock(clock.function()); }

    TestClock clock;
    StoppersWindow window{nullptr};
};
