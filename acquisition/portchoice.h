#pragma once

#include "acquisition/portdescription.h"

#include <QStringList>

// Which port each of the two port lists selects after a refresh, and which ports look like
// Bluetooth serial links.
namespace PortChoice {

struct Selection
{
    qsizetype port1 = -1; // index into the list, -1 when the list is empty
    qsizetype port2 = -1;

    friend bool operator==(const Selection &a, const Selection &b)
    {
        return a.port1 == b.port1 && a.port2 == b.port2;
    }
};

// Keeps each previous choice that is still listed (exact, case-sensitive match), falls back
// to the first port otherwise, and moves port 2 to the port after port 1's (wrapping) when
// both would read the same port and there is another to take.
Selection choose(const QStringList &names, const QString &previous1, const QString &previous2);

// Marked when the description or the manufacturer mentions Bluetooth, the name contains
// "BT", or any of the three contains "zuvarovere"; letter case is ignored. The mark only
// informs the user.
bool looksLikeBluetooth(const PortDescription &port);

} // namespace PortChoice
