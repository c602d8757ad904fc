// The recordings window over a synthetic recording of 10,000,000 frames (two sensors, 5,000,000
// each at 1,000 frames/s, a block per port and 0.5 s, a dip every 100 frames): time to the
// first picture of the whole recording, time per zoom and pan step (each until its picture is
// on the screen), time to count the drops again in the background, and the growth of the
// resident memory.
//   bench_recordings [frames]   (10,000,000 by default)
//   bench_recordings --make <file> [frames]   only writes such a recording (scripts/screenshots.sh)
#include "bench/benchsupport.h"
#include "recording/blockcodec.h"
#include "recording/sessionfolder.h"
#include "recording/sessionheader.h"
#include "recording/sessionindex.h"
#include "recording/zstdcontext.h"
#include "recordings/recordingswindow.h"
#include "recordings/traceview.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace BenchSupport;
using Stamp = FrameBatch::Stamp;

constexpr qint64 originNs = 123'456'789;
constexpr int framesPerRead = 10;
constexpr int framesPerBlock = 500;

// Writes the recording block by block, as a writer would have over the hours, with its index
// and end; never more than a block in memory.
bool writeRecording(const QString &path, qint64 frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    SessionHeader header;
    // Ending now, at 1,000 frames a second per sensor.
    header.startedMsUtc = QDateTime::currentMSecsSinceEpoch() - frames / 2;
    header.startedSteadyNs = originNs;
    file.write(header.encode());

    ZstdCompressor compressor(BlockCodec::compressionLevel);
    SessionIndex index;
    quint32 sequence = 0;
    quint32 lines = 0;
    const qint64 perPort = frames / 2;
    char text[32];
    // Noise as a sensor's: a cheap generator, the same every run.
    quint64 state = 88172645463325252ULL;
    const auto noise = [&state](int span) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return int(state % quint64(span));
    };
    for (qint64 first = 0; first < perPort; first += framesPerBlock) {
        for (const int port : {1, 2}) {
            BlockCodec codec;
            const qint64 end = std::min(perPort, first + framesPerBlock);
            for (qint64 read = first; read < end; read += framesPerRead) {
                QString batch;
                std::vector<Stamp> arrivals;
                const qint64 last = std::min(end, read + framesPerRead) - 1;
                // Read 1 to 4 ms after its last frame was sent; the reader spreads the read's
                // frames back from then by the sensor's 1 ms a frame.
                const qint64 readAtNs = originNs + (last + 1) * 1'000'000 + 1'000'000 + noise(3'000'000);
                for (qint64 f = read; f <= last; ++f) {
                    // Wandering by a few millimetres, a dip of 60 to 150 mm every 100 frames.
                    int distance = 800 + noise(5) - 2 + (port == 2 ? 200 : 0);
                    if (f % 100 == 60)
                        distance -= 60 + int((f / 100) % 4) * 30;
                    const int n = std::snprintf(text, sizeof text, "YY%04dT%lldE\n", distance,
                                                static_cast<long long>(40'000 + f));
                    batch += QLatin1String(text, n);
                    arrivals.push_back(Stamp(std::chrono::nanoseconds(readAtNs - (last - f) * 1'000'000)));
                }
                codec.addText(batch, arrivals);
            }
            const BlockCodec::Payload payload = codec.take(compressor);
            SessionIndex::Block summary = payload.summary;
            summary.offset = file.pos();
            summary.port = port;
            index.add(summary);
            lines += payload.lines;
            file.write(payload.block(port, sequence++));
        }
    }
    file.write(index.endOfFile(originNs, sequence, lines, compressor));
    return file.error() == QFile::NoError;
}

// Waits for the trace to show the view as it is now; the milliseconds it took.
double untilDrawn(TraceView *view, const QElapsedTimer &since)
{
    while (!view->isCurrent())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return msSince(since);
}

void printStats(const char *what, const std::vector<double> &samples)
{
    const Stats stats = summarise(samples);
    std::printf("%-34s %4zu steps: median %6.2f ms, 90th %6.2f ms, worst %6.2f ms\n", what, samples.size(),
                stats.median, stats.p90, stats.max);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--make") {
        const qint64 frames = argc > 3 ? QByteArray(argv[3]).toLongLong() : 10'000'000;
        return writeRecording(QString::fromLocal8Bit(argv[2]), frames) ? 0 : 1;
    }
    BenchEnvironment environment;
    QApplication app(argc, argv);
    // A line per counted drop would be 100,000 lines.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.drops.debug=false"));
    const qint64 frames = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10'000'000;

    const QString folder = SessionFolder::defaultPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("20231114-221320-000-1.tvsession"));
    QElapsedTimer clock;
    clock.start();
    if (!writeRecording(path, frames)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("recording: %lld frames, %.1f MiB, made in %.1f s\n", static_cast<long long>(frames),
                double(QFileInfo(path).size()) / 1048576.0, msSince(clock) / 1000.0);

    const long before = residentKiB();
    long peak = before;
    const auto notePeak = [&peak] { peak = std::max(peak, residentKiB()); };

    // The window lists the folder, chooses the recording, draws it whole and counts it.
    clock.restart();
    RecordingsWindow window;
    window.resize(1280, 900);
    QSignalSpy counted(&window, &RecordingsWindow::counted);
    window.show();
    TraceView *view = window.traceView;
    const double firstPicture = untilDrawn(view, clock);
    std::printf("first picture of the whole recording: %.1f ms (window made, folder listed, %d columns)\n",
                firstPicture, int(view->picture()->columns[0].size()));
    notePeak();

    // The count the window started with the list; the steps follow once it is done, so that each
    // has the trace's thread to itself, as it has while the user looks.
    if (window.isCounting())
        counted.wait(60'000);
    const double recount = msSince(clock);
    notePeak();

    std::vector<double> zoomSteps;
    std::vector<double> panSteps;
    const auto step = [&](std::vector<double> &samples, const std::function<void()> &change) {
        QElapsedTimer stepClock;
        stepClock.start();
        change();
        samples.push_back(untilDrawn(view, stepClock));
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("  %8.2f ms  span %.3f s\n", samples.back(), double(view->viewport().span()) / 1e9);
        notePeak();
    };

    // Zoom in by half at a time from the whole to about 10 ms, around moments spread over the day,
    // panning a few steps at each depth (each pan reaches blocks not read before), then out again.
    const double anchors[] = {0.5, 0.3, 0.7, 0.1, 0.9};
    for (int depth = 0; depth < 20; ++depth) {
        step(zoomSteps, [&] { view->zoom(0.5, anchors[depth % 5]); });
        for (int p = 0; p < 3; ++p)
            step(panSteps, [&] { view->pan(p == 1 ? -0.5 : 0.5); });
    }
    for (int depth = 0; depth < 20; ++depth) {
        step(zoomSteps, [&] { view->zoom(2.0, 0.5); });
    }
    // Jumps across the whole recording at a one-minute span: every view reads new blocks.
    view->show(0, 60'000'000'000);
    for (int p = 0; p < 20; ++p)
        step(panSteps, [&] { view->show(qint64(p) * 240'000'000'000, qint64(p) * 240'000'000'000 + 60'000'000'000); });
    step(zoomSteps, [&] { view->showWhole(); });

    notePeak();
    printStats("zoom (wheel, keys, Home)", zoomSteps);
    printStats("pan (drag, keys, jumps)", panSteps);
    std::printf("count again at %d mm in the background: done %.0f ms after the window was made (%d + %d drops)\n",
                window.result() ? window.result()->sensitivity : 0, recount,
                window.result() ? window.result()->dropCount(1) : 0, window.result() ? window.result()->dropCount(2) : 0);
    std::printf("resident memory: %.1f MiB before the window, peak %.1f MiB: growth %.1f MiB\n", double(before) / 1024.0,
                double(peak) / 1024.0, double(peak - before) / 1024.0);
    return 0;
}
