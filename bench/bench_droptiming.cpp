// Drop timing under load, as a user runs it: sensors streaming through real pseudo-terminals,
// the distance dipping by 100 mm exactly every 500 ms, the stoppers window open.
//
// Usage: bench_droptiming [seconds per condition=60] [conditions=abcdefgh]
//   a  main + stoppers windows, sensor 1 at 200 frames/s
//   b  + graph window at 10,000 points, smoothing on, dual, both sensors at 200 frames/s
//   c  main + graph (default settings) + stoppers windows, both sensors at 5,000 frames/s
//   d  main + stoppers windows, sensor 1 at 200 frames/s over a link that gathers its frames
//      into 20 ms bursts and hands each over 0 to 50 ms later, in order (as Bluetooth serial
//      links and USB adapters do)
//   e  as d, the sensor's clock 0.5 % slow (a ceramic resonator)
//   f  as d, the sensor's clock 2 % fast (a trimmed RC oscillator)
//   g  as d, the sensor's clock 0.5 % fast
//   h  as d, the sensor's clock 2 % slow
//
// The dips are 500 ms apart by the sensor's clock; by ours they are 500 ms divided by its pace.
//
// Each sensor streams for 4 s before its first dip, as it does while the user gets ready:
// drops are timed by the sensor's own clock once it has held for a moment.
//
// For each condition: the GUI thread's share of a core, the serial reader thread's (when
// there is one), the drops counted against the dips sent, and the error of every logged
// interval against our time between its dips' making (median, p99, max; and after the first
// 10 s of the run). The writers' own lateness against their
// schedule is printed too: it is part of every error; and, where every dip was counted, how
// long after its write each drop was timed (the wall time of its record; negative over a
// bursty link, where a drop is timed when the sensor made the dip, before the link handed it
// over), and how far its time lies from the dip's making. Runs offscreen
// unless QT_QPA_PLATFORM says otherwise. Prints its figures; asserts nothing.

#include "common/appsettings.h"
#include "bench/benchsupport.h"
#include "curves/graphmodel.h"
#include "graph/graphwindow.h"
#include "mainwindow/mainwindow.h"
#include "portsettings/portsettings.h"
#include "stoppers/stopperswindow.h"
#include "tests/ptypair.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace BenchSupport;

using Clock = std::chrono::steady_clock;

constexpr qint32 highMm = 1000;
constexpr qint32 dipMm = 900;
constexpr std::chrono::milliseconds dipPeriod{500};
// Sensor times start here, after the samples a prefilled graph already holds.
constexpr qint64 firstFrameTimeMs = 1000000;

// How long each sensor streams before its first dip.
constexpr std::chrono::seconds leadIn{4};

// One port's device: frames at `rate` per second, the distance dipping for one frame every
// 500 ms after the lead-in. The link hands them over every millisecond, or, with `burstMs`
// set, gathers each such span and hands it over up to `maxDelayMs` later.
struct Writer
{
    const PtyPair *device = nullptr;
    long rate = 0;
    std::chrono::milliseconds duration{0};
    int burstMs = 0;
    int maxDelayMs = 0;
    // How much faster than ours the sensor's clock runs: -0.005 is 0.5 % slow.
    double pace = 0;
    long frames = 0;
    std::vector<double> lateMs;
    // Wall-clock time just after each dip was written, to set against the drop's record.
    std::vector<qint64> dipWrittenMs;
    // When each dip was made, by the wall clock and by ours.
    std::vector<double> dipMadeWallMs;
    std::vector<Clock::time_point> dipMade;
    long dips = 0;
    bool ok = true;

