// Two sensors streaming through real pseudo-terminals into a running measurement.
//
// Usage: bench_serialthroughput [seconds=60] [frames per second per port=5000]
//
// Each port's writer thread sends its frames in 1 ms bursts, as a serial adapter hands its
// input to the system. Afterwards every frame must be in its raw-data view, in order, and
// the GUI thread's CPU time is set against the wall-clock time of the run.

#include "common/appsettings.h"
#include "bench/benchsupport.h"
#include "mainwindow/mainwindow.h"
#include "portsettings/portsettings.h"
#include "tests/ptypair.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace BenchSupport;

using Clock = std::chrono::steady_clock;

// ru_maxrss is this process's peak resident size, which Linux reports in KiB, so it is returned
// unchanged; RUSAGE_SELF leaves out any child processes.
long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One writer per port, each run on its own thread. `sent` collects every frame as the raw view
// should end up showing it, for comparison once the thread has been joined. `frames` counts frames
// written, and `ok` turns false if a write fails.
struct Writer
{
    const PtyPair *device = nullptr;
    int sensor = 0;
    long rate = 0;
    std::chrono::milliseconds duration{0};
    QByteArray sent;
    long frames = 0;
    bool ok = true;

    void run()
    {
        const Clock::time_point start = Clock::now();
        Clock::time_point tick = start;
        while (true) {
            tick += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(tick);
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                std::min(Clock::now(), start + duration) - start);
            // Frames due by now: for example, at rate 5000 and 2,500 µs elapsed, 12 are due.
            // Elapsed is clamped to `duration`, so a 60 s run at 5000 sends exactly 300,000.
            const long due = long(elapsed.count() * rate / 1000000);
            QByteArray burst;
            for (; frames < due; ++frames) {
                // The frame number is embedded twice: as 100·sensor plus the number modulo 4000,
                // and in full after T. For example, sensor 1, frame 4005 gives "YY105T4005E".
                const QByteArray frame = "YY" + QByteArray::number(100 * sensor + frames % 4000) + 'T'
                    + QByteArray::number(frames) + 'E';
                // The port gets a CR LF line end, as a device would send. The expected copy gets
                // only '\n', to match the text that storedFrames returns.
                burst += frame + "\r\n";
                sent += frame + '\n';
            }
            if (!burst.isEmpty() && !device->write(burst)) {
                ok = false;
                return;
            }
            // The deadline is checked after the burst, so the last pass still sends the frames due
            // up to the clamped end.
            if (Clock::now() >= start + duration)
                return;
        }
    }
};

