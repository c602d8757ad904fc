#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <chrono>

class QMainWindow;

// A window's status bar as the carrier of port and recording news only: it shows with the
// news and goes with it. A return is news for a while; a port that is away stays on show until
// it is back; a recording that stopped, or frames recovered from one, stay on show until the
// next measurement starts. The texts are the main window's.
class PortStatus : public QObject
{
    Q_OBJECT

public:
    // How long the news of a return stays.
    static constexpr std::chrono::milliseconds returnShownFor{5000};

    explicit PortStatus(QMainWindow *window);

    // What the reader and the recording report, logged and shown in the main window's words.
    void onPortLost(int number, const QString &portName, const QString &errorString, qint64 discarded);
    void onPortReconnected(int number, const QString &portName);
    void onRecordingFailed(const QString &reason);
    // Frames of a recording a crash ended came back into the raw views.
    void onRecovered(qint64 frames);

    void portLost(int number, const QString &text);
    void portReturned(int number, const QString &text);
    // No port is away any more: the measurement stopped.
    void clear();
    // News of the last recording (it stopped, or its frames came back), on show until the
    // next measurement starts.
    void showRecordingNews(const QString &text);
    // A new measurement starts: the news of the last one's recording goes.
    void clearRecording();

private:
    // Shows `news` in front of the ports that are still away.
    void show(const QString &news);
    void setVisible(bool visible);

    QMainWindow *window;
    // The texts of the ports that are away, by port number.
    QMap<int, QString> away;
    QString recordingNews;
    // The window's height before the status bar appeared.
    int heightWithoutStatus = 0;
};
