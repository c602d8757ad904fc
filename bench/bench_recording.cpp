// The session recording: bytes per frame on disk and what writing costs, for two sensor-like
// streams (tests/sensorstream.h), read and stamped as the serial reader does (whole batches,
// arrivals to the microsecond), appended in real time at 2 × 5,000 and 2 × 200 frames/s, and the
// most frames per second the writer's thread gets through.
//   bench_recording [seconds per real-time run]   (10 by default)
#include "bench/benchsupport.h"
#include "recording/sessionreader.h"
#include "recording/sessionwriter.h"
#include "tests/sensorstream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>


namespace {

using namespace BenchSupport;

// CPU seconds of the whole process, all threads.
double processCpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

struct Run
{
    qint64 frames = 0;
    qint64 bytes = 0;
    double seconds = 0;
    double appendMeanNs = 0;
    double appendMaxNs = 0;
    double callerCpu = 0;
    double writerCpu = 0;
    double finishMs = 0;
    bool readBack = false;
};

// Appends both ports' reads as they fall due (rate 0: as fast as possible, `frames` per port),
// then finishes the file and reads it back.
Run record(const QString &path, int ratePerPort, qint64 framesPerPort)
{
    Run run;
    SensorStream streams[2] = {SensorStream(1, 1), SensorStream(2, 2)};
    qint64 appendNs = 0;
    qint64 appends = 0;
    const double cpuBefore = processCpuSeconds();
    const double callerBefore = threadCpuSeconds();
    QElapsedTimer clock;
    QString failure;
    {
        auto writer = std::make_unique<SessionWriter>(path);
        // Heard on the writer's thread; read only once that thread has ended.
        QObject::connect(
            writer.get(), &SessionWriter::failed, qApp, [&failure](const QString &reason) { failure = reason; },
            Qt::DirectConnection);
        writer->start();
        clock.start();
        bool more = true;
        while (more) {
            more = false;
            const qint64 due = ratePerPort > 0 ? std::min(framesPerPort, clock.nsecsElapsed() * ratePerPort / 1'000'000'000)
                                               : framesPerPort;
            for (SensorStream &stream : streams) {
                while (stream.frameCount() < due) {
                    const FrameBatch batch = stream.nextAt(ArrivalSpan::now());
                    QElapsedTimer one;
                    one.start();
                    writer->append(batch);
                    const qint64 ns = one.nsecsElapsed();
                    appendNs += ns;
                    run.appendMaxNs = std::max(run.appendMaxNs, double(ns));
                    ++appends;
                }
                more = more || stream.frameCount() < framesPerPort;
            }
            if (more && ratePerPort > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QElapsedTimer finishing;
        finishing.start();
        // Everything queued is written, the end block synced, the thread joined.
        writer.reset();
        run.finishMs = msSince(finishing);
        run.seconds = double(clock.nsecsElapsed()) / 1e9;
    }
    if (!failure.isEmpty())
        std::printf("recording failed: %s\n", qPrintable(failure));
    run.callerCpu = threadCpuSeconds() - callerBefore;
    run.writerCpu = processCpuSeconds() - cpuBefore - run.callerCpu;
    run.frames = streams[0].frameCount() + streams[1].frameCount();
    run.bytes = QFileInfo(path).size();
    run.appendMeanNs = double(appendNs) / double(std::max<qint64>(1, appends));

    SessionReader reader(path);
    qint64 lines = 0;
    run.readBack = reader.read([&lines](const FrameBatch &batch) {
        lines += FrameBatch::lineCount(batch.text);
        return true;
    }) == SessionReader::Status::Ok
                   && reader.endedCleanly() && reader.damage().empty() && lines == run.frames;
    return run;
}

void print(const char *name, const Run &run)
{
    std::printf("%s: %lld frames in %.1f s, %lld bytes on disk, %.2f bytes per frame, read back whole: %s\n", name,
                static_cast<long long>(run.frames), run.seconds, static_cast<long long>(run.bytes),
                double(run.bytes) / double(run.frames), run.readBack ? "yes" : "NO");
    std::printf("  append on the caller's thread: mean %.0f ns, worst %.0f us; caller %.1f %%, writer thread %.1f %% "
                "of a core; finish %.0f ms\n",
                run.appendMeanNs, run.appendMaxNs / 1e3, 100 * run.callerCpu / run.seconds,
                100 * run.writerCpu / run.seconds, run.finishMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const Run fast = record(dir.filePath(QStringLiteral("fast.tvsession")), 5000, qint64(5000) * seconds);
    print("2 x 5,000 frames/s", fast);
    const Run slow = record(dir.filePath(QStringLiteral("slow.tvsession")), 200, qint64(200) * seconds);
    print("2 x 200 frames/s", slow);
    const Run most = record(dir.filePath(QStringLiteral("most.tvsession")), 0, 500'000);
    print("as fast as appended", most);
    std::printf("  writer throughput: %.0f frames/s\n", double(most.frames) / most.seconds);
    return fast.readBack && slow.readBack && most.readBack ? 0 : 1;
}
