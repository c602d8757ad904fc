/*
 * Runs table-driven checks of three port helpers. PortChoice::choose gives list indexes for ports
 * 1 and 2 after a refresh, from the newly listed names and each port's previous name.
 * PortChoice::looksLikeBluetooth decides when a port is marked. PortInfoText::build writes the
 * exact HTML for the information panel. The selection rows show these rules: a name that is still
 * listed is kept, a missing or empty one falls back to index 0, port 2 is moved off port 1's port
 * when another port exists, and an empty list gives -1 for both. The panel rows fix the escaping,
 * placeholder and ordering rules character for character.
 */
#include "acquisition/portchoice.h"
#include "acquisition/portinfotext.h"

#include <QTest>

// Lets PortDescription be a QTest data column.
Q_DECLARE_METATYPE(PortDescription)

// The port lists' selection after a refresh, the Bluetooth mark and the information panel.
class TestPortChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data();
    void choose();
    void bluetooth_data();
    void bluetooth();
    void panel_data();
    void panel();
};

void TestPortChoice::choose_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("previous1");
    QTest::addColumn<QString>("previous2");
    // Expected indexes into names for each port; -1 means no selection.
    QTest::addColumn<int>("port1");
    QTest::addColumn<int>("port2");

    const QString com1 = QStringLiteral("COM1");
    const QString com2 = QStringLiteral("COM2");
    const QString com3 = QStringLiteral("COM3");
    const QString com5 = QStringLiteral("COM5");
    const QString com7 = QStringLiteral("COM7");

    QTest::newRow("first refresh, two ports") << QStringList{com3, com5} << QString() << QString() << 0 << 1;
    QTest::newRow("first refresh, one port") << QStringList{com3} << QString() << QString() << 0 << 0;
    QTest::newRow("choices kept") << QStringList{com3, com5} << com5 << com3 << 1 << 0;
    QTest::newRow("port 1 gone, first port taken") << QStringList{com3, com7} << com5 << com7 << 0 << 1;
    // COM5 is gone, so port 1 drops to index 0, which is COM3, the port that port 2 had; port 2
    // then moves to COM7 at index 1 so the two ports differ.
    QTest::newRow("port 1 falls back onto port 2's port") << QStringList{com3, com7} << com5 << com3 << 0 << 1;
    QTest::newRow("port 2 gone") << QStringList{com3, com5} << com5 << com7 << 1 << 0;
    // Both ports had COM3 at index 2, so port 2 moves to the next index, which wraps to 0; in the
    // next row COM2 sits at index 1, so port 2 gets 2.
    QTest::newRow("same port, the last of three: wraps") << QStringList{com1, com2, com3} << com3 << com3 << 2 << 0;
    QTest::newRow("same port in the middle") << QStringList{com1, com2, com3} << com2 << com2 << 1 << 2;
    // With a single port there is nowhere else to go, so both ports share index 0.
    QTest::newRow("one port only: both on it") << QStringList{com3} << com3 << com5 << 0 << 0;
    QTest::newRow("no port") << QStringList() << com3 << com5 << -1 << -1;
    QTest::newRow("no port, nothing chosen before") << QStringList() << QString() << QString() << -1 << -1;
    // Names are compared exactly: COM3 does not find com3, so port 1 falls back to index 0, while
    // port 2's com3 is found at index 1.
    QTest::newRow("match is case-sensitive") << QStringList{com5, QStringLiteral("com3")} << com3
        << QStringLiteral("com3") << 0 << 1;
    QTest::newRow("device paths") << QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")}
        << QStringLiteral("/dev/ttyUSB1") << QStringLiteral("/dev/ttyUSB1") << 1 << 0;
}

void TestPortChoice::choose()
{
    QFETCH(QStringList, names);
    QFETCH(QString, previous1);
    QFETCH(QString, previous2);
    QFETCH(int, port1);
    QFETCH(int, port2);

    const PortChoice::Selection selection = PortChoice::choose(names, previous1, previous2);
    QCOMPARE(int(selection.port1), port1);
    QCOMPARE(int(selection.port2), port2);
}

void TestPortChoice::bluetooth_data()
{
    QTest::addColumn<PortDescription>("port");
    QTest::addColumn<bool>("marked");

    // Builds a description with only name, description and manufacturer filled in; serial number
    // and location stay empty.
    const auto port = [](const char *name, const char *description, const char *manufacturer) {
        return PortDescription{QString::fromUtf8(name), QString::fromUtf8(description),
                               QString::fromUtf8(manufacturer), QString(), QString()};
    };

    // These rows show that BT counts only in the port name, matched in any case, while bluetooth
    // and zuvarovere count in the name, description or manufacturer, also in any case.
    QTest::newRow("description Bluetooth") << port("COM4", "Standard Serial over Bluetooth link", "Microsoft") << true;
    QTest::newRow("manufacturer bluetooth, lower case") << port("COM4", "", "generic bluetooth ltd") << true;
    QTest::newRow("name contains BT") << port("ttyBT0", "", "") << true;
    QTest::newRow("name contains bt, lower case") << port("rfcomm-bt1", "", "") << true;
    QTest::newRow("name contains Bt, mixed case") << port("COMBt2", "", "") << true;
    QTest::newRow("description zuvarovere") << port("COM4", "Zuvarovere link", "") << true;
    QTest::newRow("manufacturer ZUVAROVERE") << port("COM4", "", "ZUVAROVERE") << true;
    QTest::newRow("name zuvarovere") << port("zuvarovere0", "", "") << true;
    QTest::newRow("BT only in the description") << port("COM4", "BT serial", "") << false;
    QTest::newRow("BT only in the manufacturer") << port("COM4", "", "BT Corp") << false;
    QTest::newRow("maker's brand name is not in the list") << port("COM4", "USB Serial", "VORASENSOR") << false;
    QTest::newRow("plain USB adapter") << port("ttyUSB0", "USB-Serial Controller", "Prolific") << false;
    QTest::newRow("nothing known") << port("", "", "") << false;
    // Bluetooth text in the serial number or location fields does not mark the port.
    QTest::newRow("serial number and location are not looked at")
        << PortDescription{QStringLiteral("COM9"), QString(), QString(),
                           QStringLiteral("Bluetooth"), QStringLiteral("/dev/bt0")}
        << false;
}

