#pragma once

#include "drops/dropevent.h"

#include <QList>
#include <QString>

// The drop intervals as a plain table for analysis tools: one header row, then one row per
// interval between consecutive drops of a sensor, and nothing before or after.
//
//   sensor,time,interval_ms
//   1,2024-03-05T14:02:03.643,523
//
// `sensor` is 1 or 2; `time` the later drop's local date and time in ISO 8601 with milliseconds
// (no offset: the wall time the report shows too); `interval_ms` the milliseconds from the
// sensor's previous drop as an integer, as the report reckons them (the difference of the two
// drops' times). Only digits, "-", ":", "." and "T" appear in the fields, so "." is the decimal
// point and "," the separator whatever the locale, and no field needs quotes. Lines end with
// "\n". Rows go by sensor, then in the order of the drops.
namespace IntervalTable {

// The header row, "\n" included.
QString header();

// The table of the drops in `events` of `sensor` (1 or 2), or of both sensors when it is 0.
QString format(const QList<DropEvent> &events, int sensor = 0);

} // namespace IntervalTable
