// The data export's file writing (what "Save data 1" does once its dialogs are answered): time
// and peak memory for logs of 250,000, 1 million and 4 million frames, or the counts given
// on the command line.
#include "bench/benchsupport.h"
#include "rawview/framecsv.h"
#include "rawview/framelog.h"
#include "frames/frameparser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace BenchSupport;

// Starts a new peak: the kernel sets the peak resident size back to the current one.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// One frame per batch, as from a sensor read one frame at a time: the log then holds an empty
// line after every frame, the most lines per frame.
FrameLog logOf(long frames)
{
    FrameLog log;
    for (long i = 0; i < frames; ++i)
        log.appendBatch(QStringLiteral("YY%1T%2E\n").arg(100 + i % 4000).arg(i * 5));
    return log;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atol(argv[i]));
    if (counts.empty())
        counts = {250'000, 1'000'000, 4'000'000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    const QRegularExpression pattern(FrameParser::parsePatternText());
    const QString header = QStringLiteral("Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n");

    std::printf("%10s %10s %10s %12s %14s %16s\n", "frames", "log MiB", "time ms", "ns/frame",
                "file MiB", "peak rise MiB");
    for (const long frames : counts) {
        const FrameLog log = logOf(frames);
        QFile::remove(path);
        const bool peakReset = resetPeak();
        const long residentBefore = statusKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const FrameCsv::FileResult result = FrameCsv::writeFile(path, header, log, pattern);
        const qint64 ns = timer.nsecsElapsed();
        const long peak = statusKiB("VmHWM:");
        if (!result.written || result.rows != frames) {
            std::printf("export failed: %s (%lld rows)\n", qPrintable(result.error),
                        static_cast<long long>(result.rows));
            return 1;
        }
        const double fileMiB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        std::printf("%10ld %10.1f %10.1f %12.1f %14.1f %16s\n", frames,
                    double(log.length()) / (1024.0 * 1024.0), double(ns) / 1e6,
                    double(ns) / double(frames), fileMiB,
                    peakReset ? qPrintable(QString::number(double(peak - residentBefore) / 1024.0, 'f', 2))
                              : "n/a");
    }
    return 0;
}
