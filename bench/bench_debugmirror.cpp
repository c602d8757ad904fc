// The debug window's display tick (`updateDisplays`: global time and both raw-data mirrors)
// with 1,000 and with 10,000,000 frames stored per sensor, in dual-port mode, the window shown
// offscreen at its initial size. Prints its figures; asserts nothing.
//
// Usage: bench_debugmirror [stored frames per sensor for the large case = 10000000]
//
// Measured per case:
//  - open:   the first tick of a newly opened window, which takes the stored tail;
//  - normal: a tick after one tick's worth of frames at full rate (5,000 frames/s per sensor
//            arriving in 1 ms reads of 5 frames: 50 reads per sensor in 50 ms, 300 lines);
//  - burst:  a tick after 100,000 new frames per sensor;
//  - idle:   a tick with nothing new.
// "then events" is the event processing that follows a normal tick (layout and painting).
#include "common/appsettings.h"
#include "bench/benchsupport.h"
#include "debug/debugwindow.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace BenchSupport;

void print(const char *what, const std::vector<double> &samples)
{
    const Stats s = summarise(samples);
    std::printf("  %-40s median %9.3f ms   p90 %9.3f ms   max %9.3f ms   (n=%zu)\n", what, s.median,
                s.p90, s.max, samples.size());
}

constexpr int framesPerRead = 5;
constexpr int readsPerTick = 50;

// What extractFrames hands the raw view for one read: five frames, each on its own line.
QString batch(long frame)
{
    QString text;
    for (long i = frame; i < frame + framesPerRead; ++i)
        text += QStringLiteral("YY%1T%2E\n").arg(i % 1200).arg(i / 5);
    return text;
}

// Frames stored per sensor so far, and the means to add more.
struct Feed
{
    MainWindow &main;
    long frames = 0;

    void add(long count)
    {
        // Formatting every frame of a ten-million fill would dominate the run; the stored text
        // repeats a cycle of distinct reads instead (the tick reads only the new tail anyway).
        static const std::vector<QString> cycle = [] {
            std::vector<QString> reads;
            for (long i = 0; i < 4000; i += framesPerRead)
                reads.push_back(batch(i));
            return reads;
        }();
        for (long done = 0; done < count; done += framesPerRead) {
            const QString &read = cycle[static_cast<size_t>((frames / framesPerRead) % long(cycle.size()))];
            main.rawView1.appendBatch(read);
            main.rawView2.appendBatch(read);
            frames += framesPerRead;
        }
        main.sensor1.timeMs = qint32(frames / 5);
        main.sensor2.timeMs = qint32(frames / 5);
    }
};

std::unique_ptr<DebugWindow> openWindow(MainWindow &main)
{
    auto debug = std::make_unique<DebugWindow>(&main);
    debug->displayTimer->stop(); // the ticks come from here
    debug->show();
    QCoreApplication::processEvents();
    return debug;
}

double timedTick(DebugWindow &debug)
{
    QElapsedTimer timer;
    timer.start();
    debug.updateDisplays();
    return msSince(timer);
}

double timedEvents()
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    return msSince(timer);
}

