/*
 * A queue guarded by a mutex. push returns true only for the first batch since the last takeAll,
 * so one wake-up serves many pushes.
 */
#include "mainwindow/batchqueue.h"

#include <QMutexLocker>

#include <utility>

bool BatchQueue::push(FrameBatch batch)
{
    const QMutexLocker lock(&mutex);
    batches.push_back(std::move(batch));
    return !std::exchange(wakePending, true);
}

std::vector<FrameBatch> BatchQueue::takeAll()
{
    std::vector<FrameBatch> taken;
    const QMutexLocker lock(&mutex);
    taken.swap(batches);
    wakePending = false;
    return taken;
}
