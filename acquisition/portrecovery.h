#pragma once

#include "acquisition/serialportconfig.h"

#include <QObject>
#include <QSerialPort>

#include <chrono>

class QTimer;

// Watches one open serial port for the loss of its device and brings it back.
//
// When a device goes away while it is read (cable pulled, Bluetooth link dropped), the
// serial port can keep reporting read errors as fast as the event loop runs, with the port
// still open. The first resource, read or permission error of an open port counts as the
// loss: the port is closed from the event loop (never inside its own error report), and
// reopened with the same parameters about once a second until that succeeds or the port is
// deleted. It is a child of the port it watches, so deleting the port ends the watch.
class PortRecovery : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds retryInterval{1000};

    PortRecovery(QSerialPort *port, const SerialPortConfig &config);

    bool isLost() const { return lost; }

Q_SIGNALS:
    // Emitted just before a lost port is closed: the last chance to read what it still holds.
    void aboutToClose();
    // The port has been closed; `errorString` is its description of the error.
    void portLost(const QString &errorString);
    void portReconnected();

private:
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void closeLostPort();
    void retry();

    QSerialPort *port = nullptr;
    SerialPortConfig config;
    QTimer *retryTimer = nullptr;
    QString lostError;
    bool lost = false;
};
