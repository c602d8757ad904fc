/*
 * Copies a SerialPortConfig onto a QSerialPort; the reader's open and the recovery's retries call
 * it before opening.
 */
#include "acquisition/serialportconfig.h"

void applyPortConfig(QSerialPort &port, const SerialPortConfig &config)
{
    port.setPortName(config.portName);
    port.setBaudRate(config.baudRate, QSerialPort::AllDirections);
    port.setDataBits(config.dataBits);
    port.setStopBits(config.stopBits);
    port.setParity(config.parity);
    port.setFlowControl(config.flowControl);
}
