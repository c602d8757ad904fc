/*
 * Picks the two port-list indexes after a refresh and flags ports whose text suggests a Bluetooth
 * link; both are pure functions of their inputs.
 */
#include "acquisition/portchoice.h"

namespace PortChoice {

Selection choose(const QStringList &names, const QString &previous1, const QString &previous2)
{
    Selection selection;
    if (names.isEmpty())
        return selection;

    const auto keep = [&names](const QString &previous) {
        const qsizetype index = names.indexOf(previous);
        return index < 0 ? qsizetype(0) : index;
    };
    selection.port1 = keep(previous1);
    selection.port2 = keep(previous2);

    // With names {A,B,C}, previous1 B and previous2 B, both become 1, so port 2 moves to (1+1)%3 =
    // 2, which is C; a single port leaves both at 0.
    if (names.size() > 1 && names.at(selection.port2) == names.at(selection.port1))
        selection.port2 = (selection.port1 + 1) % names.size();
    return selection;
}

bool looksLikeBluetooth(const PortDescription &port)
{
    const auto has = [](const QString &field, const char *word) {
        return field.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    return has(port.description, "Bluetooth") || has(port.manufacturer, "Bluetooth")
        || has(port.portName, "BT") || has(port.description, "zuvarovere")
        || has(port.manufacturer, "zuvarovere") || has(port.portName, "zuvarovere");
}

} // namespace PortChoice
