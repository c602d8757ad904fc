/*
 * Builds the port information panel as HTML, one block per port, and translates every label in the
 * port settings dialog's context.
 */
#include "acquisition/portinfotext.h"

#include "acquisition/portchoice.h"

#include <QCoreApplication>

namespace PortInfoText {

namespace {

// The panel belongs to the port settings dialog, so its texts are looked up there.
QString tr(const char *source)
{
    return QCoreApplication::translate("PortSettings", source);
}

QString valueOrNotAvailable(const QString &value)
{
    // An empty field shows a translated N/A; any other value is escaped before it goes into the
    // markup.
    return value.isEmpty() ? tr("N/A") : value.toHtmlEscaped();
}

} // namespace

QString build(const PortDescriptions &ports)
{
    if (ports.isEmpty())
        return tr("No serial ports detected");

    QString html;
    for (const PortDescription &port : ports) {
        if (PortChoice::looksLikeBluetooth(port))
            html += tr("<b style='color:blue;'>Bluetooth Device</b><br>");
        // The port name and location are never replaced by N/A, so an empty one leaves its label
        // blank.
        html += tr("<b>Port:</b> %1<br>").arg(port.portName.toHtmlEscaped());
        html += tr("<b>Description:</b> %1<br>").arg(valueOrNotAvailable(port.description));
        html += tr("<b>Manufacturer:</b> %1<br>").arg(valueOrNotAvailable(port.manufacturer));
        html += tr("<b>Serial Number:</b> %1<br>").arg(valueOrNotAvailable(port.serialNumber));
        html += tr("<b>Location:</b> %1<br>").arg(port.systemLocation.toHtmlEscaped());
        // A blank line separates consecutive ports.
        html += QLatin1String("<br>");
    }
    return html;
}

} // namespace PortInfoText