    void run()
    {
        const long framesPerDip = rate * dipPeriod.count() / 1000;
        const long firstDip = rate * std::chrono::milliseconds(leadIn).count() / 1000;
        const long total = firstDip + long(duration.count() * rate / 1000);
        const std::chrono::milliseconds handOver{burstMs > 0 ? burstMs : 1};
        const long framesPerBurst = std::max(1L, long(rate * handOver.count() / 1000));
        // Seeded: every run and every build sees the same delays.
        QRandomGenerator random(20261217);
        const Clock::time_point start = Clock::now();
        const double startWallMs = double(QDateTime::currentMSecsSinceEpoch());
        // Frame n is made when the sensor's clock has counted n periods.
        const auto madeAt = [&](long frame) {
            return start + std::chrono::microseconds(std::llround(double(frame) * 1e6 / double(rate) / (1 + pace)));
        };
        Clock::time_point due = start;
        while (frames < total) {
            const long end = std::min(total, frames + framesPerBurst);
            const Clock::time_point made = madeAt(end - 1);
            const auto delay = std::chrono::microseconds(maxDelayMs > 0 ? random.bounded(maxDelayMs * 1000) : 0);
            due = std::max(due, made + delay);
            std::this_thread::sleep_until(due);
            QByteArray burst;
            Clock::time_point dipAt{};
            for (; frames < end; ++frames) {
                const bool dip = frames >= firstDip && (frames - firstDip) % framesPerDip == 0;
                if (dip) {
                    dipAt = madeAt(frames);
                    dipMade.push_back(dipAt);
                    dipMadeWallMs.push_back(startWallMs + std::chrono::duration<double, std::milli>(dipAt - start).count());
                }
                burst += "YY" + QByteArray::number(dip ? dipMm : highMm) + 'T'
                    + QByteArray::number(firstFrameTimeMs + frames * 1000 / rate) + "E\r\n";
            }
            if (!device->write(burst)) {
                ok = false;
                return;
            }
            if (dipAt != Clock::time_point{}) {
                dipWrittenMs.push_back(QDateTime::currentMSecsSinceEpoch());
                // Against when the link was due to hand it over.
                lateMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                ++dips;
            }
        }
    }

    QString lastFrameTime() const
    {
        return QStringLiteral("T%1E\n").arg(firstFrameTimeMs + (frames - 1) * 1000 / rate);
    }
};

struct Condition
{
    char key = 'a';
    const char *name = "";
    bool dual = false;
    bool graph = false;
    bool bigGraph = false;
    long rate = 200;
    int burstMs = 0;
    int maxDelayMs = 0;
    double pace = 0;
};

QList<qint64> loggedIntervals(const QTextEdit *log)
{
    static const QRegularExpression line(QStringLiteral("^Drop interval: (\\d+)\\.(\\d{3})s$"));
    QList<qint64> intervals;
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            intervals << m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong();
    }
    return intervals;
}

// Fills the graph with `points` samples through its model; the chart gets them at the next tick.
void prefillGraph(GraphWindow &graph, int points)
{
    GraphInput input;
    input.isReading = true;
    input.dualMode = true;
    for (int i = 0; i < points; ++i) {
        input.time1 = qint32(firstFrameTimeMs - qint64(points - i) * 100);
        input.distance1 = 400 + (i * 7919) % 600;
        input.distance2 = 400 + (i * 7919 + 311) % 600;
        graph.plot.update(input);
    }
}

