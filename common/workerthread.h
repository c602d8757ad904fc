#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <type_traits>
#include <utility>

// The one way this program runs work off the GUI thread: a thread with an event loop and one
// worker object that lives on it and is deleted on it when the thread ends.
//
// Everything the worker does runs on its thread. Others reach it through post() (queued,
// returns at once) or call() (queued, waits for the result: for the few calls whose answer
// the caller needs at once, never from the worker's own thread). What the worker reports
// comes back through its signals, queued to whoever connected from another thread. Data that
// flows steadily between threads (frame batches) goes through a queue of its own instead,
// so that a busy receiver never holds the sender up.
class WorkerThread
{
public:
    explicit WorkerThread(const QString &name)
        : thread(std::make_unique<QThread>())
    {
        thread->setObjectName(name);
    }
    // Ends the thread once what was posted before has run; the worker is deleted on it.
    ~WorkerThread() { stop(); }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Moves `object` (which has no parent) to the thread, which takes it over, and starts
    // the thread. Returns it, to connect to and to call through post() and call().
    template <typename Worker>
    Worker *start(std::unique_ptr<Worker> object)
    {
        Worker *worker = object.release();
        worker->moveToThread(thread.get());
        QObject::connect(thread.get(), &QThread::finished, worker, &QObject::deleteLater);
        runner = worker;
        thread->start();
        return worker;
    }

    bool isRunning() const { return runner != nullptr; }

    // Runs `work` on the thread, after what was posted before.
    template <typename Work>
    void post(Work &&work) const
    {
        QMetaObject::invokeMethod(runner, std::forward<Work>(work), Qt::QueuedConnection);
    }

    // Runs `work` on the thread and returns its result once it has run.
    template <typename Work>
    auto call(Work &&work) const -> std::invoke_result_t<Work>
    {
        using Result = std::invoke_result_t<Work>;
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(runner, std::forward<Work>(work), Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(
                runner, [&result, &work] { result = work(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

    // Ends the thread once what was posted before has run, and waits for it. Nothing may be
    // posted after.
    void stop()
    {
        if (!runner)
            return;
        QThread *const ending = thread.get();
        post([ending] { ending->quit(); });
        thread->wait();
        runner = nullptr;
    }

private:
    std::unique_ptr<QThread> thread;
    QObject *runner = nullptr;
};
