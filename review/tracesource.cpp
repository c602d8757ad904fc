/*
 * Owns one TraceColumns per sensor port and answers numbered draw requests with a Picture. open()
 * builds both ports from a live index or from one read from the file, and has to come before
 * draw() gives columns. draw() skips requests older than the newest. It then takes length and
 * presence from both ports, and columns only for the ports that have frames.
 */
#include "review/tracesource.h"

#include "recording/sessionindex.h"
#include "recording/sessionreader.h"

#include <algorithm>
#include <chrono>

TraceSource::TraceSource(std::shared_ptr<const std::atomic<quint64>> newest)
    : latest(std::move(newest))
{
}

TraceSource::~TraceSource() = default;

void TraceSource::open(const QString &path, std::shared_ptr<const SessionIndex> live)
{
    // Cleared first, so a failed open leaves no sensors and draw() answers with an empty picture.
    sensors = {};
    if (path.isEmpty())
        return;
    SessionReader reader(path);
    if (reader.open() != SessionReader::Status::Ok)
        return;
    // A live index is the writer's and keeps growing. Without one, the file's own index is read
    // here once.
    std::shared_ptr<const SessionIndex> index = std::move(live);
    if (!index) {
        std::optional<SessionIndex> own = reader.index();
        if (!own)
            return;
        index = std::make_shared<const SessionIndex>(std::move(*own));
    }
    const auto origin = TraceColumns::Stamp(std::chrono::duration_cast<TraceColumns::Stamp::duration>(
        std::chrono::nanoseconds(reader.startedSteadyNs())));
    for (const int port : {1, 2})
        sensors[std::size_t(port - 1)] = std::make_unique<TraceColumns>(index, path, port, origin);
}

void TraceSource::draw(const Request &request)
{
    // Only older requests are skipped; one equal to the newest passes, so the newest is always
    // drawn.
    if (request.id < latest->load())
        return;
    auto picture = std::make_shared<Picture>();
    picture->id = request.id;
    for (std::size_t s = 0; s < sensors.size(); ++s) {
        if (!sensors[s])
            continue;
        const qint64 last = sensors[s]->lastNs();
        picture->present[s] = last > 0 || sensors[s]->firstNs() > 0;
        picture->lengthNs = std::max(picture->lengthNs, last);
    }
    picture->fromNs = request.whole ? 0 : request.fromNs;
    // A whole request takes the length just measured, so it follows a recording that is still
    // growing.
    picture->toNs = request.whole ? picture->lengthNs : request.toNs;
    if (request.columns > 0 && picture->toNs > picture->fromNs) {
        for (std::size_t s = 0; s < sensors.size(); ++s) {
            if (picture->present[s])
                picture->columns[s] = sensors[s]->columns(picture->fromNs, picture->toNs, request.columns);
        }
    }
    Q_EMIT drawn(picture);
}
