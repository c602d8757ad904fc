#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>

// How many batches of each port a session file holds on the disk: written by the recording's
// thread after each sync, read by whoever may let go of its own copy of them.
class SyncedBatches
{
public:
    // Ports other than 1 and 2 are never counted.
    qint64 of(int port) const
    {
        return valid(port) ? counts[std::size_t(port - 1)].load(std::memory_order_acquire) : 0;
    }
    void set(int port, qint64 batches)
    {
        if (valid(port))
            counts[std::size_t(port - 1)].store(batches, std::memory_order_release);
    }
    // No batch is added any more: the recording has ended or failed.
    bool isFinal() const { return done.load(std::memory_order_acquire); }
    void setFinal() { done.store(true, std::memory_order_release); }

private:
    static bool valid(int port) { return port == 1 || port == 2; }

    std::array<std::atomic<qint64>, 2> counts{};
    std::atomic<bool> done{false};
};