void TestPortChoice::bluetooth()
{
    QFETCH(PortDescription, port);
    QFETCH(bool, marked);
    QCOMPARE(PortChoice::looksLikeBluetooth(port), marked);
}

void TestPortChoice::panel_data()
{
    QTest::addColumn<PortDescriptions>("ports");
    QTest::addColumn<QString>("text");

    // An empty list gives plain text with no markup.
    QTest::newRow("no port") << PortDescriptions() << QStringLiteral("No serial ports detected");
    // Each port is five label rows, each ending in <br>, plus one more <br> after the block.
    QTest::newRow("one port")
        << PortDescriptions{{QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("FTDI"),
                             QStringLiteral("A1B2"), QStringLiteral("\\\\.\\COM3")}}
        << QStringLiteral("<b>Port:</b> COM3<br><b>Description:</b> USB Serial<br>"
                          "<b>Manufacturer:</b> FTDI<br><b>Serial Number:</b> A1B2<br>"
                          "<b>Location:</b> \\\\.\\COM3<br><br>");
    // An empty description, manufacturer or serial number reads N/A, while an empty location
    // leaves nothing after its label.
    QTest::newRow("empty values: N/A, but not for the location")
        << PortDescriptions{{QStringLiteral("ttyS0"), QString(), QString(), QString(), QString()}}
        << QStringLiteral("<b>Port:</b> ttyS0<br><b>Description:</b> N/A<br><b>Manufacturer:</b> N/A<br>"
                          "<b>Serial Number:</b> N/A<br><b>Location:</b> <br><br>");
    // The blue Bluetooth line comes before the marked port's block, and ports keep their input
    // order, COM4 before COM3.
    QTest::newRow("Bluetooth mark first, ports in order")
        << PortDescriptions{{QStringLiteral("COM4"), QStringLiteral("Standard Serial over Bluetooth link"),
                             QStringLiteral("Microsoft"), QString(), QStringLiteral("COM4")},
                            {QStringLiteral("COM3"), QStringLiteral("USB"), QStringLiteral("FTDI"),
                             QStringLiteral("7"), QStringLiteral("COM3")}}
        << QStringLiteral("<b style='color:blue;'>Bluetooth Device</b><br><b>Port:</b> COM4<br>"
                          "<b>Description:</b> Standard Serial over Bluetooth link<br>"
                          "<b>Manufacturer:</b> Microsoft<br><b>Serial Number:</b> N/A<br>"
                          "<b>Location:</b> COM4<br><br>"
                          "<b>Port:</b> COM3<br><b>Description:</b> USB<br><b>Manufacturer:</b> FTDI<br>"
                          "<b>Serial Number:</b> 7<br><b>Location:</b> COM3<br><br>");
    // &, <, > and double quotes in every field, location included, become entities, so a device's
    // text cannot add markup to the panel.
    QTest::newRow("device markup is escaped")
        << PortDescriptions{{QStringLiteral("<b>COM1"), QStringLiteral("<img src=x onerror=alert(1)>"),
                             QStringLiteral("A&B <i>"), QStringLiteral("\"42\""), QStringLiteral("</table>")}}
        << QStringLiteral("<b>Port:</b> &lt;b&gt;COM1<br>"
                          "<b>Description:</b> &lt;img src=x onerror=alert(1)&gt;<br>"
                          "<b>Manufacturer:</b> A&amp;B &lt;i&gt;<br>"
                          "<b>Serial Number:</b> &quot;42&quot;<br>"
                          "<b>Location:</b> &lt;/table&gt;<br><br>");
    // A value holding %1 or %2 comes out unchanged, so build must not pass device text through a
    // later QString::arg call that would fill those markers.
    QTest::newRow("placeholders in values stay literal")
        << PortDescriptions{{QStringLiteral("COM%1"), QStringLiteral("%2 %1"), QString(), QString(), QString()}}
        << QStringLiteral("<b>Port:</b> COM%1<br><b>Description:</b> %2 %1<br><b>Manufacturer:</b> N/A<br>"
                          "<b>Serial Number:</b> N/A<br><b>Location:</b> <br><br>");
}

void TestPortChoice::panel()
{
    QFETCH(PortDescriptions, ports);
    QFETCH(QString, text);
    QCOMPARE(PortInfoText::build(ports), text);
}

// Only a QCoreApplication is created; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestPortChoice)
#include "tst_portchoice.moc"
