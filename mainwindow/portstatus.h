#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <chrono>

class QMainWindow;

// A window's status bar as the carrier of port news only: it shows with the news and goes
// with it. A return is news for a while; a port that is away stays on show until it is back.
// The texts come translated from the window.
class PortStatus : public QObject
{
    Q_OBJECT

public:
    // How long the news of a return stays.
    static constexpr std::chrono::milliseconds returnShownFor{5000};

    explicit PortStatus(QMainWindow *window);

    void portLost(int number, const QString &text);
    void portReturned(int number, const QString &text);
    // No port is away any more: the measurement stopped.
    void clear();

private:
    // Shows `news` in front of the ports that are still away.
    void show(const QString &news);
    void setVisible(bool visible);

    QMainWindow *window;
    // The texts of the ports that are away, by port number.
    QMap<int, QString> away;
    // The window's height before the status bar appeared.
    int heightWithoutStatus = 0;
};
