#include "mainwindow/portstatus.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QStringList>

PortStatus::PortStatus(QMainWindow *parentWindow)
    : QObject(parentWindow)
    , window(parentWindow)
{
    window->statusBar()->hide();
    connect(window->statusBar(), &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            return;
        if (away.isEmpty() && recordingNews.isEmpty())
            setVisible(false);
        else
            show(QString());
    });
}

void PortStatus::onPortLost(int number, const QString &portName, const QString &errorString, qint64 discarded)
{
    qDebug().noquote() << "Port" << portName << "lost, Error:" << errorString << "- reconnecting";
    // The reader dropped the unfinished input as the port went.
    qDebug().noquote() << "Port" << portName << "lost: discarded" << discarded
                       << "characters of unfinished input";
    // In the main window's part of the catalogues, as all its status texts.
    portLost(number, QCoreApplication::translate("MainWindow", "Port %1 lost: %2 – reconnecting…")
                         .arg(number)
                         .arg(errorString));
}

void PortStatus::onPortReconnected(int number, const QString &portName)
{
    qDebug().noquote() << "Port" << portName << "reconnected";
    portReturned(number, QCoreApplication::translate("MainWindow", "Port %1 reconnected").arg(number));
}

void PortStatus::onRecordingFailed(const QString &reason)
{
    qDebug().noquote() << "Recording stopped:" << reason;
    showRecordingNews(QCoreApplication::translate(
                         "MainWindow", "Recording stopped: %1. The measurement goes on; its frames are kept in memory.")
                         .arg(reason));
}

void PortStatus::onRecovered(qint64 frames)
{
    qDebug().noquote() << "Recovered" << frames << "frames";
    showRecordingNews(QCoreApplication::translate("MainWindow", "Frames recovered: %1. \"Save data\" exports them.")
                         .arg(frames));
}

void PortStatus::portLost(int number, const QString &text)
{
    away.insert(number, text);
    show(QString());
}

void PortStatus::portReturned(int number, const QString &text)
{
    away.remove(number);
    show(text);
}

void PortStatus::clear()
{
    if (away.isEmpty())
        return;
    away.clear();
    window->statusBar()->clearMessage();
}

void PortStatus::showRecordingNews(const QString &text)
{
    recordingNews = text;
    show(QString());
}

void PortStatus::clearRecording()
{
    if (recordingNews.isEmpty())
        return;
    recordingNews.clear();
    window->statusBar()->clearMessage();
}

void PortStatus::show(const QString &news)
{
    // A port that is still away stays on show; the news of the other port goes in front.
    QStringList parts;
    if (!news.isEmpty())
        parts.append(news);
    parts.append(away.values());
    if (!recordingNews.isEmpty())
        parts.append(recordingNews);
    setVisible(true);
    window->statusBar()->showMessage(parts.join(QLatin1String("  |  ")),
                                     news.isEmpty() ? 0 : int(returnShownFor.count()));
}

void PortStatus::setVisible(bool visible)
{
    QStatusBar *bar = window->statusBar();
    if (bar->isHidden() != visible)
        return;
    if (visible) {
        heightWithoutStatus = window->height();
        bar->show();
        return;
    }
    const int grownBy = window->height() - heightWithoutStatus;
    bar->hide();
    // The window's minimum height still counts the bar until its layout has been redone.
    window->layout()->activate();
    // A window at its smallest had to grow to make room for the bar; it gets that height
    // back. A window enlarged by more than the bar has been resized by the user and stays.
    if (grownBy > 0 && grownBy <= bar->height()
        && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        window->resize(window->width(), heightWithoutStatus);
}
