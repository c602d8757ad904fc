// Memory per stored frame and the cost of appending a batch, at 1,000 and at 10 million frames.
#include "bench/benchsupport.h"
#include "rawview/framelog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

using namespace BenchSupport;

// One 14-character frame per batch: the most separators per frame, as at a slow sensor.
QString frame(long i)
{
    return QStringLiteral("YY%1T%2E\n").arg(10000 + i % 90000).arg(10000 + (i / 7) % 90000);
}

struct Cost
{
    double meanNs = 0;
    qint64 worstNs = 0;
};

// Mean and worst nanoseconds per appended batch; the batches are formatted beforehand so
// that only the append is timed.
Cost appendCost(FrameLog &log, long first, long count)
{
    QStringList batches;
    batches.reserve(count);
    for (long i = first; i < first + count; ++i)
        batches << frame(i);
    Cost cost;
    QElapsedTimer total;
    total.start();
    for (const QString &batch : std::as_const(batches)) {
        QElapsedTimer one;
        one.start();
        log.appendBatch(batch);
        cost.worstNs = std::max(cost.worstNs, one.nsecsElapsed());
    }
    cost.meanNs = double(total.nsecsElapsed()) / double(count);
    return cost;
}

} // namespace

int main(int argc, char **argv)
{
    const long target = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const long probe = 100'000;

    FrameLog log;
    const long before = residentKiB();
    for (long i = 0; i < 1000; ++i)
        log.appendBatch(frame(i));
    const Cost smallCost = appendCost(log, 1000, probe);

    for (long i = 1000 + probe; i < target; ++i)
        log.appendBatch(frame(i));
    const Cost largeCost = appendCost(log, target, probe);
    const long frames = target + probe;
    const long after = residentKiB();

    std::printf("frames stored: %ld (14 characters each, one per batch)\n", frames);
    std::printf("plain text length: %lld characters\n", static_cast<long long>(log.length()));
    std::printf("resident memory growth: %.2f bytes per frame\n", double(after - before) * 1024.0 / double(frames));
    std::printf("append with 1,000 frames stored: mean %.1f ns, worst %lld ns per batch (%ld batches)\n",
                smallCost.meanNs, static_cast<long long>(smallCost.worstNs), probe);
    std::printf("append with %ld frames stored: mean %.1f ns, worst %lld ns per batch (%ld batches)\n",
                target, largeCost.meanNs, static_cast<long long>(largeCost.worstNs), probe);
    return 0;
}
