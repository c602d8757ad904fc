/*
 * Runs one numbered order per call and always answers with counted(). An order already called off
 * gets only its path and the cancelled mark, without a recount. Otherwise the progress callback
 * checks the shared called-off number before each report.
 */
#include "review/recountworker.h"

RecountWorker::RecountWorker(std::shared_ptr<const std::atomic<quint64>> offUpTo)
    : calledOff(std::move(offUpTo))
{
}

void RecountWorker::count(const Order &order)
{
    auto result = std::make_shared<DropRecount::Result>();
    if (order.id <= calledOff->load()) {
        result->path = order.path;
        result->cancelled = true;
    } else {
        DropRecount recount(order.sensitivity);
        recount.setEnabled(1, order.enabled[0]);
        recount.setEnabled(2, order.enabled[1]);
        *result = recount.run(order.path, [this, &order](double done) {
            // Returning false asks run() to stop, so a count called off while it runs ends at its
            // next report instead of running to the end.
            if (order.id <= calledOff->load())
                return false;
            Q_EMIT progressed(order.id, done);
            return true;
        });
    }
    Q_EMIT counted(order.id, std::move(result));
}
