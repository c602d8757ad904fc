/*
 * Turns the first fatal error of an open port into a single close, then retries opening on a timer
 * until it succeeds; the lost flag blocks repeats in between.
 */
#include "acquisition/portrecovery.h"

#include <QTimer>

PortRecovery::PortRecovery(QSerialPort *watched, const SerialPortConfig &portConfig)
    : QObject(watched)
    , port(watched)
    , config(portConfig)
    , retryTimer(new QTimer(this))
{
    retryTimer->setInterval(retryInterval);
    connect(retryTimer, &QTimer::timeout, this, &PortRecovery::retry);
    connect(port, &QSerialPort::errorOccurred, this, &PortRecovery::onErrorOccurred);
}

void PortRecovery::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // Errors of a closed port belong to failed reopening attempts; repeats after the first
    // are the flood this class exists to stop.
    if (lost || !port->isOpen())
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError
        && error != QSerialPort::PermissionError)
        return;
    lost = true;
    lostError = port->errorString();
    // Queued so the port is closed after its error report has returned, not from inside it.
    QMetaObject::invokeMethod(this, &PortRecovery::closeLostPort, Qt::QueuedConnection);
}

void PortRecovery::closeLostPort()
{
    Q_EMIT aboutToClose();
    port->close();
    Q_EMIT portLost(lostError);
    retryTimer->start();
}

void PortRecovery::retry()
{
    // The config is applied again before each attempt, so the port reopens with the same name and
    // line parameters.
    applyPortConfig(*port, config);
    if (!port->open(QIODevice::ReadOnly))
        return;
    retryTimer->stop();
    lost = false;
    Q_EMIT portReconnected();
}
