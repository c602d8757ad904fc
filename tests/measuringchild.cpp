// The program's main window measuring from one port, in a process of its own, for the tests
// that kill it: measuringchild <device path>. Prints "measuring" once the measurement runs and
// then runs until it is killed. Its settings and recordings go where XDG_CONFIG_HOME and
// XDG_DATA_HOME say.
#include "mainwindow/mainwindow.h"
#include "portsettings/portsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    const QString device = QString::fromLocal8Bit(argv[1]);
    MainWindow window;
    const PortDescriptions ports{{device, QString(), QString(), QString(), device}};
    window.portSettings->setPortSource([ports] { return ports; });
    window.portSettings->refreshPorts();
    window.portSettings->page1.port->setCurrentText(device);
    window.show();
    window.startStopButton->click();
    if (!window.isMeasuring)
        return 1;
    std::fputs("measuring\n", stdout);
    std::fflush(stdout);
    return QApplication::exec();
}
