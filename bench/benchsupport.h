#pragma once

// What the benchmarks share: CPU time of threads, resident memory and summaries of samples.
// Where the system does not tell, a figure comes out as not a number or -1, never as a guess.

#include "rawview/framelog.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace BenchSupport {

// Where a window benchmark runs: a settings store and a data folder (recordings) of its own,
// never the user's, and no display unless QT_QPA_PLATFORM names one. Made before the
// QApplication, kept while it lives.
class BenchEnvironment
{
public:
    BenchEnvironment()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // Where the session files of the benchmark's measurements go.
    QString dataPath() const { return data.path(); }

private:
    QTemporaryDir config;
    QTemporaryDir data;
};

inline double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The calling thread's CPU time in seconds.
inline double threadCpuSeconds()
{
#ifdef Q_OS_LINUX
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#else
    return std::numeric_limits<double>::quiet_NaN();
#endif
}

// CPU time in seconds of this process's thread called `name`, or -1 when there is none.
inline double namedThreadCpuSeconds(const QString &name)
{
#ifdef Q_OS_LINUX
    const long ticks = sysconf(_SC_CLK_TCK);
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(stat.readAll());
        const qsizetype open = text.indexOf(QLatin1Char('('));
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < 0 || text.mid(open + 1, close - open - 1) != name)
            continue;
        // After the name: the state is the 3rd field of the line, utime the 14th, stime the 15th.
        const QStringList fields = text.mid(close + 2).split(QLatin1Char(' '));
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(ticks);
    }
#else
    Q_UNUSED(name)
#endif
    return -1;
}

// A size field of /proc/self/status ("VmRSS:", "VmHWM:") in KiB, or -1.
inline long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

inline long residentKiB()
{
    return statusKiB("VmRSS:");
}

// The smallest sample that at least the share `p` (0 to 1) of the samples do not exceed.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::max(1.0, std::ceil(p * double(values.size()))));
    return values[std::min(rank, values.size()) - 1];
}

struct Stats
{
    double median = 0;
    double p90 = 0;
    double max = 0;
};

inline Stats summarise(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    Stats s;
    s.median = samples[samples.size() / 2];
    s.p90 = samples[samples.size() * 9 / 10];
    s.max = samples.back();
    return s;
}

// Whether `log` ends with `tail`: the last frame a writer sent has been stored.
inline bool endsWith(const FrameLog &log, const QString &tail)
{
    return log.length() >= tail.size() && log.textFrom(log.length() - tail.size()) == tail;
}

// Tells when a length that should still be growing has stood still for a while: the feed has
// ended short of what was sent, or is stuck.
class StallWatch
{
public:
    explicit StallWatch(std::chrono::milliseconds quietFor = std::chrono::seconds(5))
        : patience(quietFor)
    {
    }

    bool stalled(qint64 length)
    {
        if (!since.isValid() || length != lastLength) {
            lastLength = length;
            since.start();
        }
        return since.elapsed() > patience.count();
    }

private:
    std::chrono::milliseconds patience;
    qint64 lastLength = -1;
    QElapsedTimer since;
};

} // namespace BenchSupport
