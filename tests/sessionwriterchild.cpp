// A process that records for the recording's tests:
//   sessionwriterchild stream <file>   two sensor-like streams in real time, a read of each
//                                      port every 5 ms, until it is killed; one line a read:
//                                      "<port> <lines so far on the port> <last arrival ns>"
//   sessionwriterchild once <file>     one batch, then ends the file; prints "finished" or
//                                      "failed: <reason>"
// With a third argument, a user id to run as (the test may be root, whom folder permissions
// do not stop).
#include "recording/sessionwriter.h"
#include "sensorstream.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <unistd.h>
#endif

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
#ifdef Q_OS_UNIX
    if (argc > 3) {
        const auto id = static_cast<uid_t>(std::atoi(argv[3]));
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
            return 3;
    }
#endif
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    SessionWriter writer(QString::fromLocal8Bit(argv[2]));
    QObject::connect(&writer, &SessionWriter::failed, &app, [](const QString &reason) {
        say(QStringLiteral("failed: ") + reason);
        QCoreApplication::exit(1);
    });

    if (mode == QLatin1String("once")) {
        QObject::connect(&writer, &SessionWriter::finished, &app, [] {
            say(QStringLiteral("finished"));
            QCoreApplication::exit(0);
        });
        writer.start();
        SensorStream stream;
        const FrameBatch batch = stream.next();
        writer.append(batch.port, batch.text, batch.arrivals);
        writer.finish();
        return app.exec();
    }

    writer.start();
    SensorStream streams[2] = {SensorStream(1, 1), SensorStream(2, 2)};
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        for (SensorStream &stream : streams) {
            const FrameBatch batch = stream.nextAt(std::chrono::steady_clock::now());
            if (!writer.append(batch.port, batch.text, batch.arrivals))
                return 1;
            say(QStringLiteral("%1 %2 %3")
                    .arg(batch.port)
                    .arg(stream.frameCount())
                    .arg(batch.arrivals.back().time_since_epoch().count()));
        }
        next += std::chrono::milliseconds(5);
        std::this_thread::sleep_until(next);
        QCoreApplication::processEvents();
    }
}
