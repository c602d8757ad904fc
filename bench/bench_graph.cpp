// One graph tick at 10,000 points in dual-port mode with smoothing 10: the data update
// (samples, trimming, smoothing, axis ranges, handing the curves to the chart) and the repaint
// of the chart view, drawn offscreen. Prints its figures; asserts nothing.
#include "app/appsettings.h"
#include "graph/graphmodel.h"
#include "graph/graphwindow.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QSlider>
#include <QSplineSeries>
#include <QValueAxis>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Stats
{
    double median = 0;
    double p90 = 0;
    double max = 0;
};

Stats summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    Stats s;
    s.median = samples[samples.size() / 2];
    s.p90 = samples[samples.size() * 9 / 10];
    s.max = samples.back();
    return s;
}

void print(const char *what, const Stats &s)
{
    std::printf("%-46s median %8.3f ms   p90 %8.3f ms   max %8.3f ms\n", what, s.median, s.p90, s.max);
}

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

qint32 distance(int i, int phase)
{
    return 400 + (i * 7919 + phase) % 600;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen and with a settings store of its own: never touches the user's settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppSettings::setUseOneCom(false);

    constexpr int points = 10000;
    constexpr int measured = 100;

    // The model alone: what a tick costs before Qt Charts sees the curves.
    {
        GraphModel model;
        model.pointsLimit = points;
        model.smoothingEnabled = true;
        model.smoothing = 10;
        GraphInput input;
        input.isReading = true;
        input.dualMode = true;
        int i = 0;
        for (; i < points; ++i) {
            input.time1 = 100 * i;
            input.distance1 = distance(i, 0);
            input.distance2 = distance(i, 311);
            model.update(input);
        }
        std::vector<double> samples;
        for (int k = 0; k < measured; ++k, ++i) {
            input.time1 = 100 * i;
            input.distance1 = distance(i, 0);
            input.distance2 = distance(i, 311);
            QElapsedTimer timer;
            timer.start();
            model.update(input);
            samples.push_back(msSince(timer));
        }
        print("model tick (append, trim, smooth, ranges)", summarise(samples));
    }

    MainWindow main;
    GraphWindow graph(&main);
    graph.updateTimer->stop();
    graph.resize(830, 829);
    graph.show();
    QCoreApplication::processEvents();
    std::printf("viewport: %s\n", GraphWindow::openGlAvailable() ? "OpenGL" : "raster (no OpenGL context)");

    graph.pointsSlider->setValue(points);
    graph.smoothingSlider->setValue(10);
    main.isReading = true;
    int i = 0;
    const auto feed = [&] {
        main.sensor1.timeMs = 100 * i;
        main.sensor1.distanceMm = distance(i, 0);
        main.sensor2.distanceMm = distance(i, 311);
        ++i;
    };
    // What the window's own tick hands the model for the main window's current readings.
    const auto currentInput = [&main] {
        GraphInput input;
        input.isReading = true;
        input.dualMode = true;
        input.time1 = main.sensor1.timeMs;
        input.distance1 = main.sensor1.distanceMm;
        input.distance2 = main.sensor2.distanceMm;
        return input;
    };
    // Fill the samples straight through the model; the chart gets them with the last tick.
    for (; i < points - 1;) {
        feed();
        graph.plot.update(currentInput());
    }
    feed();
    graph.updateGraph();
    graph.smoothCheck->setChecked(true);

    // Where a tick's time goes when the chart takes each change as it comes: both curves are
    // laid out again by the new points and by each of the two axis changes.
    {
        std::vector<double> model, replaceRaw, replaceSmooth, rangeX, rangeY;
        for (int k = 0; k < 20; ++k) {
            feed();
            const GraphInput input = currentInput();
            QElapsedTimer timer;
            timer.start();
            const GraphChange change = graph.plot.update(input);
            model.push_back(msSince(timer));
            timer.restart();
            graph.series1->replace(graph.plot.raw1());
            graph.series2->replace(graph.plot.raw2());
            replaceRaw.push_back(msSince(timer));
            timer.restart();
            graph.smoothSeries1->replace(graph.plot.smooth1());
            graph.smoothSeries2->replace(graph.plot.smooth2());
            replaceSmooth.push_back(msSince(timer));
            timer.restart();
            graph.axisX->setRange(change.xRange->min, change.xRange->max);
            rangeX.push_back(msSince(timer));
            timer.restart();
            graph.axisY->setRange(change.yRange->min, change.yRange->max);
            rangeY.push_back(msSince(timer));
        }
        std::vector<double> settings;
        for (int k = 0; k < 20; ++k) {
            QElapsedTimer timer;
            timer.start();
            const bool single = AppSettings::useOneCom();
            settings.push_back(msSince(timer));
            if (single)
                std::printf("unexpected single-port mode\n");
        }
        print("  step: port mode from the settings store", summarise(settings));
        print("  step: model update", summarise(model));
        print("  step: replace raw pair (off the chart)", summarise(replaceRaw));
        print("  step: replace smoothed pair (on the chart)", summarise(replaceSmooth));
        print("  step: X axis range", summarise(rangeX));
        print("  step: Y axis range", summarise(rangeY));
    }

    QImage image(graph.chartView->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> update;
    std::vector<double> repaint;
    for (int k = 0; k < measured; ++k) {
        feed();
        QElapsedTimer timer;
        timer.start();
        graph.updateGraph();
        update.push_back(msSince(timer));

        timer.restart();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        graph.chartView->render(&painter);
        painter.end();
        repaint.push_back(msSince(timer));
    }
    std::printf("curves: %d raw + %d smoothed points per sensor\n", int(graph.series1->count()),
                int(graph.smoothSeries1->count()));
    print("updateGraph at 10000 points, dual, smoothing 10", summarise(update));
    print("repaint of the chart view (offscreen)", summarise(repaint));

    // Lowering the limit: the next tick trims to 10 in one step.
    graph.pointsSlider->setValue(10);
    feed();
    QElapsedTimer timer;
    timer.start();
    graph.updateGraph();
    const double lowering = msSince(timer);
    std::printf("tick after lowering the limit 10000 -> 10: %.3f ms, curves now %d and %d points\n",
                lowering, int(graph.series1->count()), int(graph.series2->count()));
    graph.close();
    return 0;
}
