// What an idle stoppers window costs while both stopwatches run: the GUI thread's CPU time
// against wall-clock time, and which widgets get painted how often and over how much area.
//
// Usage: bench_stoppers [seconds=10]
//
// Runs on whatever platform QT_QPA_PLATFORM names (offscreen when unset); under
// `xvfb-run -a` with QT_QPA_PLATFORM=xcb every paint also goes to a real X server.
// Prints its figures; asserts nothing.

#include "common/appsettings.h"
#include "bench/benchsupport.h"
#include "drops/durationformat.h"
#include "stoppers/stopperswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMap>
#include <QPaintEvent>
#include <QTimer>

#include <cstdio>

namespace {

using namespace BenchSupport;

qint64 area(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &rect : region)
        sum += qint64(rect.width()) * rect.height();
    return sum;
}

// Counts the paint events of every widget of one window, and the area they cover.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QMainWindow *watchedWindow)
        : window(watchedWindow)
    {
    }

    struct Tally
    {
        qint64 events = 0;
        qint64 area = 0;
    };

    bool counting = false;
    // Paint-and-flush passes of the window: each ends in one flush to the screen.
    qint64 updates = 0;
    QMap<QString, Tally> byWidget;
    Tally total;
    // Paint events of the window itself: what is painted below the children.
    Tally windowItself;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (counting && event->type() == QEvent::UpdateRequest && watched == window)
            ++updates;
        if (counting && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == window || window->isAncestorOf(widget))) {
                const qint64 painted = area(static_cast<QPaintEvent *>(event)->region());
                Tally &tally = byWidget[QString::fromLatin1(widget->metaObject()->className())];
                ++tally.events;
                tally.area += painted;
                ++total.events;
                total.area += painted;
                if (widget == window || widget == window->centralWidget()) {
                    ++windowItself.events;
                    windowItself.area += painted;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMainWindow *window;
};

} // namespace

int main(int argc, char **argv)
{
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10.0;
    AppSettings::setUseOneCom(false);

    StoppersWindow window(nullptr);
    window.show();
    // Let the first exposure and its full paint pass before counting.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    PaintCounter counter(&window);
    app.installEventFilter(&counter);
    qint64 textChanges = 0;
    for (QLineEdit *display : {window.stoper1Display, window.stoper2Display})
        QObject::connect(display, &QLineEdit::textChanged, &counter, [&textChanges] { ++textChanges; });

    counter.counting = true;
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A loop of its own: quitting the application would close the window.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = threadCpuSeconds() - cpuBefore;
    counter.counting = false;

    std::printf("platform %s, %.1f s, window %dx%d (%lld px), stopwatches %s and %s\n",
                qPrintable(QGuiApplication::platformName()), elapsed, window.width(),
                window.height(), qint64(window.width()) * window.height(),
                window.isStoper1Running() ? "running" : "stopped",
                window.isStoper2Running() ? "running" : "stopped");
    std::printf("GUI thread: %.2f %% of a core (%.3f s CPU)\n", 100.0 * cpu / elapsed, cpu);
    std::printf("display text changes: %.1f per second\n", double(textChanges) / elapsed);
    std::printf("paint passes: %.1f per second; paint events: %.1f per second, %.0f px painted "
                "per second\n",
                double(counter.updates) / elapsed, double(counter.total.events) / elapsed,
                double(counter.total.area) / elapsed);
    std::printf("window and central widget: %.1f paint events per second, %.0f px per second\n",
                double(counter.windowItself.events) / elapsed,
                double(counter.windowItself.area) / elapsed);
    for (auto it = counter.byWidget.cbegin(); it != counter.byWidget.cend(); ++it) {
        std::printf("  %-22s %8.1f events/s %12.0f px/s\n", qPrintable(it.key()),
                    double(it->events) / elapsed, double(it->area) / elapsed);
    }

    // Closed, the window only hides and its stopwatches go on running.
    window.hide();
    {
        QEventLoop hiddenLoop;
        QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), &hiddenLoop,
                           &QEventLoop::quit);
        const double hiddenCpuBefore = threadCpuSeconds();
        QElapsedTimer hiddenWall;
        hiddenWall.start();
        hiddenLoop.exec();
        std::printf("closed, stopwatches %s: GUI thread %.2f %% of a core\n",
                    window.isStoper1Running() && window.isStoper2Running() ? "running" : "stopped",
                    100.0 * (threadCpuSeconds() - hiddenCpuBefore)
                        / (double(hiddenWall.nsecsElapsed()) / 1e9));
    }
    window.show();
    QCoreApplication::processEvents();

    // One refresh as the timers cause it, without waiting for them: both displays get a new
    // text, then what changed is painted and put on the screen at once.
    window.resetStopers();
    QCoreApplication::processEvents();
    constexpr int refreshes = 2000;
    counter.byWidget.clear();
    counter.total = {};
    counter.counting = true;
    const double refreshCpuBefore = threadCpuSeconds();
    for (int i = 1; i <= refreshes; ++i) {
        window.stoper1Display->setText(formatStopwatch(10LL * i));
        window.stoper2Display->setText(formatStopwatch(10LL * i + 5000));
        window.stoper1Display->repaint();
    }
    const double refreshCpu = threadCpuSeconds() - refreshCpuBefore;
    counter.counting = false;
    std::printf("one refresh of both displays, text to screen: %.1f us CPU, %.1f paint events, "
                "%.0f px painted\n",
                refreshCpu / refreshes * 1e6, double(counter.total.events) / refreshes,
                double(counter.total.area) / refreshes);
    return 0;
}
