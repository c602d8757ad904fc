#include "acquisition/serialreader.h"

#include "acquisition/batchqueue.h"
#include "common/pacedcall.h"
#include "acquisition/portrecovery.h"
#include "recording/sessionwriter.h"

#include <QSerialPort>
#include <QTimer>

#include <stdexcept>
#include <utility>

SerialReader::SerialReader(BatchQueue &queue)
    : batches(queue)
    , connectTimer(new QTimer(this))
    , wake(new PacedCall(wakeInterval, [this] { Q_EMIT batchesReady(); }, this))
{
    connectTimer->setSingleShot(true);
    connectTimer->setInterval(connectDelay);
    connect(connectTimer, &QTimer::timeout, this, &SerialReader::connectPorts);
}

SerialReader::~SerialReader()
{
    closePorts();
}

SerialReader::Port &SerialReader::port(int number)
{
    if (number != 1 && number != 2)
        throw std::invalid_argument("Port number must be 1 or 2");
    return ports[static_cast<std::size_t>(number - 1)];
}

SerialReader::OpenResult SerialReader::open(int number, const SerialPortConfig &config)
{
    Port &slot = port(number);
    auto *device = new QSerialPort(this);
    applyPortConfig(*device, config);
    OpenResult result;
    result.portName = device->portName();
    if (!device->open(QIODevice::ReadOnly)) {
        result.errorString = device->errorString();
        delete device;
        return result;
    }
    delete slot.device;
    slot.device = device;
    slot.listening = false;
    slot.lastRead = ArrivalSpan::now();
    auto *recovery = new PortRecovery(device, config);
    // What the device sent up to the loss is still read and delivered.
    connect(recovery, &PortRecovery::aboutToClose, this, [this, number] { read(number); });
    connect(recovery, &PortRecovery::portLost, this,
            [this, number](const QString &error) { onLost(number, error); });
    connect(recovery, &PortRecovery::portReconnected, this, [this, number] {
        Q_EMIT portReconnected(session, number, port(number).device->portName());
    });
    result.port = device;
    return result;
}

void SerialReader::begin(quint64 measurement, ReceiveBuffer buffer1, std::optional<ReceiveBuffer> buffer2,
                         SessionWriter *recorder)
{
    session = measurement;
    recording = recorder;
    ports[0].buffer = std::move(buffer1);
    ports[1].buffer = std::move(buffer2);
    connectTimer->start();
}

void SerialReader::connectPorts()
{
    // What arrived during the delay was announced before anyone listened; it is read now
    // rather than left waiting for the device's next bytes.
    for (const int number : {1, 2}) {
        Port &slot = port(number);
        QSerialPort *device = slot.device;
        if (!device || slot.listening)
            continue;
        connect(device, &QSerialPort::readyRead, this, [this, number] { read(number); });
        slot.listening = true;
        if (device->bytesAvailable() > 0)
            read(number);
    }
}

void SerialReader::read(int number)
{
    // Taken first: the bytes are in the port now, however long the decoding takes.
    const ArrivalSpan::Stamp arrival = ArrivalSpan::now();
    Port &slot = port(number);
    // Not part of a measurement (yet): its start may still fail, and nothing of it is kept.
    if (!slot.device || session == 0 || !slot.buffer)
        return;
    const QByteArray bytes = slot.device->readAll();
    const ArrivalSpan span{slot.lastRead, arrival};
    slot.lastRead = arrival;
    if (bytes.isEmpty())
        return;
    slot.buffer->appendBytes(bytes);
    // Each frame is read here, once, as it is cut out: everything after takes the numbers.
    FrameBatch batch = slot.buffer->takeBatch();
    if (batch.readings.isEmpty())
        return;
    batch.port = number;
    batch.arrivals = span.spread(batch.readings);
    // Recorded here rather than where the batch is shown: a busy GUI thread holds up nothing
    // that a crash could take. The batch's text and readings are shared, not copied.
    if (recording)
        recording->append(batch);
    if (batches.push(session, std::move(batch)))
        wake->request();
}

void SerialReader::onLost(int number, const QString &errorString)
{
    // What the device sent up to now has been read (just before the port closed). An
    // unfinished frame would otherwise be completed by whatever the device sends once it is
    // back, which invents a reading.
    Port &slot = port(number);
    const qsizetype discarded = slot.buffer ? slot.buffer->discardUnfinished() : 0;
    Q_EMIT portLost(session, number, slot.device->portName(), errorString, qint64{discarded});
}

SerialReader::Leftovers SerialReader::stop()
{
    closePorts();
    return Leftovers{std::exchange(ports[0].buffer, std::nullopt),
                     std::exchange(ports[1].buffer, std::nullopt)};
}

void SerialReader::closePorts()
{
    connectTimer->stop();
    // The taker takes what is left itself.
    wake->cancel();
    session = 0;
    recording = nullptr;
    for (Port &slot : ports) {
        if (!slot.device)
            continue;
        if (slot.device->isOpen())
            slot.device->close();
        delete slot.device;
        slot.device = nullptr;
        slot.listening = false;
    }
}
