#pragma once

#include <QSerialPort>
#include <QString>

// The line parameters chosen for one serial link.
struct SerialPortConfig
{
    QString portName;
    qint32 baudRate = 115200;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::HardwareControl;
};

// Gives `port` every field of `config`; the baud rate applies to both directions.
void applyPortConfig(QSerialPort &port, const SerialPortConfig &config);
