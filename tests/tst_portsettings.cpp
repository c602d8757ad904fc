/*
 * Drives the PortSettings dialog through its public widgets. The tests cover the built layout and
 * labels, the combo contents and defaults, and how combo choices become a SerialPortConfig. They
 * also cover the error for a port number other than 1 or 2, hiding the second tab in single-port
 * mode, how MainWindow owns and opens the dialog, port refresh through an injected PortSource, the
 * information panel and retranslation. Port lists come from fixedPorts, so refreshPorts never
 * depends on the machine's real ports. init resets stored settings before each test, and the
 * Polish tests remove their translator before returning.
 */
#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "mainwindow/mainwindow.h"
#include "portsettings/portsettings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include <stdexcept>

namespace {

// A port with a fixed description and manufacturer, no serial number, and a location of /dev/
// followed by the name.
PortDescription port(const QString &name)
{
    return {name, QStringLiteral("USB Serial"), QStringLiteral("FTDI"), QString(), QStringLiteral("/dev/") + name};
}

// The list is captured by value, so the source outlives the caller's temporary and returns the
// same ports on every refresh.
PortSettings::PortSource fixedPorts(const PortDescriptions &ports)
{
    return [ports] { return ports; };
}

QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Row labels of one page, top to bottom.
QStringList rowLabels(const QWidget *page)
{
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (QLayoutItem *item = grid->itemAtPosition(row, 0))
            texts.append(qobject_cast<QLabel *>(item->widget())->text());
    }
    return texts;
}

} // namespace

class TestPortSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every test function, so settings saved by one test cannot change the
    // next test's defaults.
    void init();
    void construction();
    void defaults_data();
    void defaults();
    void config_data();
    void config();
    void badPortNumber_data();
    void badPortNumber();
    void dualPortMode();
    void mainWindowAppliesMode();
    void cancelKeepsChanges();
    void refreshKeepsChoices();
    void refreshButton();
    void noPorts();
    void panelShowsDeviceTextLiterally();
    void languageSwitch();
    void polishPanel();
};

void TestPortSettings::init()
{
    TestSupport::resetSettings();
}

void TestPortSettings::construction()
{
    PortSettings dialog;
    QCOMPARE(dialog.minimumWidth(), 450);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Setup"));
    QCOMPARE(dialog.tabWidget->count(), 2);
    QCOMPARE(dialog.tabWidget->tabText(0), QStringLiteral("Port 1"));
    QCOMPARE(dialog.tabWidget->tabText(1), QStringLiteral("Port 2"));
    QCOMPARE(dialog.refreshButton->text(), QStringLiteral("Refresh"));
    QCOMPARE(dialog.okButton->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.cancelButton->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog.infoView->isReadOnly());
    QCOMPARE(dialog.infoView->minimumHeight(), 150);

    const QStringList labels{QStringLiteral("Port"), QStringLiteral("Baud rate"), QStringLiteral("Data bits"),
        QStringLiteral("Stop bits"), QStringLiteral("Parity"), QStringLiteral("Flow control")};
    for (int tab = 0; tab < 2; ++tab) {
        QWidget *page = dialog.tabWidget->widget(tab);
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        // Row 0 holds the bold page heading, which rowLabels also returns; hence mid(1) below,
        // which compares only the six setting labels.
        auto *heading = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget());
        QCOMPARE(heading->text(), QStringLiteral("<b>Port %1 Settings</b>").arg(tab + 1));
        QCOMPARE(rowLabels(page).mid(1), labels);
    }

    // Layout: tabs, Refresh, heading, panel, then the OK/Cancel row.
    QLayout *layout = dialog.layout();
    QCOMPARE(layout->itemAt(0)->widget(), dialog.tabWidget);
    QCOMPARE(layout->itemAt(1)->widget(), dialog.refreshButton);
    QCOMPARE(qobject_cast<QLabel *>(layout->itemAt(2)->widget())->text(),
             QStringLiteral("<b>Connected Serial Ports Information:</b>"));
    QCOMPARE(layout->itemAt(3)->widget(), dialog.infoView);
    // Item 4 is a nested layout rather than a widget, and it holds OK and then Cancel.
    QLayout *buttons = layout->itemAt(4)->layout();
    QCOMPARE(buttons->itemAt(0)->widget(), dialog.okButton);
    QCOMPARE(buttons->itemAt(1)->widget(), dialog.cancelButton);
}

void TestPortSettings::defaults_data()
{
    QTest::addColumn<int>("portNumber");
    QTest::newRow("port 1") << 1;
    QTest::newRow("port 2") << 2;
}

