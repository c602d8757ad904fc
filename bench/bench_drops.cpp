// Cost of drop detection per reading, memory of the drop history, the stopwatch display
// refresh and the interval export for a long session. Prints its figures; asserts nothing.
#include "bench/benchsupport.h"
#include "drops/dropdetector.h"
#include "drops/durationformat.h"
#include "drops/intervalreport.h"
#include "common/textfilewriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace BenchSupport;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The per-drop diagnostic line would measure the terminal, not the detector.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.drops.debug=false"));
    // 100000 drops: a drop a second for more than a day.
    constexpr int readings = 200000;

    QDateTime now(QDate(2024, 3, 5), QTime(8, 0));
    DropDetector::Stamp steadyNow{};
    DropDetector detector({[&steadyNow] { return steadyNow; }, [&now] { return now; }});
    QElapsedTimer timer;

    // Readings that never drop: the common case, a comparison and nothing else.
    timer.start();
    for (int i = 0; i < readings; ++i)
        detector.check(2, i);
    std::printf("reading without drop: %.1f ns per reading\n",
                static_cast<double>(timer.nsecsElapsed()) / readings);

    const long before = residentKiB();
    timer.restart();
    // Every other reading is a drop, 250 ms after the last one.
    for (int i = 0; i < readings; ++i) {
        if (i % 2 == 0) {
            now = now.addMSecs(250);
            steadyNow += std::chrono::milliseconds(250);
        }
        detector.check(1, i % 2 == 0 ? 1000 : 900);
    }
    const qint64 checkNs = timer.nsecsElapsed();
    const long after = residentKiB();
    const auto drops = detector.dropEvents().size();
    // Includes the test clock's own local-time arithmetic.
    std::printf("drop check: %d readings, %lld drops, %.1f ns per reading\n", readings,
                static_cast<long long>(drops), static_cast<double>(checkNs) / readings);
    std::printf("drop history: %ld KiB resident growth, %.1f bytes per drop\n", after - before,
                static_cast<double>(after - before) * 1024.0 / static_cast<double>(drops));

    constexpr int refreshes = 200000;
    timer.restart();
    qsizetype sink = 0;
    for (int i = 0; i < refreshes; ++i)
        sink += formatStopwatch(i * 10LL).size() + formatStopwatch(i * 10LL + 5).size();
    std::printf("stopwatch texts: %.2f us per refresh of both displays (%lld)\n",
                static_cast<double>(timer.nsecsElapsed()) / refreshes / 1000.0,
                static_cast<long long>(sink));

    IntervalReport::Header header;
    header.generated = now;
    header.sensitivity = 50;
    header.totalDrops = static_cast<qint32>(drops);
    header.sessionMs = 3600000;
    timer.restart();
    const QString report = IntervalReport::format(header, detector.dropEvents(), QLocale(QLocale::Polish));
    const qint64 formatMs = timer.elapsed();
    QTemporaryDir dir;
    timer.restart();
    const QString error = TextFileWriter::write(dir.filePath(QStringLiteral("bench.csv")), report);
    const qint64 writeMs = timer.elapsed();
    std::printf("interval export of %lld drops: format %lld ms, write %lld ms, %lld bytes%s\n",
                static_cast<long long>(drops), static_cast<long long>(formatMs),
                static_cast<long long>(writeMs), static_cast<long long>(report.toUtf8().size()),
                error.isEmpty() ? "" : " (write failed)");
    return error.isEmpty() ? 0 : 1;
}
