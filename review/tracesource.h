#pragma once

#include "review/tracecolumns.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class SessionIndex;

// Draws the columns of a recording's traces on a worker thread (WorkerThread), so that a view
// of a long recording never waits for the file. Requests are numbered; one that a newer
// request has overtaken by the time it comes up is skipped, so a fast run of zoom steps costs
// only the last.
class TraceSource : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        quint64 id = 0;
        // The whole recording as it is by now, or [fromNs, toNs) from its start.
        bool whole = false;
        qint64 fromNs = 0;
        qint64 toNs = 0;
        int columns = 0;
    };

    struct Picture
    {
        quint64 id = 0;
        qint64 fromNs = 0;
        qint64 toNs = 0;
        // From the start to the last frame of either sensor.
        qint64 lengthNs = 0;
        // Per sensor: whether it has frames, and its columns over [fromNs, toNs).
        std::array<bool, 2> present{false, false};
        std::array<std::vector<TraceColumns::Column>, 2> columns;
    };

    // `latest` holds the number of the newest request made.
    explicit TraceSource(std::shared_ptr<const std::atomic<quint64>> latest);
    ~TraceSource() override;

    // On the worker's thread. The recording at `path`, through `live` when it is being written
    // (the writer's index), else through its own index.
    void open(const QString &path, std::shared_ptr<const SessionIndex> live);
    void draw(const Request &request);

Q_SIGNALS:
    void drawn(std::shared_ptr<const TraceSource::Picture> picture);

private:
    std::shared_ptr<const std::atomic<quint64>> latest;
    std::array<std::unique_ptr<TraceColumns>, 2> sensors;
};