void TestPortSettings::defaults()
{
    QFETCH(int, portNumber);
    PortSettings dialog;
    // Both pages are built alike, so the same checks run on whichever page this row selects.
    const PortSettings::PortPage &page = portNumber == 1 ? dialog.page1 : dialog.page2;
    QCOMPARE(items(page.baudRate), (QStringList{QStringLiteral("9600"), QStringLiteral("19200"),
        QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")}));
    QCOMPARE(items(page.dataBits), (QStringList{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
    QCOMPARE(items(page.stopBits), (QStringList{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}));
    QCOMPARE(items(page.parity), (QStringList{QStringLiteral("None"), QStringLiteral("Even"),
        QStringLiteral("Odd"), QStringLiteral("Mark"), QStringLiteral("Space")}));
    QCOMPARE(items(page.flowControl), (QStringList{QStringLiteral("None"), QStringLiteral("Software"),
        QStringLiteral("Hardware")}));
    QCOMPARE(page.baudRate->currentText(), QStringLiteral("115200"));
    QCOMPARE(page.dataBits->currentText(), QStringLiteral("8"));
    QCOMPARE(page.stopBits->currentText(), QStringLiteral("1"));
    QCOMPARE(page.parity->currentText(), QStringLiteral("None"));
    QCOMPARE(page.flowControl->currentText(), QStringLiteral("Hardware"));
    // No combo is editable, so only the listed values can ever be current.
    for (const QComboBox *combo : {page.port, page.baudRate, page.dataBits, page.stopBits, page.parity,
                                   page.flowControl})
        QVERIFY(!combo->isEditable());

    // The defaults read back as 115200 baud, 8 data bits, 1 stop bit, no parity and hardware flow
    // control.
    const SerialPortConfig config = dialog.getPortConfig(portNumber);
    QCOMPARE(config.baudRate, 115200);
    QCOMPARE(config.dataBits, QSerialPort::Data8);
    QCOMPARE(config.stopBits, QSerialPort::OneStop);
    QCOMPARE(config.parity, QSerialPort::NoParity);
    QCOMPARE(config.flowControl, QSerialPort::HardwareControl);
}

void TestPortSettings::config_data()
{
    QTest::addColumn<int>("portNumber");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    // Parity and flow control are set by index, not text, because their texts are translated;
    // parity indexes run None, Even, Odd, Mark, Space, and flow indexes run None, Software,
    // Hardware.
    QTest::addColumn<int>("parityIndex");
    QTest::addColumn<int>("flowIndex");
    QTest::addColumn<qint32>("baudRate");
    QTest::addColumn<QSerialPort::DataBits>("expectedDataBits");
    QTest::addColumn<QSerialPort::StopBits>("expectedStopBits");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QSerialPort::FlowControl>("flowControl");

    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    // The 1.5 item maps to OneAndHalfStop, the only stop-bit text that is not a whole number.
    QTest::newRow("1.5 stop bits") << 1 << s("115200") << s("8") << s("1.5") << 0 << 2 << 115200
        << QSerialPort::Data8 << QSerialPort::OneAndHalfStop << QSerialPort::NoParity << QSerialPort::HardwareControl;
    QTest::newRow("odd parity") << 1 << s("115200") << s("8") << s("1") << 2 << 2 << 115200
        << QSerialPort::Data8 << QSerialPort::OneStop << QSerialPort::OddParity << QSerialPort::HardwareControl;
    QTest::newRow("software flow control") << 1 << s("115200") << s("8") << s("1") << 0 << 1 << 115200
        << QSerialPort::Data8 << QSerialPort::OneStop << QSerialPort::NoParity << QSerialPort::SoftwareControl;
    QTest::newRow("9600 7E2, no flow control") << 1 << s("9600") << s("7") << s("2") << 1 << 0 << 9600
        << QSerialPort::Data7 << QSerialPort::TwoStop << QSerialPort::EvenParity << QSerialPort::NoFlowControl;
    QTest::newRow("port 2: 19200 6 data bits, mark") << 2 << s("19200") << s("6") << s("1") << 3 << 2 << 19200
        << QSerialPort::Data6 << QSerialPort::OneStop << QSerialPort::MarkParity << QSerialPort::HardwareControl;
    QTest::newRow("port 2: 38400, space") << 2 << s("38400") << s("8") << s("2") << 4 << 1 << 38400
        << QSerialPort::Data8 << QSerialPort::TwoStop << QSerialPort::SpaceParity << QSerialPort::SoftwareControl;
    QTest::newRow("port 2: 57600") << 2 << s("57600") << s("8") << s("1") << 0 << 0 << 57600
        << QSerialPort::Data8 << QSerialPort::OneStop << QSerialPort::NoParity << QSerialPort::NoFlowControl;
}

void TestPortSettings::config()
{
    QFETCH(int, portNumber);
    QFETCH(QString, baud);
    QFETCH(QString, dataBits);
    QFETCH(QString, stopBits);
    QFETCH(int, parityIndex);
    QFETCH(int, flowIndex);

    PortSettings dialog;
    // Two ports on a first refresh put ttyUSB0 on port 1 and ttyUSB1 on port 2, which the portName
    // check below relies on.
    dialog.setPortSource(fixedPorts({port(QStringLiteral("ttyUSB0")), port(QStringLiteral("ttyUSB1"))}));
    dialog.refreshPorts();
    const PortSettings::PortPage &page = portNumber == 1 ? dialog.page1 : dialog.page2;
    const PortSettings::PortPage &other = portNumber == 1 ? dialog.page2 : dialog.page1;
    page.baudRate->setCurrentText(baud);
    page.dataBits->setCurrentText(dataBits);
    page.stopBits->setCurrentText(stopBits);
    page.parity->setCurrentIndex(parityIndex);
    page.flowControl->setCurrentIndex(flowIndex);

    const SerialPortConfig config = dialog.getPortConfig(portNumber);
    QCOMPARE(config.portName, portNumber == 1 ? QStringLiteral("ttyUSB0") : QStringLiteral("ttyUSB1"));
    QTEST(config.baudRate, "baudRate");
    QTEST(config.dataBits, "expectedDataBits");
    QTEST(config.stopBits, "expectedStopBits");
    QTEST(config.parity, "parity");
    QTEST(config.flowControl, "flowControl");

    // The other page is untouched.
    QCOMPARE(other.baudRate->currentText(), QStringLiteral("115200"));
    // getPortConfig for the other page still yields the defaults, so setting one page never writes
    // the other.
    const SerialPortConfig untouched = dialog.getPortConfig(portNumber == 1 ? 2 : 1);
    QCOMPARE(untouched.baudRate, 115200);
    QCOMPARE(untouched.parity, QSerialPort::NoParity);
    QCOMPARE(untouched.flowControl, QSerialPort::HardwareControl);
}

void TestPortSettings::badPortNumber_data()
{
    QTest::addColumn<int>("portNumber");
    QTest::newRow("0") << 0;
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
}

// getPortConfig throws std::invalid_argument with this exact message for 0, 3 and -1; QFAIL is
// reached only if no exception comes.
void TestPortSettings::badPortNumber()
{
    QFETCH(int, portNumber);
    PortSettings dialog;
    try {
        dialog.getPortConfig(portNumber);
        QFAIL("no exception");
    } catch (const std::invalid_argument &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Port number must be 1 or 2"));
    }
}

void TestPortSettings::dualPortMode()
{
    PortSettings dialog;
    dialog.page2.baudRate->setCurrentText(QStringLiteral("9600"));
    // Tab 2 is made current first, to show that leaving dual mode moves the view back to tab 0.
    dialog.tabWidget->setCurrentIndex(1);

    dialog.setDualPortMode(false);
    QCOMPARE(dialog.tabWidget->currentIndex(), 0);
    QVERIFY(!dialog.tabWidget->isTabVisible(1));
    QVERIFY(!dialog.tabWidget->isTabEnabled(1));
    QVERIFY(dialog.tabWidget->isTabVisible(0));

    // Turning dual mode back on shows and enables tab 2 again without resetting its choices: the
    // 9600 set earlier still reaches getPortConfig(2).
    dialog.setDualPortMode(true);
    QVERIFY(dialog.tabWidget->isTabVisible(1));
    QVERIFY(dialog.tabWidget->isTabEnabled(1));
    QCOMPARE(dialog.page2.baudRate->currentText(), QStringLiteral("9600"));
    QCOMPARE(dialog.getPortConfig(2).baudRate, 9600);
}

void TestPortSettings::mainWindowAppliesMode()
{
    // The main window builds one PortSettings as its child and starts in single-port mode with tab
    // 2 hidden; each click on the dual-port check box flips that.
    MainWindow w;
    QVERIFY(w.portSettings);
    QCOMPARE(w.portSettings->parent(), &w);
    QVERIFY(!w.portSettings->tabWidget->isTabVisible(1));
    w.dualPortCheck->click();
    QVERIFY(w.portSettings->tabWidget->isTabVisible(1));
    QVERIFY(w.portSettings->tabWidget->isTabEnabled(1));
    w.dualPortCheck->click();
    QVERIFY(!w.portSettings->tabWidget->isTabVisible(1));
}

// Opened from the main window's button; Cancel closes without undoing anything.
void TestPortSettings::cancelKeepsChanges()
{
    MainWindow w;
    // The window is shown and exposed before its button opens the dialog as a modal.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString shownTitle;
    // The callback gets the modal window and ignores anything that is not a PortSettings; for the
    // dialog it records the title, changes baud rate and parity on page 1, then presses Cancel.
    ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<PortSettings *>(modal);
        if (!dialog)
            return;
        shownTitle = dialog->windowTitle();
        dialog->page1.baudRate->setCurrentText(QStringLiteral("57600"));
        dialog->page1.parity->setCurrentIndex(2);
        dialog->cancelButton->click();
    });
    w.portSettingsButton->click();
    QCOMPARE(answer.answered, 1);
    QCOMPARE(shownTitle, QStringLiteral("Setup"));
    // Cancel hides the dialog but leaves the edits in place: parity index 2 is Odd.
    QVERIFY(!w.portSettings->isVisible());
    QCOMPARE(w.portSettings->getPortConfig(1).baudRate, 57600);
    QCOMPARE(w.portSettings->getPortConfig(1).parity, QSerialPort::OddParity);
}

void TestPortSettings::refreshKeepsChoices()
{
    PortSettings dialog;
    const QString com3 = QStringLiteral("COM3");
    const QString com5 = QStringLiteral("COM5");
    dialog.setPortSource(fixedPorts({port(com3), port(com5)}));
    // A first refresh gives port 1 the first port and port 2 the second.
    dialog.refreshPorts();
    QCOMPARE(items(dialog.page1.port), (QStringList{com3, com5}));
    QCOMPARE(items(dialog.page2.port), (QStringList{com3, com5}));
    QCOMPARE(dialog.page1.port->currentText(), com3);
    QCOMPARE(dialog.page2.port->currentText(), com5);

    dialog.page1.port->setCurrentText(com5);
    dialog.page2.port->setCurrentText(com3);
    // The swapped choices survive a refresh because they are matched by name, not by index.
    dialog.refreshPorts();
    QCOMPARE(dialog.getPortConfig(1).portName, com5);
    QCOMPARE(dialog.getPortConfig(2).portName, com3);

    // COM5 is gone: port 1 falls back to the first port, which port 2 already has; there is
    // no other port to move port 2 to.
    dialog.setPortSource(fixedPorts({port(com3)}));
    dialog.refreshPorts();
    QCOMPARE(dialog.getPortConfig(1).portName, com3);
    QCOMPARE(dialog.getPortConfig(2).portName, com3);
}

void TestPortSettings::refreshButton()
{
    PortSettings dialog;
    dialog.setPortSource(fixedPorts({port(QStringLiteral("ttyACM0"))}));
    // The Refresh button runs the same refresh as refreshPorts, filling both combos and the panel;
    // the plain text drops the bold tags, leaving "Port: ttyACM0".
    dialog.refreshButton->click();
    QCOMPARE(items(dialog.page1.port), QStringList{QStringLiteral("ttyACM0")});
    QVERIFY(dialog.infoView->toPlainText().contains(QStringLiteral("Port: ttyACM0")));
}

void TestPortSettings::noPorts()
{
    PortSettings dialog;
    dialog.setPortSource(fixedPorts({}));
    // With no ports, both combos are empty, portName is empty for both pages, and the panel shows
    // only the no-ports message.
    dialog.refreshPorts();
    QCOMPARE(dialog.page1.port->count(), 0);
    QCOMPARE(dialog.page2.port->count(), 0);
    QCOMPARE(dialog.infoView->toPlainText(), QStringLiteral("No serial ports detected"));
    QVERIFY(dialog.getPortConfig(1).portName.isEmpty());
    QVERIFY(dialog.getPortConfig(2).portName.isEmpty());
}

// What a device calls itself is shown as text, never interpreted as markup.
void TestPortSettings::panelShowsDeviceTextLiterally()
{
    PortSettings dialog;
    dialog.setPortSource(fixedPorts({{QStringLiteral("COM7"), QStringLiteral("<i>Evil</i> adapter"),
                                      QStringLiteral("<a href='x'>ACME</a>"), QStringLiteral("S&N"),
                                      QStringLiteral("<table>")}}));
    // The panel gets the device text escaped, so its plain text shows the raw tags and the
    // ampersand instead of rendering them.
    dialog.refreshPorts();
    const QString text = dialog.infoView->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Description: <i>Evil</i> adapter")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Manufacturer: <a href='x'>ACME</a>")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Serial Number: S&N")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Location: <table>")), qPrintable(text));
}