void runCase(long stored)
{
    std::printf("%ld frames stored per sensor\n", stored);
    auto main = std::make_unique<MainWindow>();
    Feed feed{*main};
    QElapsedTimer fill;
    fill.start();
    feed.add(stored);
    std::printf("  filled in %.1f s; raw views %.1f MB of text each; resident %ld MiB\n",
                msSince(fill) / 1000, double(main->rawView1.length()) / 1e6, residentKiB() / 1024);

    std::vector<double> open;
    for (int k = 0; k < 5; ++k) {
        auto debug = openWindow(*main);
        open.push_back(timedTick(*debug));
    }
    print("open (first tick)", open);

    constexpr int samples = 60;
    const long tickFrames = long(framesPerRead) * readsPerTick;
    std::vector<double> normal;
    std::vector<double> events;
    if (stored <= 100000) {
        // Each sample on a fresh main window holding exactly `stored` frames, so that the
        // figure is for this many stored and not for what the earlier samples added.
        for (int k = 0; k < samples; ++k) {
            auto fresh = std::make_unique<MainWindow>();
            Feed freshFeed{*fresh};
            freshFeed.add(stored);
            auto debug = openWindow(*fresh);
            debug->updateDisplays();
            QCoreApplication::processEvents();
            freshFeed.add(tickFrames);
            normal.push_back(timedTick(*debug));
            events.push_back(timedEvents());
        }
    } else {
        auto debug = openWindow(*main);
        debug->updateDisplays();
        QCoreApplication::processEvents();
        for (int k = 0; k < samples; ++k) {
            feed.add(tickFrames);
            normal.push_back(timedTick(*debug));
            events.push_back(timedEvents());
        }
    }
    print("normal (300 new lines per sensor)", normal);
    print("  then events (layout, paint)", events);

    // What a tick that copies the whole text costs at least: the two raw views' text alone,
    // before the two mirrors' text and the comparisons.
    QElapsedTimer whole;
    whole.start();
    const qsizetype copied = main->rawView1.toPlainText().size() + main->rawView2.toPlainText().size();
    std::printf("  for comparison, copying both raw views whole: %.3f ms for %.1f M characters\n",
                msSince(whole), double(copied) / 1e6);

    auto debug = openWindow(*main);
    debug->updateDisplays();
    std::vector<double> burst;
    for (int k = 0; k < 5; ++k) {
        feed.add(100000);
        burst.push_back(timedTick(*debug));
        QCoreApplication::processEvents();
    }
    print("burst (100,000 new frames per sensor)", burst);

    std::vector<double> idle;
    for (int k = 0; k < 1000; ++k)
        idle.push_back(timedTick(*debug));
    print("idle (nothing new)", idle);
    std::printf("  mirror lines kept: %d and %d; resident %ld MiB\n",
                debug->streamView1->document()->blockCount() - 1,
                debug->streamView2->document()->blockCount() - 1, residentKiB() / 1024);
}

// A full mirror taking one normal tick's lines, layout and paint included, in the ways the
// window could bound it: what it does (a plain-text view, the oldest lines removed at once),
// the document's own block limit (which removes them line by line), and a rich-text view,
// which lays the whole document out again when lines leave at the top.
template<class View>
void mirrorWidget(const char *name, bool blockLimit)
{
    View view;
    view.setReadOnly(true);
    QTextDocument *document = view.document();
    if (blockLimit)
        document->setMaximumBlockCount(DebugWindow::mirroredFrames + 1);
    else
        document->setUndoRedoEnabled(false);
    view.resize(470, 420);
    view.show();
    QString tick;
    for (long read = 0; read < readsPerTick; ++read)
        tick += QLatin1Char('\n') + batch(read * framesPerRead);
    const auto add = [&] {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(tick);
        const int excess = document->blockCount() - (DebugWindow::mirroredFrames + 1);
        if (!blockLimit && excess > 0) {
            QTextCursor top(document);
            top.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
            top.removeSelectedText();
        }
    };
    for (int k = 0; k < DebugWindow::mirroredFrames / 300 + 2; ++k)
        add();
    QCoreApplication::processEvents();
    std::vector<double> samples;
    for (int k = 0; k < 30; ++k) {
        QElapsedTimer timer;
        timer.start();
        add();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        samples.push_back(msSince(timer));
    }
    print(name, samples);
}

} // namespace

int main(int argc, char **argv)
{
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    AppSettings::setUseOneCom(false);

    const long large = argc > 1 ? std::atol(argv[1]) : 10000000L;
    runCase(1000);
    runCase(large);

    std::printf("one full mirror, 300 new lines, including layout and paint\n");
    mirrorWidget<QPlainTextEdit>("plain text, trimmed at once (used)", false);
    mirrorWidget<QPlainTextEdit>("plain text, document block limit", true);
    mirrorWidget<QTextEdit>("rich text, trimmed at once", false);
    return 0;
}
