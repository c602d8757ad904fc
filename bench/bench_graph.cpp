// What a graph tick costs, side by side for the forms a dense curve can take on the chart
// (setDenseCurveForm): whole (every sample stroked, as the window used to do), thinned to the
// plot's pixel columns and stroked, and the band filled over what the stroke would cover:
//  - the tick including the repaint of the chart view, at 100 and at 10,000 points, dual-port,
//    smoothing on at its default, and the ratio of the two for each form;
//  - how many ticks per second the window keeps at the default 100 ms recording period when
//    the event loop runs it, how many frames it paints, and the GUI thread's CPU share.
//
// Usage: bench_graph [seconds per rate run=5] [drops|drift|noise]
//
// The viewport is whatever the window picks: OpenGL where a graphics card draws it, raster on
// the offscreen platform (the default here) and where OpenGL is drawn in software, as under
// `xvfb-run -a` with QT_QPA_PLATFORM=xcb (Mesa); TAVLIN_GRAPH_VIEWPORT=opengl there measures the
// OpenGL viewport on Mesa's software renderer. "drawn" counts the points drawn for sensor 1's
// curve: for a band, those of both boundaries of all its parts. Prints its figures; asserts
// nothing.

#include "common/appsettings.h"
#include "bench/benchsupport.h"
#include "curves/graphmodel.h"
#include "graph/curvebanditem.h"
#include "graph/graphwindow.h"
#include "graph/graphwindowtestaccess.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineSeries>
#include <QXYSeries>
#include <QOpenGLWidget>
#include <QSlider>
#include <QSplineSeries>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace BenchSupport;

enum class Data { Drops, Drift, Noise };
Data data = Data::Drops;

