// Soak: two sensors streaming through real pseudo-terminals for minutes, with the main, graph
// (default settings) and stoppers windows open, as a long measurement runs.
//
// Usage: bench_soak [minutes=2] [frames per second per port=5000]
//
// Each port's writer thread sends numbered frames in 1 ms bursts. Afterwards every frame must
// be in its raw-data view and in the measurement's recording, once and in order (they are
// checked against the sequence sent, not against a copy, so that the check costs no memory of
// its own). Prints frames sent, stored and recorded, the recording's bytes per frame on the
// disk, resident memory at the start and the end with its growth per million frames (beside
// what the raw views hold in memory), and the GUI thread's share of a core, once a minute and
// for the whole run. Runs offscreen unless QT_QPA_PLATFORM says otherwise. Exits non-zero when
// a frame is missing or wrong.

#include "common/appsettings.h"
#include "bench/benchsupport.h"
#include "mainwindow/mainwindow.h"
#include "portsettings/portsettings.h"
#include "recording/sessionreader.h"
#include "stoppers/stopperswindow.h"
#include "tests/ptypair.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace BenchSupport;

using Clock = std::chrono::steady_clock;

QByteArray frame(int sensor, long number)
{
    return "YY" + QByteArray::number(100 * sensor + number % 4000) + 'T' + QByteArray::number(number) + 'E';
}

struct Writer
{
    const PtyPair *device = nullptr;
    int sensor = 0;
    long rate = 0;
    std::chrono::milliseconds duration{0};
    std::atomic<long> frames{0};
    bool ok = true;

    void run()
    {
        const Clock::time_point start = Clock::now();
        Clock::time_point tick = start;
        const long total = long(duration.count() * rate / 1000);
        long sent = 0;
        while (sent < total) {
            tick += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(tick);
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const long due = std::min(total, long(elapsed.count() * rate / 1000000));
            QByteArray burst;
            for (; sent < due; ++sent)
                burst += frame(sensor, sent) + "\r\n";
            if (!burst.isEmpty() && !device->write(burst)) {
                ok = false;
                return;
            }
            frames = sent;
        }
    }
};

// Counts the frames of a raw view and whether they are exactly 0, 1, 2, ... of `sensor`.
long checkStored(const FrameLog &log, int sensor, bool &identical)
{
    long next = 0;
    identical = true;
    log.forEachLine([&](QStringView line) {
        if (line.isEmpty())
            return true;
        if (line != QLatin1String(frame(sensor, next)))
            identical = false;
        ++next;
        return identical;
    });
    return next;
}

// Counts the frames each port's batches in the session files under `folder` hold and whether
// they are exactly 0, 1, 2, ... of its sensor; adds up the files' sizes.
struct Recorded
{
    long frames[2] = {0, 0};
    bool identical[2] = {true, true};
    qint64 bytes = 0;
    int files = 0;
};

