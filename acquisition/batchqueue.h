#pragma once

#include "frames/framebatch.h"

#include <QtGlobal>

#include <mutex>
#include <vector>

// Hands frame batches from the thread that reads the ports to the GUI thread, in order.
//
// The reader pushes every batch; the GUI thread takes all that are waiting at once. Only the
// push that finds nobody due to come asks for a wake-up, so however many batches arrive
// while the GUI thread is busy, its event queue holds one delivery for them, not one each.
class BatchQueue
{
public:
    struct Entry
    {
        // The measurement the batch belongs to: a batch of a stopped one is not delivered.
        quint64 session = 0;
        FrameBatch batch;
    };

    // Returns true when the taker must be woken: no wake-up is pending since the last take.
    bool push(quint64 session, FrameBatch batch);
    // Everything pushed so far, oldest first; the next push asks for a wake-up again.
    std::vector<Entry> takeAll();

private:
    std::mutex mutex;
    std::vector<Entry> entries;
    bool wakePending = false;
};
