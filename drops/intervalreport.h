#pragma once

#include "drops/dropevent.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// The text of the drop interval export of one sensor: a header block, one row per interval
// between consecutive drops of the sensor, and summary statistics. Lines end with "\n";
// decimals follow the given locale.
namespace IntervalReport {

struct Header
{
    qint32 sensor = 1;
    QDateTime generated;
    qint32 sensitivity = 0;
    qint32 totalDrops = 0;
    qint64 sessionMs = 0;
};

// `events` may hold both sensors' drops; only those of `header.sensor` are used.
QString format(const Header &header, const QList<DropEvent> &events, const QLocale &locale);

// One CSV field: quoted (RFC 4180) when it holds a comma, a double quote or a line break,
// so that a decimal comma or a group separator never splits a column.
QString csvField(const QString &value);

} // namespace IntervalReport
