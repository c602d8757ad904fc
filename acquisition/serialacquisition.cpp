#include "acquisition/serialacquisition.h"

#include "recording/sessionfolder.h"
#include "recording/sessionwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

SerialAcquisition::SerialAcquisition(QObject *parent)
    : QObject(parent)
{
}

SerialAcquisition::~SerialAcquisition()
{
    if (!portReader)
        return;
    // Nothing is delivered any more: whoever listened may be half gone.
    running = false;
    SerialReader *const ports = portReader;
    thread.call([ports] { ports->stop(); });
    thread.stop();
    // Its destructor ends the file and waits for it.
    recorder.reset();
}

bool SerialAcquisition::isRecording() const
{
    return running && recorder && recorder->isRecording();
}

SerialReader *SerialAcquisition::reader()
{
    if (!portReader) {
        portReader = thread.start(std::make_unique<SerialReader>(queue));
        connect(portReader, &SerialReader::batchesReady, this, &SerialAcquisition::deliver);
        connect(portReader, &SerialReader::portLost, this,
                [this](quint64 from, int number, const QString &name, const QString &error, qint64 discarded) {
                    if (running && from == session)
                        Q_EMIT portLost(number, name, error, discarded);
                });
        connect(portReader, &SerialReader::portReconnected, this,
                [this](quint64 from, int number, const QString &name) {
                    if (running && from == session)
                        Q_EMIT portReconnected(number, name);
                });
    }
    return portReader;
}

SerialReader::OpenResult SerialAcquisition::open(int number, const SerialPortConfig &config)
{
    // Opened on the thread that is to read it; the answer is needed here and now.
    SerialReader *ports = reader();
    return thread.call([&] { return ports->open(number, config); });
}

void SerialAcquisition::start(ReceiveBuffer buffer1, std::optional<ReceiveBuffer> buffer2, bool record)
{
    buffer1.restartDecoding();
    if (buffer2)
        buffer2->restartDecoding();
    running = true;
    const quint64 measurement = ++session;
    recordedPath.clear();
    recordedIndex.reset();
    const QString recordTo = record ? SessionFolder().newSessionPath() : QString();
    if (record && recordTo.isEmpty()) {
        Q_EMIT recordingFailed(QCoreApplication::translate("MainWindow", "cannot make the folder %1")
                                   .arg(QDir::toNativeSeparators(SessionFolder::defaultPath())));
    } else if (record) {
        recorder = std::make_unique<SessionWriter>(recordTo);
        // From the writer's thread, so queued to this one: it may come after the stop (the last
        // frames did not reach the disk), or once the next measurement has started, when it is
        // no news of that one.
        connect(recorder.get(), &SessionWriter::failed, this, [this, measurement](const QString &reason) {
            if ((running && session == measurement) || (!running && session == measurement + 1))
                Q_EMIT recordingFailed(reason);
        });
        recordedPath = recordTo;
        recordedIndex = recorder->index();
        recorder->start();
    }
    SerialReader *ports = reader();
    SessionWriter *const recording = recorder.get();
    thread.call([&] { ports->begin(measurement, std::move(buffer1), std::move(buffer2), recording); });
}

SerialReader::Leftovers SerialAcquisition::stop()
{
    SerialReader::Leftovers leftovers;
    if (portReader) {
        SerialReader *const ports = portReader;
        leftovers = thread.call([ports] { return ports->stop(); });
        // What was read before the stop is still delivered, and nothing after it.
        deliver();
    }
    running = false;
    ++session;
    // Everything read has been appended: the file gets its end, and the recording is done
    // when this returns.
    if (recorder) {
        const QString path = recorder->path();
        recorder.reset();
        // A recording that failed is not one a crash left: it gets its end where it still can.
        if (QFileInfo::exists(path) && !SessionFolder::endedCleanly(path))
            SessionFolder::markEnded(path, SessionFolder::EndedBy::Program);
    }
    return leftovers;
}

void SerialAcquisition::deliver()
{
    for (const BatchQueue::Entry &entry : queue.takeAll()) {
        // Left over from a measurement that has stopped since.
        if (entry.session != session || !running)
            continue;
        Q_EMIT batchArrived(entry.batch);
    }
}
