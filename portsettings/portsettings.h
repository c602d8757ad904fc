#pragma once

#include "acquisition/portdescription.h"
#include "acquisition/serialportconfig.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QTabWidget;
class QTextEdit;

// The port and line parameters of port 1 (sensor 1) and port 2 (sensor 2). The selections
// live only in the combo boxes of this one dialog and are read when a measurement starts.
class PortSettings : public QDialog
{
    Q_OBJECT

public:
    // Where the list of ports comes from; the system's serial-port enumeration by default.
    using PortSource = std::function<PortDescriptions()>;

    struct PortPage
    {
        QComboBox *port = nullptr;
        QComboBox *baudRate = nullptr;
        QComboBox *dataBits = nullptr;
        QComboBox *stopBits = nullptr;
        QComboBox *parity = nullptr;
        QComboBox *flowControl = nullptr;
    };

    explicit PortSettings(QWidget *parent = nullptr);

    // The current choices of port 1 or 2; throws std::invalid_argument for any other number.
    SerialPortConfig getPortConfig(int portNumber) const;

    // Shows and enables the "Port 2" page in dual-port mode; otherwise hides and disables it
    // and brings "Port 1" to the front. The hidden page keeps its selections.
    void setDualPortMode(bool dual);

    // Replaces the port enumeration, e.g. to offer device paths the system does not list.
    // Takes effect at the next refresh.
    void setPortSource(PortSource source);

    // The system's serial ports, in enumeration order.
    static PortDescriptions availablePorts();

    QTabWidget *tabWidget = nullptr;
    PortPage page1;
    PortPage page2;
    QPushButton *refreshButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QTextEdit *infoView = nullptr;

public Q_SLOTS:
    void refreshPorts();
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *createPage(const QString &title, PortPage &page);
    void updatePortInfo();
    const PortPage &page(int portNumber) const;

    PortSource portSource;
};
