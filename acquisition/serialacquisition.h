#pragma once

#include "acquisition/batchqueue.h"
#include "acquisition/serialportconfig.h"
#include "acquisition/serialreader.h"
#include "common/workerthread.h"
#include "frames/framebatch.h"
#include "frames/receivebuffer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class SessionIndex;
class SessionWriter;

// Reading the serial ports, as the GUI thread sees it. It owns the thread the ports are read
// on, the SerialReader there, the queue that brings the reader's batches over and the number
// of the measurement they belong to, so that nothing of a stopped measurement is delivered.
// Opening, starting and stopping are blocking calls into the reader's thread: their results
// are known when they return, while the reader itself never waits for this thread.
class SerialAcquisition : public QObject
{
    Q_OBJECT

public:
    explicit SerialAcquisition(QObject *parent = nullptr);
    // Stops a running measurement, delivering nothing more, and ends the reader's thread.
    ~SerialAcquisition() override;

    // Opens port `number` (1 or 2) with `config` for reading, starting the reader's thread on
    // first use.
    SerialReader::OpenResult open(int number, const SerialPortConfig &config);

    // Starts a measurement on the open ports, each with the text its receive buffer was left
    // with (port 2's only in dual-port mode). A character left unfinished by the previous
    // device or measurement is not completed by this one's bytes. With `record`, every batch is
    // recorded to a new file of the session folder as it is read.
    void start(ReceiveBuffer buffer1, std::optional<ReceiveBuffer> buffer2, bool record = false);

    // Closes the ports. Everything read before has been delivered when it returns, nothing
    // after, and the recording has ended; the receive buffers' text comes back, for the ports
    // `start` was given.
    SerialReader::Leftovers stop();

    // The session file of the running or last measurement, and its blocks on the disk so far;
    // empty and null when it was not recorded.
    QString recordingPath() const { return recordedPath; }
    std::shared_ptr<const SessionIndex> recordingIndex() const { return recordedIndex; }
    // Whether the running measurement is being recorded now: its writer has not failed.
    bool isRecording() const;

    bool isRunning() const { return running; }

Q_SIGNALS:
    // The frames of one read of a port, read and stamped.
    void batchArrived(const FrameBatch &batch);
    // A port of the running measurement went away; `discarded` characters of unfinished
    // input went with it. It is being reopened.
    void portLost(int number, const QString &portName, const QString &errorString, qint64 discarded);
    void portReconnected(int number, const QString &portName);
    // The recording ended early; the measurement goes on without it. Once per recording.
    void recordingFailed(const QString &reason);

private:
    SerialReader *reader();
    // Hands over the batches of the running measurement that the reader has queued.
    void deliver();

    BatchQueue queue;
    WorkerThread thread{QStringLiteral("serial reader")};
    SerialReader *portReader = nullptr;
    // The measurement that batches and port reports must belong to, to be passed on.
    quint64 session = 0;
    bool running = false;
    std::unique_ptr<SessionWriter> recorder;
    QString recordedPath;
    std::shared_ptr<const SessionIndex> recordedIndex;
};
