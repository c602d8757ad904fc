/*
 * Builds a dialog with one tab of combo boxes per port, fills the two port lists from a
 * replaceable port source, and turns the current selections into a SerialPortConfig when asked. A
 * refresh keeps earlier port choices where PortChoice allows and redraws the info panel. Parity
 * and flow control are mapped by list position, data and stop bits by their text, and
 * retranslateUi() refills the translated lists without moving their selection. The pages must be
 * built before the first refresh, since refreshPorts() and retranslateUi() use their combo
 * pointers directly.
 */
#include "portsettings/portsettings.h"

#include "acquisition/portchoice.h"
#include "acquisition/portinfotext.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>

namespace {

// Parity and flow control are chosen by position, so the translated texts may be anything.
constexpr std::array<QSerialPort::Parity, 5> parityByIndex{QSerialPort::NoParity,
    QSerialPort::EvenParity, QSerialPort::OddParity, QSerialPort::MarkParity,
    QSerialPort::SpaceParity};
// The order here must match the items that createPage() and retranslateUi() put into the
// flow-control combo, and likewise for parityByIndex above.
constexpr std::array<QSerialPort::FlowControl, 3> flowControlByIndex{
    QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl};

// An index outside the array gives its first entry: an empty combo reports -1, so parity falls
// back to NoParity and flow control to NoFlowControl.
template<std::size_t N, typename T>
T byIndex(const std::array<T, N> &values, int index)
{
    return index >= 0 && std::size_t(index) < N ? values[std::size_t(index)] : values[0];
}

// Only the exact texts "6" and "7" pick those widths; any other text, "8" included, gives Data8.
QSerialPort::DataBits dataBitsFromText(const QString &text)
{
    if (text == QLatin1String("6"))
        return QSerialPort::Data6;
    if (text == QLatin1String("7"))
        return QSerialPort::Data7;
    return QSerialPort::Data8;
}

// "1.5" and "2" pick those stop bits; anything else gives OneStop.
QSerialPort::StopBits stopBitsFromText(const QString &text)
{
    if (text == QLatin1String("1.5"))
        return QSerialPort::OneAndHalfStop;
    if (text == QLatin1String("2"))
        return QSerialPort::TwoStop;
    return QSerialPort::OneStop;
}

// Clears and refills a combo whose items are translated, keeping the selected position.
void refill(QComboBox *combo, const QStringList &items)
{
    // clear() resets the selection to -1, so the position is read first; restoring it keeps, for
    // example, position 2 ("Hardware") selected whatever the new texts say.
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index);
}

} // namespace

