/*
 * A plain record of one counted drop: when it happened, the distances before and after, their
 * difference and which sensor; equality compares all five fields, so whole histories can be
 * compared.
 */
#pragma once

#include <QDateTime>
#include <QtGlobal>

// One counted drop, kept for the interval export.
struct DropEvent
{
    QDateTime time;
    qint32 previousDistance = 0;
    qint32 currentDistance = 0;
    qint32 difference = 0;
    qint32 sensor = 0;

    friend bool operator==(const DropEvent &a, const DropEvent &b)
    {
        return a.time == b.time && a.previousDistance == b.previousDistance
               && a.currentDistance == b.currentDistance && a.difference == b.difference
               && a.sensor == b.sensor;
    }
    friend bool operator!=(const DropEvent &a, const DropEvent &b) { return !(a == b); }
};
