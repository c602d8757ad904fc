#include "mainwindow/serialacquisition.h"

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

void SerialAcquisition::start(ReceiveBuffer buffer1, std::optional<ReceiveBuffer> buffer2)
{
    buffer1.restartDecoding();
    if (buffer2)
        buffer2->restartDecoding();
    running = true;
    const quint64 measurement = ++session;
    SerialReader *ports = reader();
    QMetaObject::invokeMethod(
        ports, [&] { ports->begin(measurement, std::move(buffer1), std::move(buffer2)); },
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