PortSettings::PortSettings(QWidget *parent)
    : QDialog(parent)
    , portSource(&PortSettings::availablePorts)
{
    setMinimumWidth(450);
    auto *layout = new QVBoxLayout(this);

    // createPage() stores the new combos in page1 and page2, which everything below relies on.
    tabWidget = new QTabWidget(this);
    const QString title1 = tr("Port 1");
    const QString title2 = tr("Port 2");
    tabWidget->addTab(createPage(title1, page1), title1);
    tabWidget->addTab(createPage(title2, page2), title2);
    layout->addWidget(tabWidget);

    // The buttons are created without text; retranslateUi() at the end gives them their captions.
    refreshButton = new QPushButton(this);
    layout->addWidget(refreshButton);
    connect(refreshButton, &QPushButton::clicked, this, &PortSettings::refreshPorts);

    auto *heading = new QLabel(tr("<b>Connected Serial Ports Information:</b>"), this);
    heading->setTextFormat(Qt::RichText);
    layout->addWidget(heading);

    infoView = new QTextEdit(this);
    infoView->setReadOnly(true);
    infoView->setMinimumHeight(150);
    layout->addWidget(infoView);

    auto *buttons = new QHBoxLayout;
    okButton = new QPushButton(this);
    cancelButton = new QPushButton(this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Needs the pages and infoView built above, as it dereferences their pointers.
    refreshPorts();
    retranslateUi();
}

QWidget *PortSettings::createPage(const QString &title, PortPage &page)
{
    // Created without a parent; addTab() makes the tab widget its owner.
    auto *widget = new QWidget;
    auto *grid = new QGridLayout(widget);
    // The title arrives already translated from the constructor.
    auto *heading = new QLabel(QStringLiteral("<b>%1 %2</b>").arg(title, tr("Settings")), widget);
    grid->addWidget(heading, 0, 0, 1, 2);

    int row = 1;
    const auto addRow = [&](const QString &label, const QStringList &items, const QString &current) {
        auto *combo = new QComboBox(widget);
        combo->addItems(items);
        // Selects the item whose text matches; an empty `current` leaves the first item, if any,
        // selected.
        if (!current.isEmpty())
            combo->setCurrentText(current);
        // A list is otherwise read out by its current entry alone: the label names it, as its
        // name where the platform takes one and as its labelling relation (AT-SPI).
        combo->setAccessibleName(label);
        auto *caption = new QLabel(label, widget);
        caption->setBuddy(combo);
        // Each call takes the next row, so the rows appear in call order below the heading at row
        // 0.
        grid->addWidget(caption, row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
        return combo;
    };
    // Starts empty; refreshPorts() fills it.
    page.port = addRow(tr("Port"), {}, {});
    page.baudRate = addRow(tr("Baud rate"),
        {tr("9600"), tr("19200"), tr("38400"), tr("57600"), tr("115200")}, tr("115200"));
    page.dataBits = addRow(tr("Data bits"), {tr("6"), tr("7"), tr("8")}, tr("8"));
    page.stopBits = addRow(tr("Stop bits"), {tr("1"), tr("1.5"), tr("2")}, tr("1"));
    page.parity = addRow(tr("Parity"),
        {tr("None"), tr("Even"), tr("Odd"), tr("Mark"), tr("Space")}, tr("None"));
    page.flowControl = addRow(tr("Flow control"),
        {tr("None"), tr("Software"), tr("Hardware")}, tr("Hardware"));
    return widget;
}

const PortSettings::PortPage &PortSettings::page(int portNumber) const
{
    if (portNumber == 1)
        return page1;
    if (portNumber == 2)
        return page2;
    // Only 1 and 2 name a page; any other number ends here with an exception.
    throw std::invalid_argument("Port number must be 1 or 2");
}

SerialPortConfig PortSettings::getPortConfig(int portNumber) const
{
    const PortPage &p = page(portNumber);
    SerialPortConfig config;
    config.portName = p.port->currentText();
    // A text that is not a whole number gives 0.
    config.baudRate = p.baudRate->currentText().toInt();
    config.dataBits = dataBitsFromText(p.dataBits->currentText());
    config.stopBits = stopBitsFromText(p.stopBits->currentText());
    // By position, so the result does not depend on the translated item text.
    config.parity = byIndex(parityByIndex, p.parity->currentIndex());
    config.flowControl = byIndex(flowControlByIndex, p.flowControl->currentIndex());
    return config;
}

void PortSettings::setDualPortMode(bool dual)
{
    // Does nothing until the constructor has added both tabs.
    if (!tabWidget || tabWidget->count() < 2)
        return;
    tabWidget->setTabEnabled(1, dual);
    tabWidget->setTabVisible(1, dual);
    // Without this, the hidden Port 2 tab could stay the current one.
    if (!dual)
        tabWidget->setCurrentIndex(0);
}

void PortSettings::setPortSource(PortSource source)
{
    portSource = std::move(source);
}

PortDescriptions PortSettings::availablePorts()
{
    PortDescriptions ports;
    // The order from QSerialPortInfo is kept, so the port combos list the ports in the same order.
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.description(), info.manufacturer(),
                      info.serialNumber(), info.systemLocation()});
    return ports;
}

void PortSettings::refreshPorts()
{
    QStringList names;
    // The source is called again in updatePortInfo(), so each refresh enumerates the ports twice.
    const PortDescriptions ports = portSource();
    for (const PortDescription &port : ports)
        names.append(port.portName);

    // Read before clear(), which empties the combos and loses the current text.
    const QString previous1 = page1.port->currentText();
    const QString previous2 = page2.port->currentText();
    page1.port->clear();
    page2.port->clear();
    page1.port->addItems(names);
    page2.port->addItems(names);

    // PortChoice::choose() gives the indexes from the new names and the two earlier choices.
    const PortChoice::Selection selection = PortChoice::choose(names, previous1, previous2);
    page1.port->setCurrentIndex(int(selection.port1));
    page2.port->setCurrentIndex(int(selection.port2));

    updatePortInfo();
}

void PortSettings::updatePortInfo()
{
    infoView->clear();
    // Enumerated afresh: the panel describes what is present now.
    const PortDescriptions ports = portSource();
    // build() gets the same list either way; the empty case is shown as plain text and a non-empty
    // list as HTML.
    if (ports.isEmpty())
        infoView->setPlainText(PortInfoText::build(ports));
    else
        infoView->setHtml(PortInfoText::build(ports));
}

void PortSettings::retranslateUi()
{
    // Its heading, markup and all, would make a poor name.
    infoView->setAccessibleName(tr("Connected serial ports"));
    setWindowTitle(tr("Setup"));
    refreshButton->setText(tr("Refresh"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
    tabWidget->setTabText(0, tr("Port 1"));
    tabWidget->setTabText(1, tr("Port 2"));

    // This order must match parityByIndex; refill() keeps the chosen position across languages.
    const QStringList parities{tr("None"), tr("Even"), tr("Odd"), tr("Mark"), tr("Space")};
    refill(page1.parity, parities);
    refill(page2.parity, parities);
    const QStringList flowControls{tr("None"), tr("Software"), tr("Hardware")};
    refill(page1.flowControl, flowControls);
    refill(page2.flowControl, flowControls);
}

void PortSettings::changeEvent(QEvent *event)
{
    // The texts are redone first, then the event goes on to QDialog for its own handling.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}