void TestPortSettings::languageSwitch()
{
    PortSettings dialog;
    dialog.page1.parity->setCurrentIndex(3);      // Mark
    dialog.page1.flowControl->setCurrentIndex(1); // Software
    dialog.page2.parity->setCurrentIndex(2);      // Odd

    // The Polish catalogue is loaded from LanguageChoice's path, and a LanguageChange event is
    // then sent by hand to the dialog that is already built.
    QTranslator polish;
    QVERIFY(polish.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&polish);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Konfiguracja"));
    QCOMPARE(dialog.refreshButton->text(), QStringLiteral("Odśwież"));
    QCOMPARE(dialog.cancelButton->text(), QStringLiteral("Anuluj"));
    // Combo items are retranslated in place and keep their positions, so the current indexes set
    // above stay where they were.
    QCOMPARE(items(dialog.page1.parity), (QStringList{QStringLiteral("Brak"), QStringLiteral("Parzysta"),
        QStringLiteral("Nieparzysta"), QStringLiteral("Mark"), QStringLiteral("Space")}));
    QCOMPARE(dialog.page1.parity->currentIndex(), 3);
    QCOMPARE(dialog.page1.flowControl->currentText(), QStringLiteral("Programowa"));
    QCOMPARE(dialog.page2.parity->currentText(), QStringLiteral("Nieparzysta"));
    // Page 2's flow control was left at its Hardware default and now reads in Polish.
    QCOMPARE(dialog.page2.flowControl->currentText(), QStringLiteral("Sprzętowa"));
    // Row labels keep the language they were built in.
    QCOMPARE(rowLabels(dialog.tabWidget->widget(0)).at(5), QStringLiteral("Parity"));
    // Chosen by position, so the translated texts map as before.
    QCOMPARE(dialog.getPortConfig(1).parity, QSerialPort::MarkParity);
    QCOMPARE(dialog.getPortConfig(1).flowControl, QSerialPort::SoftwareControl);
    QCOMPARE(dialog.getPortConfig(2).parity, QSerialPort::OddParity);
    // The translator is removed, then installed again so that the next dialog is built under
    // Polish from the start.
    QCoreApplication::removeTranslator(&polish);

    // Built under Polish, a dialog's labels and defaults are Polish too.
    QCoreApplication::installTranslator(&polish);
    // Built under Polish, the row labels and default texts come out in Polish, and the Hardware
    // default still maps to HardwareControl by position.
    PortSettings built;
    QCOMPARE(rowLabels(built.tabWidget->widget(0)).at(5), QStringLiteral("Parzystość"));
    QCOMPARE(built.page1.flowControl->currentText(), QStringLiteral("Sprzętowa"));
    QCOMPARE(built.getPortConfig(1).flowControl, QSerialPort::HardwareControl);
    QCoreApplication::removeTranslator(&polish);
}

// Under Polish, the N/A placeholder and the no-ports message are translated, while field labels
// such as Description stay in English.
void TestPortSettings::polishPanel()
{
    QTranslator polish;
    QVERIFY(polish.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&polish);
    PortSettings dialog;
    dialog.setPortSource(fixedPorts({{QStringLiteral("COM3"), QString(), QString(), QString(), QString()}}));
    dialog.refreshPorts();
    const QString text = dialog.infoView->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Description: Brak danych")), qPrintable(text));
    // Description, manufacturer and serial number are empty and each shows the placeholder, while
    // the empty location shows none, which makes three.
    QCOMPARE(text.count(QStringLiteral("Brak danych")), 3);
    QVERIFY2(text.contains(QStringLiteral("Port: COM3")), qPrintable(text));
    dialog.setPortSource(fixedPorts({}));
    dialog.refreshPorts();
    QCOMPARE(dialog.infoView->toPlainText(), QStringLiteral("Nie wykryto portów szeregowych"));
    // Removed so that later tests build English dialogs.
    QCoreApplication::removeTranslator(&polish);
}

// QTEST_MAIN creates a QApplication, which the dialog and main window widgets need.
QTEST_MAIN(TestPortSettings)
#include "tst_portsettings.moc"