bool runCondition(QApplication &app, const Condition &condition, long seconds)
{
    PtyPair devices[2];
    if (!devices[0].isValid() || !devices[1].isValid()) {
        std::fprintf(stderr, "cannot create pseudo-terminals\n");
        return false;
    }
    AppSettings::setUseOneCom(!condition.dual);
    auto window = std::make_unique<MainWindow>();
    window->show();
    const PortDescriptions ports{{devices[0].slavePath(), {}, {}, {}, devices[0].slavePath()},
                                 {devices[1].slavePath(), {}, {}, {}, devices[1].slavePath()}};
    window->portSettings->setPortSource([ports] { return ports; });
    window->portSettings->refreshPorts();
    window->portSettings->page1.port->setCurrentText(devices[0].slavePath());
    window->portSettings->page2.port->setCurrentText(devices[1].slavePath());

    QString viewport = QStringLiteral("none");
    if (condition.graph) {
        window->showGraphButton->click();
        auto *graph = qobject_cast<GraphWindow *>(window->graphWindow.data());
        if (!graph)
            return false;
        if (condition.bigGraph) {
            graph->pointsSlider->setValue(10000);
            graph->smoothCheck->setChecked(true);
            prefillGraph(*graph, 10000 - 1);
        }
        auto *view = graph->findChild<QChartView *>();
        viewport = view && qobject_cast<QOpenGLWidget *>(view->viewport()) ? QStringLiteral("OpenGL")
                                                                          : QStringLiteral("raster");
    }
    // Opens the stoppers window and starts the measurement, as the user's click does.
    window->stoppersButton->click();
    StoppersWindow *stoppers = window->stoppersWindow;
    if (!window->isReading || !stoppers) {
        std::fprintf(stderr, "cannot start reading\n");
        return false;
    }

    const int streams = condition.dual ? 2 : 1;
    Writer writers[2];
    std::atomic<int> running{streams};
    std::thread threads[2];
    QElapsedTimer wall;
    double cpuStart = 0;
    double readerStart = 0;
    double cpuEnd = -1;
    double readerEnd = -1;
    qint64 wallMs = 0;
    // Past the ports' delayed connection.
    QTimer::singleShot(200, window.get(), [&] {
        cpuStart = threadCpuSeconds();
        readerStart = namedThreadCpuSeconds(QStringLiteral("serial reader"));
        wall.start();
        for (int i = 0; i < streams; ++i) {
            writers[i].device = &devices[i];
            writers[i].rate = condition.rate;
            writers[i].duration = std::chrono::seconds(seconds);
            writers[i].burstMs = condition.burstMs;
            writers[i].maxDelayMs = condition.maxDelayMs;
            writers[i].pace = condition.pace;
            threads[i] = std::thread([&, i] {
                writers[i].run();
                --running;
            });
        }
    });

    // Done when the writers have finished and their last frames are in, or when nothing more
    // arrives for five seconds.
    QTimer poll;
    StallWatch watch;
    QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
        if (!wall.isValid() || running.load() > 0)
            return;
        const FrameLog *logs[2] = {&window->rawView1, &window->rawView2};
        bool complete = true;
        qint64 length = 0;
        for (int i = 0; i < streams; ++i) {
            length += logs[i]->length();
            complete = complete && endsWith(*logs[i], writers[i].lastFrameTime());
        }
        if (watch.stalled(length) || complete) {
            cpuEnd = threadCpuSeconds();
            readerEnd = namedThreadCpuSeconds(QStringLiteral("serial reader"));
            wallMs = wall.elapsed();
            poll.stop();
            app.quit();
        }
    });
    poll.start(20);
    app.exec();
    for (std::thread &thread : threads)
        if (thread.joinable())
            thread.join();

    std::vector<double> errors;
    // Those of dips made 10 s or more into the run.
    std::vector<double> laterErrors;
    std::vector<double> late;
    // How long after its write each drop was timed (its record's time), where every dip counted.
    std::vector<double> timedAfter;
    // How far each drop's record lies from the making of its dip, where every dip counted.
    std::vector<double> fromMade;
    long sentDips = 0;
    long counted = 0;
    for (int i = 0; i < streams; ++i) {
        const Writer &writer = writers[i];
        const QList<qint64> intervals = loggedIntervals(i == 0 ? stoppers->intervalLog1 : stoppers->intervalLog2);
        late.insert(late.end(), writer.lateMs.cbegin(), writer.lateMs.cend());
        sentDips += writer.dips;
        counted += i == 0 ? stoppers->dropCount1() : stoppers->dropCount2();
        std::vector<qint64> recorded;
        for (const DropEvent &event : stoppers->dropEvents()) {
            if (event.sensor == i + 1)
                recorded.push_back(event.time.toMSecsSinceEpoch());
        }
        const bool everyDip = recorded.size() == writer.dipWrittenMs.size()
            && std::size_t(intervals.size()) + 1 == writer.dipMade.size();
        for (qsizetype k = 0; k < intervals.size(); ++k) {
            // Against our time between the dips where each is known, else the sensor's 500 ms.
            const double real = everyDip ? std::chrono::duration<double, std::milli>(
                                               writer.dipMade[std::size_t(k) + 1] - writer.dipMade[std::size_t(k)])
                                               .count()
                                         : double(dipPeriod.count());
            const double error = std::abs(double(intervals.at(k)) - real);
            errors.push_back(error);
            if (everyDip && writer.dipMade[std::size_t(k)] - writer.dipMade.front() + leadIn >= std::chrono::seconds(10))
                laterErrors.push_back(error);
        }
        if (everyDip) {
            for (std::size_t k = 0; k < recorded.size(); ++k) {
                timedAfter.push_back(double(recorded[k] - writer.dipWrittenMs[k]));
                fromMade.push_back(std::abs(double(recorded[k]) - writer.dipMadeWallMs[k]));
            }
        }
    }
    const double wallSeconds = double(wallMs) / 1000.0;
    std::printf("\n[%c] %s\n", condition.key, condition.name);
    std::printf("    platform %s, graph viewport %s, %ld s, %.1f s wall\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(viewport), seconds, wallSeconds);
    std::printf("    GUI thread: %.1f%% of a core", 100.0 * (cpuEnd - cpuStart) / wallSeconds);
    if (readerStart >= 0 && readerEnd >= 0)
        std::printf("; serial reader thread: %.1f%%", 100.0 * (readerEnd - readerStart) / wallSeconds);
    std::printf("\n    drops counted %ld of %ld dips sent; %zu intervals logged\n", counted, sentDips,
                errors.size());
    std::printf("    interval error vs our time between the dips: median %.1f, p99 %.1f, max %.1f ms",
                percentile(errors, 0.5), percentile(errors, 0.99), percentile(errors, 1.0));
    if (!laterErrors.empty())
        std::printf("; after the first 10 s: max %.1f ms", percentile(laterErrors, 1.0));
    std::printf("\n");
    std::printf("    writers' lateness at the dips (against the link's hand-over): median %.2f, p99 %.2f, max %.2f ms\n",
                percentile(late, 0.5), percentile(late, 0.99), percentile(late, 1.0));
    if (!timedAfter.empty())
        std::printf("    drop timed after its dip was written: median %.0f, p99 %.0f, max %.0f ms\n",
                    percentile(timedAfter, 0.5), percentile(timedAfter, 0.99), percentile(timedAfter, 1.0));
    if (!fromMade.empty())
        std::printf("    drop's time from its dip's making: median %.0f, p99 %.0f, max %.0f ms\n",
                    percentile(fromMade, 0.5), percentile(fromMade, 0.99), percentile(fromMade, 1.0));
    std::fflush(stdout);

    window->startStopButton->click();
    window->close();
    // The graph window deletes itself from the event loop; let it, while the main window lives.
    QTimer::singleShot(50, &app, &QApplication::quit);
    app.exec();
    return writers[0].ok && writers[1].ok;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    // The per-drop diagnostic line would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.drops.debug=false"));
    qSetMessagePattern(QStringLiteral("%{if-debug}%{endif}%{if-warning}%{message}%{endif}"));

    const QStringList args = QCoreApplication::arguments();
    const long seconds = args.size() > 1 ? args.at(1).toLong() : 60;
    const QString chosen = args.size() > 2 ? args.at(2) : QStringLiteral("abcdefgh");
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds per condition] [conditions, e.g. abcd]\n", argv[0]);
        return 2;
    }
    const Condition conditions[] = {
        {'a', "main + stoppers windows, 1 x 200 frames/s", false, false, false, 200},
        {'b', "main + stoppers + graph at 10,000 points, smoothing on, dual, 2 x 200 frames/s", true,
         true, true, 200},
        {'c', "main + graph (default settings) + stoppers, dual, 2 x 5,000 frames/s", true, true, false,
         5000},
        {'d', "main + stoppers windows, 1 x 200 frames/s over a bursty link (20 ms bursts, 0-50 ms late)",
         false, false, false, 200, 20, 50},
        {'e', "as d, the sensor's clock 0.5 % slow", false, false, false, 200, 20, 50, -0.005},
        {'f', "as d, the sensor's clock 2 % fast", false, false, false, 200, 20, 50, 0.02},
        {'g', "as d, the sensor's clock 0.5 % fast", false, false, false, 200, 20, 50, 0.005},
        {'h', "as d, the sensor's clock 2 % slow", false, false, false, 200, 20, 50, -0.02},
    };
    bool ok = true;
    for (const Condition &condition : conditions) {
        if (chosen.contains(QLatin1Char(condition.key)))
            ok = runCondition(app, condition, seconds) && ok;
    }
    return ok ? 0 : 1;
}
