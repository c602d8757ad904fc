#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

// Runs a call at once when it has not run for `interval`, else once when the interval since
// it last ran is up: after a quiet spell the first request is served at once, and however
// many requests come after it, the call runs at most once per interval.
class PacedCall : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `now` is std::chrono::steady_clock when empty.
    PacedCall(std::chrono::milliseconds interval, std::function<void()> call, QObject *parent = nullptr,
              Clock now = {});

    void request();
    // Forgets a request that waits for the interval to pass.
    void cancel();
    bool isWaiting() const;

    std::chrono::milliseconds interval() const { return period; }

private:
    void run();
    std::chrono::steady_clock::time_point now() const;

    std::chrono::milliseconds period;
    std::function<void()> call;
    Clock clock;
    QTimer *timer = nullptr;
    bool hasRun = false;
    std::chrono::steady_clock::time_point lastRun;
};
