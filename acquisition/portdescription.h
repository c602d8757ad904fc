#pragma once

#include <QList>
#include <QString>

// What the serial-port enumeration says about one port; the fields the dialog uses.
struct PortDescription
{
    QString portName;
    QString description;
    QString manufacturer;
    QString serialNumber;
    QString systemLocation;
};

using PortDescriptions = QList<PortDescription>;
