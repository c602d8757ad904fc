#include "acquisition/serialacquisition.h"

#include "recording/sessionfolder.h"
#include "recording/sessionsource.h"
#include "recording/sessionwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <utility>

SerialAcquisition::SerialAcquisition(QObject *parent)
    : QObject(parent)
{
}

SerialAcquisition::~SerialAcquisition()
{
    if (!thread)
        return;
    // Nothing is delivered any more: whoever listened may be half gone.
    running = false;
    QMetaObject::invokeMethod(portReader, [this] { portReader->stop(); }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    // Its destructor ends the file and waits for it.
    recorder.reset();
}

SerialReader *SerialAcquisition::reader()
{
    if (!portReader) {
        thread = new QThread(this);
        thread->setObjectName(QStringLiteral("serial reader"));
        portReader = new SerialReader(queue);
        portReader->moveToThread(thread);
        // Deleted on its own thread, as the thread ends.
        connect(thread, &QThread::finished, portReader, &QObject::deleteLater);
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
        thread->start();
    }
    return portReader;
}

SerialReader::OpenResult SerialAcquisition::open(int number, const SerialPortConfig &config)
{
    // Opened on the thread that is to read it; the answer is needed here and now.
    SerialReader *ports = reader();
    SerialReader::OpenResult result;
    QMetaObject::invokeMethod(
        ports, [&] { result = ports->open(number, config); }, Qt::BlockingQueuedConnection);
    return result;
}

void SerialAcquisition::start(ReceiveBuffer buffer1, std::optional<ReceiveBuffer> buffer2, bool record)
{
    buffer1.restartDecoding();
    if (buffer2)
        buffer2->restartDecoding();
    running = true;
    const quint64 measurement = ++session;
    recorded.reset();
    const QString recordTo = record ? SessionFolder().newSessionPath() : QString();
    if (record && recordTo.isEmpty()) {
        Q_EMIT recordingFailed(QCoreApplication::translate("MainWindow", "cannot make the folder %1")
                                   .arg(QDir::toNativeSeparators(SessionFolder::defaultPath())));
    } else if (record) {
        recorder = std::make_unique<SessionWriter>(recordTo);
        // From the writer's thread, so queued to this one.
        connect(recorder.get(), &SessionWriter::failed, this,
                [this](const QString &reason) { Q_EMIT recordingFailed(reason); });
        recorded = std::make_shared<SessionSource>(recordTo, recorder->syncedBatches());
        recorder->start();
    }
    SerialReader *ports = reader();
    SessionWriter *const recording = recorder.get();
    QMetaObject::invokeMethod(
        ports, [&] { ports->begin(measurement, std::move(buffer1), std::move(buffer2), recording); },
        Qt::BlockingQueuedConnection);
}

SerialReader::Leftovers SerialAcquisition::stop()
{
    SerialReader::Leftovers leftovers;
    if (portReader) {
        QMetaObject::invokeMethod(
            portReader, [&] { leftovers = portReader->stop(); }, Qt::BlockingQueuedConnection);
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
            SessionFolder::markEnded(path);
    }
    return leftovers;
}

void SerialAcquisition::deliver()
{
    for (const FrameBatch &batch : queue.takeAll()) {
        // Left over from a measurement that has stopped since.
        if (batch.session != session || !running)
            continue;
        Q_EMIT framesArrived(batch.port, batch.frames, batch.arrival);
    }
}
