#include "drops/droprecount.h"

#include "frames/framebatch.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace {

using Stamp = DropDetector::Stamp;

std::size_t indexOf(int sensor)
{
    if (sensor != 1 && sensor != 2)
        throw std::invalid_argument("Sensor number must be 1 or 2");
    return static_cast<std::size_t>(sensor - 1);
}

Stamp startStamp(const SessionReader &reader)
{
    return Stamp(std::chrono::duration_cast<Stamp::duration>(
        std::chrono::nanoseconds(reader.startedSteadyNs())));
}

} // namespace

qint32 DropRecount::Result::dropCount(int sensor) const
{
    return drops[indexOf(sensor)];
}

const QList<qint64> &DropRecount::Result::intervals(int sensor) const
{
    return intervalsMs[indexOf(sensor)];
}

DropRecount::DropRecount(qint32 sensitivityMm)
    : sensitivity(sensitivityMm)
{
}

void DropRecount::setEnabled(int sensor, bool sensorEnabled)
{
    enabled[indexOf(sensor)] = sensorEnabled;
}

DropRecount::Result DropRecount::run(const QString &path, const Progress &progress) const
{
    Result result;
    result.path = path;
    result.sensitivity = sensitivity;
    result.enabled = enabled;

    SessionReader reader(path);
    // The detector asks for "now" only to turn a stamp into a wall time, as now less the
    // stamp's age. Now is the recording's start here, so a drop lands at the start's wall
    // time plus the stamp's distance from the start's stamp. The header is known by the time
    // the first frame is checked.
    DropDetector detector({[&reader] { return startStamp(reader); },
                           [&reader] { return reader.startedAt().toLocalTime(); }});
    detector.setSensitivity(sensitivity);
    detector.setEnabled(1, enabled[0]);
    detector.setEnabled(2, enabled[1]);

    std::optional<Stamp> lastArrival;
    const auto check = [&](int sensor, const FrameParser::Reading &reading, Stamp arrival) {
        const DropDetector::Outcome outcome =
            detector.check(sensor, reading.distanceMm, reading.sensorTimeMs, arrival);
        if (outcome.intervalMs)
            result.intervalsMs[indexOf(sensor)].append(*outcome.intervalMs);
        ++result.frames;
        lastArrival = lastArrival ? std::max(*lastArrival, arrival) : arrival;
    };

    // The file gives the readings as the live path had them: nothing is read from text again.
    qint64 reported = -1;
    reader.read(
        [&](const FrameBatch &batch) {
            // Told once per block: the reader moves on a block at a time.
            if (progress && reader.position() != reported) {
                reported = reader.position();
                if (!progress(double(reported) / double(std::max<qint64>(1, reader.size())))) {
                    result.cancelled = true;
                    return false;
                }
            }
            if (batch.port != 1 && batch.port != 2)
                return true;
            for (qsizetype i = 0; i < batch.readings.size(); ++i)
                check(batch.port, batch.readings.at(i), batch.arrivals[std::size_t(i)]);
            return true;
        },
        SessionReader::Content::Readings);
    if (progress && !result.cancelled)
        progress(1.0);

    result.status = reader.status();
    result.errorString = reader.errorString();
    result.version = reader.version();
    result.damage = reader.damage();
    if (!result.readable())
        return result;
    result.startedAt = reader.startedAt().toLocalTime();
    if (lastArrival) {
        const auto span = std::chrono::round<std::chrono::milliseconds>(*lastArrival - startStamp(reader));
        result.spanMs = std::max<qint64>(0, span.count());
    }
    result.drops = {detector.dropCount(1), detector.dropCount(2)};
    result.events = detector.dropEvents();
    return result;
}

IntervalReport::Header DropRecount::Result::reportHeader(int sensor, const QDateTime &generated) const
{
    IntervalReport::Header header;
    header.sensor = sensor;
    header.generated = generated;
    header.sensitivity = sensitivity;
    header.totalDrops = dropCount(sensor);
    header.sessionMs = spanMs;
    return header;
}

QString DropRecount::Result::problem() const
{
    // Named in full, so that the catalogue tools file the texts under the class.
    const QString name = QDir::toNativeSeparators(path);
    switch (status) {
    case SessionReader::Status::Ok:
        break;
    case SessionReader::Status::CannotOpen:
        return DropRecount::tr("Cannot open %1:\n%2.").arg(name, errorString);
    case SessionReader::Status::Empty:
        return DropRecount::tr("%1 is empty: it holds no recording.").arg(name);
    case SessionReader::Status::TornHeader:
        return DropRecount::tr("%1 ends within its header: the recording was cut off before it began.")
            .arg(name);
    case SessionReader::Status::NotASession:
        return DropRecount::tr("%1 is not a session file.").arg(name);
    case SessionReader::Status::OtherVersion:
        return DropRecount::tr("%1 is a session file of version %2, which this version of the program "
                               "cannot read.")
            .arg(name, QString::number(version));
    case SessionReader::Status::CorruptHeader:
        return DropRecount::tr("The header of %1 is damaged: the file cannot be read.").arg(name);
    }

    qint64 corrupt = 0;
    qint64 torn = 0;
    for (const SessionReader::Damage &stretch : damage)
        (stretch.kind == SessionReader::Damage::Kind::TornTail ? torn : corrupt) += stretch.size;
    QStringList parts;
    if (corrupt > 0) {
        parts << DropRecount::tr("Damaged parts of %1 (%2 bytes) were skipped: the drops were counted "
                                 "in the rest.")
                     .arg(name, QString::number(corrupt));
    }
    if (torn > 0) {
        // What a recording still being written looks like, too: its last block is on its way.
        parts << DropRecount::tr("%1 ends in an unfinished block (%2 bytes), as a recording still being "
                                 "written or cut off does: it was left out.")
                     .arg(name, QString::number(torn));
    }
    return parts.join(u'\n');
}
