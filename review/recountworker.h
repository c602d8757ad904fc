#pragma once

#include "drops/droprecount.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <memory>

// Counts the drops of a recording again on a worker thread (WorkerThread), telling how far it
// has got. Counts are numbered; one whose number is at most `calledOff` stops at its next
// progress report, so the caller never waits for a count it no longer wants.
class RecountWorker : public QObject
{
    Q_OBJECT

public:
    struct Order
    {
        quint64 id = 0;
        QString path;
        qint32 sensitivity = DropDetector::defaultSensitivity;
        std::array<bool, 2> enabled{true, true};
    };

    explicit RecountWorker(std::shared_ptr<const std::atomic<quint64>> calledOff);

    // On the worker's thread.
    void count(const Order &order);

Q_SIGNALS:
    // `done` from 0 to 1.
    void progressed(quint64 id, double done);
    // Also for a count called off (its result says so).
    void counted(quint64 id, std::shared_ptr<const DropRecount::Result> result);

private:
    std::shared_ptr<const std::atomic<quint64>> calledOff;
};