// "drops" (the default): an object that drops by 100 mm every half second (five samples at the
// default period) and is put back every 3.5 s, with a few millimetres of noise. At 10,000
// points a drop is a fraction of a pixel wide and the curves are solid bands.
// "drift": a distance that wanders slowly over 200 mm, with the same noise: a line at any limit.
// "noise": every sample anywhere from 400 to 999 mm, the hardest case for everything.
qint32 distance(int i, int phase)
{
    const int scatter = (i * 7919 + phase) % 600;
    switch (data) {
    case Data::Noise:
        return 400 + scatter;
    case Data::Drift:
        return 800 - phase + qRound(100.0 * std::sin((i + phase) / 700.0)) + scatter % 7 - 3;
    case Data::Drops:
        break;
    }
    return 1000 - phase - 100 * ((i / 5) % 7) + scatter % 7 - 3;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

struct Result
{
    Stats tick;
    double cpuMedian = 0;
    int pointsPerCurve = 0;
    int drawnPerCurve = 0;
    double ticksPerSecond = 0;
    double framesPerSecond = 0;
    double cpuShare = 0;
};

// A graph window at `points` points per curve, dual-port, smoothing on, shown at its default
// size, its curves already full.
class Rig
{
public:
    Rig(int points, ChartCurve::Form form)
        : graph(std::make_unique<GraphWindow>(&main))
    {
        graph->updateTimer->stop();
        GraphWindowTestAccess::setDenseCurveForm(*graph, form);
        graph->show();
        settle();
        graph->pointsSlider->setValue(points);
        graph->smoothCheck->setChecked(true);
        main.isReading = true;
        // The samples go straight into the model; the chart gets them with the last tick.
        for (int k = 0; k < points - 1; ++k) {
            feed();
            GraphInput input;
            input.isReading = true;
            input.dualMode = true;
            input.time1 = main.sensor1.timeMs;
            input.distance1 = main.sensor1.distanceMm;
            input.distance2 = main.sensor2.distanceMm;
            graph->plot.update(input);
        }
        feed();
        graph->updateGraph();
        settle();
    }

    void feed()
    {
        main.sensor1.timeMs = 100 * sample;
        main.sensor1.distanceMm = distance(sample, 0);
        main.sensor2.distanceMm = distance(sample, 311);
        ++sample;
    }

    static void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    struct TickCost
    {
        double wallMs = 0;
        double cpuMs = 0;
    };

    // One tick and everything the event loop does for it before the next: the chart's layout
    // and the repaint of the chart view, drawn and put on the screen. Wall-clock time, and the
    // GUI thread's own CPU time, which other load on the machine does not inflate (a software
    // OpenGL renderer draws in threads of its own, though: there wall-clock time tells).
    TickCost tick()
    {
        feed();
        PaintCounter paints;
        graph->chartView->viewport()->installEventFilter(&paints);
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        graph->updateGraph();
        QCoreApplication::sendPostedEvents();
        if (paints.paints == 0)
            graph->chartView->viewport()->repaint();
        TickCost cost;
        cost.wallMs = msSince(timer);
        cost.cpuMs = (threadCpuSeconds() - cpuBefore) * 1000.0;
        graph->chartView->viewport()->removeEventFilter(&paints);
        return cost;
    }

    MainWindow main;
    std::unique_ptr<GraphWindow> graph;
    int sample = 0;
};

// The points drawn for sensor 1's curve: both boundaries of every part of its band, or its
// series' points.
int drawnPoints(const GraphWindow &window)
{
    if (const CurveBandItem *band = GraphWindowTestAccess::band(window, 1)) {
        qsizetype points = 0;
        for (const CurveBand::Outline &part : band->parts())
            points += part.upper.size() + part.lower.size();
        return int(points);
    }
    const QXYSeries *series = GraphWindowTestAccess::seriesOnChart(window, 1);
    return series ? int(series->count()) : 0;
}

Result measure(int points, ChartCurve::Form form, int ticks, double seconds)
{
    Result result;
    Rig rig(points, form);
    std::vector<double> samples;
    std::vector<double> cpu;
    for (int k = 0; k < ticks; ++k) {
        const Rig::TickCost cost = rig.tick();
        samples.push_back(cost.wallMs);
        cpu.push_back(cost.cpuMs);
    }
    result.tick = summarise(samples);
    result.cpuMedian = summarise(cpu).median;
    result.pointsPerCurve = int(rig.graph->plot.displayed1().size());
    result.drawnPerCurve = drawnPoints(*rig.graph);

    // The window's own timer at the default period, the readings moving on every tick.
    PaintCounter frames;
    rig.graph->chartView->viewport()->installEventFilter(&frames);
    int ticked = 0;
    QObject::connect(rig.graph->updateTimer, &QTimer::timeout, &frames, [&rig, &ticked] {
        rig.feed();
        ++ticked;
    });
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), &loop, &QEventLoop::quit);
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    rig.graph->updateTimer->start(std::chrono::milliseconds(rig.graph->periodSlider->value()));
    loop.exec();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    result.cpuShare = 100.0 * (threadCpuSeconds() - cpuBefore) / elapsed;
    result.ticksPerSecond = ticked / elapsed;
    result.framesPerSecond = frames.paints / elapsed;
    rig.graph->updateTimer->stop();
    rig.graph->chartView->viewport()->removeEventFilter(&frames);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless told otherwise, and with a settings store of its own: never touches the
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 5.0;
    const QString dataName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("drops");
    if (dataName == QLatin1String("drift"))
        data = Data::Drift;
    else if (dataName == QLatin1String("noise"))
        data = Data::Noise;
    AppSettings::setUseOneCom(false);

    // The model alone: what a tick costs before the chart sees the curves.
    {
        GraphModel model;
        model.pointsLimit = 10000;
        model.smoothingEnabled = true;
        GraphInput input;
        input.isReading = true;
        input.dualMode = true;
        std::vector<double> samples;
        for (int i = 0; i < 10100; ++i) {
            input.time1 = 100 * i;
            input.distance1 = distance(i, 0);
            input.distance2 = distance(i, 311);
            QElapsedTimer timer;
            timer.start();
            model.update(input);
            if (i >= 10000)
                samples.push_back(msSince(timer));
        }
        const Stats s = summarise(samples);
        std::printf("model tick at 10000 points, dual, smoothing 5: median %.3f ms, max %.3f ms\n",
                    s.median, s.max);
    }

    {
        MainWindow main;
        GraphWindow probe(&main);
        const bool gl = qobject_cast<QOpenGLWidget *>(probe.chartView->viewport()) != nullptr;
        std::printf("platform %s, viewport %s, window %dx%d, data %s\n",
                    qPrintable(QGuiApplication::platformName()), gl ? "OpenGL" : "raster",
                    probe.width(), probe.height(), qPrintable(dataName));
    }

    std::printf("\n%-8s %6s %6s | %-27s %8s | %7s %8s %6s\n", "curves", "points", "drawn",
                "tick+repaint ms med/p90/max", "CPU med", "ticks/s", "frames/s", "GUI %");
    // Each form measured at both sizes back to back, so that other load on the machine weighs on
    // both alike, after a warm-up that fills the caches a first window leaves cold.
    using Form = ChartCurve::Form;
    const auto formName = [](Form form) {
        return form == Form::Whole ? "whole" : form == Form::Thinned ? "thinned" : "band";
    };
    const Form forms[] = {Form::Whole, Form::Thinned, Form::Band};
    Result results[2][3];
    measure(100, Form::Band, 30, 0.5);
    for (int f = 0; f < 3; ++f) {
        const Form form = forms[f];
        for (int size = 0; size < 2; ++size) {
            const int points = size == 0 ? 100 : 10000;
            // Whole curves at 10,000 points take most of a second per tick.
            const int ticks = form == Form::Whole && points > 1000 ? 15 : 60;
            const Result r = measure(points, form, ticks, seconds);
            results[size][f] = r;
            std::printf("%-8s %6d %6d | %8.1f %8.1f %8.1f  %8.1f | %7.2f %8.2f %6.1f\n",
                        formName(form), r.pointsPerCurve, r.drawnPerCurve,
                        r.tick.median, r.tick.p90, r.tick.max, r.cpuMedian, r.ticksPerSecond,
                        r.framesPerSecond, r.cpuShare);
        }
    }
    std::printf("\ntick+repaint at 10000 points over the same at 100, median wall / median CPU:\n");
    for (int f = 0; f < 3; ++f)
        std::printf("  %-8s %6.2f / %.2f\n", formName(forms[f]),
                    results[1][f].tick.median / results[0][f].tick.median,
                    results[1][f].cpuMedian / results[0][f].cpuMedian);

    // Lowering the limit: the next tick trims to 10 in one step.
    {
        Rig rig(10000, ChartCurve::Form::Band);
        rig.graph->pointsSlider->setValue(10);
        const double lowering = rig.tick().wallMs;
        std::printf("\ntick after lowering the limit 10000 -> 10: %.1f ms, curves now %d and %d "
                    "points\n",
                    lowering, int(rig.graph->plot.raw1().size()), int(rig.graph->plot.raw2().size()));
    }
    return 0;
}