// The log's text without the blank lines that separate batches.
QByteArray storedFrames(const FrameLog &log)
{
    // Each batch boundary leaves one blank line, and collapsing "\n\n" removes it. The text then
    // holds one frame per line, with no gaps.
    QByteArray text = log.toPlainText().toLatin1();
    text.replace("\n\n", "\n");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    // Debug messages format to nothing, and warnings to their bare text.
    qSetMessagePattern(QStringLiteral("%{if-debug}%{endif}%{if-warning}%{message}%{endif}"));

    const QStringList args = QCoreApplication::arguments();
    // toLong gives 0 for text that is not a number, and the check below turns that into exit code
    // 2.
    const long seconds = args.size() > 1 ? args.at(1).toLong() : 60;
    const long rate = args.size() > 2 ? args.at(2).toLong() : 5000;
    if (seconds <= 0 || rate <= 0) {
        std::fprintf(stderr, "usage: %s [seconds] [frames per second per port]\n", argv[0]);
        return 2;
    }

    PtyPair device1;
    PtyPair device2;
    if (!device1.isValid() || !device2.isValid()) {
        std::fprintf(stderr, "cannot create pseudo-terminals\n");
        return 1;
    }

    AppSettings::setUseOneCom(false);
    MainWindow window;
    window.show();
    // The port source always returns just these two pseudo-terminal slave paths. After
    // refreshPorts, each page can therefore select its own device by path.
    const PortDescriptions ports{{device1.slavePath(), {}, {}, {}, device1.slavePath()},
                                 {device2.slavePath(), {}, {}, {}, device2.slavePath()}};
    window.portSettings->setPortSource([ports] { return ports; });
    window.portSettings->refreshPorts();
    window.portSettings->page1.port->setCurrentText(device1.slavePath());
    window.portSettings->page2.port->setCurrentText(device2.slavePath());
    window.startStopButton->click();
    if (!window.isReading) {
        std::fprintf(stderr, "cannot start reading\n");
        return 1;
    }

    const std::chrono::milliseconds duration = std::chrono::seconds(seconds);
    Writer writers[2];
    // The aggregate order is device, sensor, rate, duration, sent, frames, ok. Sensors 1 and 2
    // keep the two ports' frames distinct.
    writers[0] = {&device1, 1, rate, duration, {}, 0, true};
    writers[1] = {&device2, 2, rate, duration, {}, 0, true};
    // Each writer thread decrements this when run returns, and the poll waits until it reaches
    // zero.
    std::atomic<int> running{2};

    // Let the delayed connection of the ports happen first.
    QElapsedTimer wall;
    double cpuStart = 0;
    double cpuEnd = 0;
    qint64 wallMs = 0;
    std::thread threads[2];
    // The CPU baseline and wall timer start here, 200 ms in, so setup is not counted. Each thread
    // captures its index by value.
    QTimer::singleShot(200, &window, [&] {
        cpuStart = threadCpuSeconds();
        wall.start();
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                writers[i].run();
                --running;
            });
    });

    // Done when both writers have finished and every frame they sent has been read, or
    // when nothing more arrives for five seconds.
    QTimer poll;
    StallWatch watch;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!wall.isValid() || running.load() > 0)
            return;
        const qint64 length = window.rawView1.length() + window.rawView2.length();
        const auto hasLast = [](const FrameLog &log, const Writer &writer) {
            // The last frame of a writer that sent N frames ends in "T(N-1)E", for example
            // "T299999E" after 300,000 frames.
            return endsWith(log, QStringLiteral("T%1E\n").arg(writer.frames - 1));
        };
        const bool complete = hasLast(window.rawView1, writers[0]) && hasLast(window.rawView2, writers[1]);
        if (watch.stalled(length) || complete) {
            cpuEnd = threadCpuSeconds();
            wallMs = wall.elapsed();
            app.quit();
        }
    });
    poll.start(20);
    app.exec();
    for (std::thread &thread : threads)
        if (thread.joinable())
            thread.join();

    const double cpu = cpuEnd - cpuStart;
    // This is GUI-thread CPU seconds over wall seconds: 6 s of CPU over 60 s of wall time is 10%,
    // within the 15% target.
    const double share = 100.0 * cpu / (double(wallMs) / 1000.0);
    bool allStored = true;
    std::printf("duration %ld s, target %ld frames/s per port\n", seconds, rate);
    for (int i = 0; i < 2; ++i) {
        const FrameLog &log = i == 0 ? window.rawView1 : window.rawView2;
        const QByteArray stored = storedFrames(log);
        // Blank lines are already gone, so each '\n' is one stored frame.
        const long storedCount = long(stored.count('\n'));
        const bool same = stored == writers[i].sent;
        allStored = allStored && same && writers[i].ok;
        std::printf("port %d: sent %ld, stored %ld, identical %s, achieved %.0f frames/s\n", i + 1,
                    writers[i].frames, storedCount, same ? "yes" : "NO",
                    double(writers[i].frames) / double(seconds));
    }
    std::printf("GUI thread CPU: %.2f s over %.2f s wall = %.1f%% of one core (target < 15%%)\n",
                cpu, double(wallMs) / 1000.0, share);
    std::printf("peak RSS: %ld KiB\n", peakRssKiB());
    window.startStopButton->click();
    // Success requires both ports stored identically, no failed write and a GUI share under 15%.
    return allStored && share < 15.0 ? 0 : 1;
}