Recorded checkRecorded(const QString &folder)
{
    Recorded recorded;
    QDirIterator files(folder, {QStringLiteral("*.tvsession")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        recorded.bytes += QFileInfo(path).size();
        ++recorded.files;
        SessionReader reader(path);
        reader.read([&recorded](const FrameBatch &batch) {
            const int i = batch.port - 1;
            if (i < 0 || i > 1)
                return true;
            for (const QStringView line : QStringView(batch.text).split(u'\n', Qt::SkipEmptyParts)) {
                if (line != QLatin1String(frame(batch.port, recorded.frames[i])))
                    recorded.identical[i] = false;
                ++recorded.frames[i];
            }
            return true;
        });
        if (reader.status() != SessionReader::Status::Ok || !reader.damage().empty() || !reader.endedCleanly())
            recorded.identical[0] = recorded.identical[1] = false;
    }
    return recorded;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.drops.debug=false"));
    qSetMessagePattern(QStringLiteral("%{if-debug}%{endif}%{if-warning}%{message}%{endif}"));

    const QStringList args = QCoreApplication::arguments();
    const double minutes = args.size() > 1 ? args.at(1).toDouble() : 2.0;
    const long rate = args.size() > 2 ? args.at(2).toLong() : 5000;
    if (minutes <= 0 || rate <= 0) {
        std::fprintf(stderr, "usage: %s [minutes] [frames per second per port]\n", argv[0]);
        return 2;
    }

    PtyPair devices[2];
    if (!devices[0].isValid() || !devices[1].isValid()) {
        std::fprintf(stderr, "cannot create pseudo-terminals\n");
        return 1;
    }
    AppSettings::setUseOneCom(false);
    MainWindow window;
    window.show();
    const PortDescriptions ports{{devices[0].slavePath(), {}, {}, {}, devices[0].slavePath()},
                                 {devices[1].slavePath(), {}, {}, {}, devices[1].slavePath()}};
    window.portSettings->setPortSource([ports] { return ports; });
    window.portSettings->refreshPorts();
    window.portSettings->page1.port->setCurrentText(devices[0].slavePath());
    window.portSettings->page2.port->setCurrentText(devices[1].slavePath());
    window.showGraphButton->click();
    // Opens the stoppers window and starts the measurement.
    window.stoppersButton->click();
    if (!window.isReading || !window.stoppersWindow || !window.graphWindow) {
        std::fprintf(stderr, "cannot start reading with all windows open\n");
        return 1;
    }

    const auto duration = std::chrono::milliseconds(qint64(minutes * 60000.0));
    Writer writers[2];
    std::atomic<int> running{2};
    std::thread threads[2];
    QElapsedTimer wall;
    double cpuStart = 0;
    double readerStart = 0;
    long rssStart = 0;
    // Past the ports' delayed connection and the windows' first layout.
    QTimer::singleShot(500, &window, [&] {
        rssStart = residentKiB();
        cpuStart = threadCpuSeconds();
        readerStart = namedThreadCpuSeconds(QStringLiteral("serial reader"));
        wall.start();
        for (int i = 0; i < 2; ++i) {
            writers[i].device = &devices[i];
            writers[i].sensor = i + 1;
            writers[i].rate = rate;
            writers[i].duration = duration;
            threads[i] = std::thread([&, i] {
                writers[i].run();
                --running;
            });
        }
    });

    // Once a minute: how far it got, memory and the GUI thread's share of that minute.
    QTimer minute;
    double cpuAtMinute = 0;
    qint64 wallAtMinute = 0;
    // After the first minute the views' memory is full and what is held at the start is made:
    // growth from there on is what a longer run would add.
    long rssAtFirstMinute = 0;
    long framesAtFirstMinute = 0;
    QObject::connect(&minute, &QTimer::timeout, &window, [&] {
        if (!wall.isValid())
            return;
        const double cpu = threadCpuSeconds();
        const qint64 now = wall.elapsed();
        if (wallAtMinute == 0) {
            cpuAtMinute = cpuStart;
            rssAtFirstMinute = residentKiB();
            framesAtFirstMinute = writers[0].frames.load() + writers[1].frames.load();
        }
        std::printf("%6.1f min: sent %ld + %ld, RSS %ld KiB, GUI thread %.1f%% of a core this minute\n",
                    double(now) / 60000.0, writers[0].frames.load(), writers[1].frames.load(), residentKiB(),
                    100.0 * (cpu - cpuAtMinute) / (double(now - wallAtMinute) / 1000.0));
        std::fflush(stdout);
        cpuAtMinute = cpu;
        wallAtMinute = now;
    });
    minute.start(60000);

    // Done when both writers have finished and every frame they sent has been read, or when
    // nothing more arrives for five seconds.
    double cpuEnd = 0;
    double readerEnd = -1;
    qint64 wallMs = 0;
    long rssEnd = 0;
    QTimer poll;
    StallWatch watch;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!wall.isValid() || running.load() > 0)
            return;
        const qint64 length = window.rawView1.length() + window.rawView2.length();
        const auto hasLast = [](const FrameLog &log, const Writer &writer) {
            return endsWith(log, QString::fromLatin1(frame(writer.sensor, writer.frames - 1)) + QLatin1Char('\n'));
        };
        const bool complete = hasLast(window.rawView1, writers[0]) && hasLast(window.rawView2, writers[1]);
        if (watch.stalled(length) || complete) {
            cpuEnd = threadCpuSeconds();
            readerEnd = namedThreadCpuSeconds(QStringLiteral("serial reader"));
            wallMs = wall.elapsed();
            rssEnd = residentKiB();
            poll.stop();
            app.quit();
        }
    });
    poll.start(20);
    app.exec();
    for (std::thread &thread : threads)
        if (thread.joinable())
            thread.join();

    const double wallSeconds = double(wallMs) / 1000.0;
    std::printf("soak: %.1f min, %ld frames/s per port, platform %s\n", minutes, rate,
                qPrintable(QGuiApplication::platformName()));
    bool allStored = true;
    long total = 0;
    for (int i = 0; i < 2; ++i) {
        bool identical = false;
        const long stored = checkStored(i == 0 ? window.rawView1 : window.rawView2, i + 1, identical);
        const long sent = writers[i].frames.load();
        total += sent;
        allStored = allStored && identical && stored == sent && writers[i].ok;
        std::printf("port %d: sent %ld, stored %ld, identical %s\n", i + 1, sent, stored,
                    identical && stored == sent ? "yes" : "NO");
    }
    const qint64 rawViewKiB = (window.rawView1.length() + window.rawView2.length()) / 1024;
    const qint64 heldKiB = (window.rawView1.heldLength() + window.rawView2.heldLength()) / 1024;
    std::printf("RSS: %ld KiB at the start, %ld KiB at the end: %.0f KiB per million frames "
                "(raw views: %lld KiB of text, %lld KiB of it in memory)\n",
                rssStart, rssEnd, double(rssEnd - rssStart) / (double(total) / 1e6),
                static_cast<long long>(rawViewKiB), static_cast<long long>(heldKiB));
    if (rssAtFirstMinute > 0 && total > framesAtFirstMinute)
        std::printf("RSS after the first minute: %ld KiB to %ld KiB, %.0f KiB per million frames\n",
                    rssAtFirstMinute, rssEnd,
                    double(rssEnd - rssAtFirstMinute) / (double(total - framesAtFirstMinute) / 1e6));
    std::printf("GUI thread: %.2f s CPU over %.1f s = %.1f%% of a core", cpuEnd - cpuStart, wallSeconds,
                100.0 * (cpuEnd - cpuStart) / wallSeconds);
    if (readerStart >= 0 && readerEnd >= 0)
        std::printf("; serial reader thread: %.1f%%", 100.0 * (readerEnd - readerStart) / wallSeconds);
    std::printf("\n");
    // Closing stops the measurement, which ends its recording.
    window.close();
    const Recorded recorded = checkRecorded(environment.dataPath());
    for (int i = 0; i < 2; ++i) {
        const bool complete = recorded.identical[i] && recorded.frames[i] == writers[i].frames.load();
        allStored = allStored && complete;
        std::printf("port %d: recorded %ld, identical %s\n", i + 1, recorded.frames[i], complete ? "yes" : "NO");
    }
    std::printf("recording: %d file(s), %lld bytes, %.2f bytes per frame\n", recorded.files,
                static_cast<long long>(recorded.bytes), double(recorded.bytes) / double(std::max(total, 1L)));
    // The graph window deletes itself from the event loop; let it, while the main window lives.
    QTimer::singleShot(50, &app, &QApplication::quit);
    app.exec();
    return allStored ? 0 : 1;
}
