#pragma once

#include "frames/arrivalspan.h"
#include "frames/receivebuffer.h"
#include "acquisition/serialportconfig.h"

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

class BatchQueue;
class PacedCall;
class QSerialPort;
class SessionWriter;
class QTimer;

// Reads the serial ports on a thread of its own, so that a reading is timed when its bytes
// arrive, whatever the GUI thread is busy with.
//
// It owns the ports (with their recovery) and, while a measurement runs, the receive buffers:
// every read is decoded, cut into frames at once and pushed to the batch queue stamped with
// its arrival time. Every public function runs on the reader's own thread; SerialAcquisition
// calls them there with blocking queued calls, so it gets their results synchronously and the
// reader never waits for the GUI thread.
class SerialReader : public QObject
{
    Q_OBJECT

public:
    // The ports' ready-read notifications are connected this long after a start.
    static constexpr std::chrono::milliseconds connectDelay{50};
    // The taker is told of new batches at most once per interval. Their readings are timed by
    // their arrival, not by their delivery, so this costs no accuracy; it spares the GUI
    // thread a wake-up per read when two sensors send thousands of frames a second, and the
    // second wake-up it would take to wait out the interval itself.
    static constexpr std::chrono::milliseconds wakeInterval{10};

    struct OpenResult
    {
        // The open port, or null.
        QSerialPort *port = nullptr;
        QString portName;
        // The port's own description of why it could not be opened.
        QString errorString;
    };

    explicit SerialReader(BatchQueue &queue);
    ~SerialReader() override;

    // Creates port `number` (1 or 2) with `config` and opens it for reading.
    OpenResult open(int number, const SerialPortConfig &config);

    // The receive buffers' text when a measurement stops, the start of the next one's: for
    // each port whose buffer `begin` took.
    struct Leftovers
    {
        std::optional<ReceiveBuffer> port1;
        std::optional<ReceiveBuffer> port2;
    };

    // Starts a measurement on the open ports with the text each was left with, and connects
    // the ports' notifications after `connectDelay`. Batches carry `session`, which is never 0.
    // Every batch is also appended to `recorder`, when there is one, before it is queued; it
    // must outlive the measurement.
    void begin(quint64 session, ReceiveBuffer buffer1, std::optional<ReceiveBuffer> buffer2,
               SessionWriter *recorder = nullptr);

    // Closes and deletes both ports and hands the receive buffers' text back. Nothing is
    // pushed for the stopped measurement afterwards.
    Leftovers stop();

Q_SIGNALS:
    // There is something to take: the batch queue was empty, and the last notice was at least
    // `wakeInterval` ago.
    void batchesReady();
    // A port's device went away; `discarded` characters of unfinished input went with it.
    void portLost(quint64 session, int number, const QString &portName, const QString &errorString,
                  qint64 discarded);
    void portReconnected(quint64 session, int number, const QString &portName);

private:
    struct Port
    {
        QSerialPort *device = nullptr;
        // Its ready-read notification is connected.
        bool listening = false;
        // The text received and not cut into frames yet, while `begin` has handed it over.
        std::optional<ReceiveBuffer> buffer;
        // When it was last read (or opened): what a read finds arrived after that.
        ArrivalSpan::Stamp lastRead;
    };

    Port &port(int number);
    void connectPorts();
    void read(int number);
    void onLost(int number, const QString &errorString);
    void closePorts();

    BatchQueue &batches;
    std::array<Port, 2> ports;
    QTimer *connectTimer = nullptr;
    // Tells the taker now, or once `wakeInterval` has passed since it was last told.
    PacedCall *wake = nullptr;
    // The measurement running, 0 while none is.
    quint64 session = 0;
    SessionWriter *recording = nullptr;
};
