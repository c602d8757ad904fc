#include "acquisition/batchqueue.h"

#include <utility>

bool BatchQueue::push(FrameBatch batch)
{
    const std::lock_guard<std::mutex> lock(mutex);
    batches.push_back(std::move(batch));
    return !std::exchange(wakePending, true);
}

std::vector<FrameBatch> BatchQueue::takeAll()
{
    std::vector<FrameBatch> taken;
    const std::lock_guard<std::mutex> lock(mutex);
    taken.swap(batches);
    wakePending = false;
    return taken;
}
