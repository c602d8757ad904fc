/*
 * Guards the pending batches and the wake-up flag with one mutex shared by push and takeAll.
 */
#include "acquisition/batchqueue.h"

#include <utility>

bool BatchQueue::push(quint64 session, FrameBatch batch)
{
    const std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(Entry{session, std::move(batch)});
    // Only the first push after a take returns true.
    return !std::exchange(wakePending, true);
}

std::vector<BatchQueue::Entry> BatchQueue::takeAll()
{
    std::vector<Entry> taken;
    const std::lock_guard<std::mutex> lock(mutex);
    taken.swap(entries);
    wakePending = false;
    return taken;
}
