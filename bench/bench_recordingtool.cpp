// The command-line tool's frame export over a large recording: `tavlin-recordings frames` run as
// a user runs it, to a file and to standard output (thrown away), with its wall time, frames per
// second and peak memory, and the same export in this process without the output for comparison.
//
//   bench_recordingtool [frames [copy]]   (10,000,000 frames on sensor 1 by default; with
//                                          `copy`, the recording is kept there as well)
//
// The synthetic recording is laid out as the writer lays out 5,000 frames/s: a block per 0.5 s,
// reads of 1 to 8 frames, an index and an end. Its blocks are compressed at zstd level 3 instead
// of the writer's level, to make it quicker; the format is the same and reading costs the same.
#include "bench/benchsupport.h"
#include "recording/blockcodec.h"
#include "recording/sessionheader.h"
#include "recording/sessionindex.h"
#include "recording/zstdcontext.h"
#include "review/recordingexport.h"
#include "tests/sensorstream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

constexpr qint64 startedSteadyNs = 1'000'000'000;
constexpr quint32 framesPerBlock = 2'500;

bool makeRecording(const QString &path, qint64 frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    SessionHeader header;
    header.startedMsUtc = 1'700'000'000'000;
    header.startedSteadyNs = startedSteadyNs;
    if (file.write(header.encode()) != SessionHeader::size)
        return false;
    ZstdCompressor compressor(3);
    SessionIndex index;
    SensorStream stream(1, 5);
    quint32 sequence = 0;
    quint32 lines = 0;
    BlockCodec codec;
    const auto flush = [&] {
        BlockCodec::Payload payload = codec.take(compressor);
        SessionIndex::Block summary = payload.summary;
        summary.offset = file.pos();
        summary.port = 1;
        lines += payload.lines;
        const QByteArray block = payload.block(1, sequence++);
        index.add(summary);
        return !payload.stored.isEmpty() && file.write(block) == block.size();
    };
    while (stream.frameCount() < frames) {
        codec.add(stream.next());
        if (codec.lines() >= framesPerBlock && !flush())
            return false;
    }
    if (!codec.isEmpty() && !flush())
        return false;
    const QByteArray end = index.endOfFile(startedSteadyNs, sequence, lines, compressor);
    return file.write(end) == end.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const qint64 frames = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString recording = dir.filePath(QStringLiteral("large.tvsession"));
    const QString csv = dir.filePath(QStringLiteral("frames.csv"));

    QElapsedTimer timer;
    timer.start();
    if (!makeRecording(recording, frames)) {
        std::printf("cannot make the recording\n");
        return 1;
    }
    if (argc > 2 && !QFile::copy(recording, QString::fromLocal8Bit(argv[2]))) {
        std::printf("cannot copy the recording to %s\n", argv[2]);
        return 1;
    }
    std::printf("recording: %lld frames, %.1f MiB, made in %.1f s\n", static_cast<long long>(frames),
                double(QFileInfo(recording).size()) / 1048576.0, double(timer.elapsed()) / 1000.0);

    // In this process, the rows made and thrown away.
    qint64 rows = 0;
    timer.restart();
    const RecordingExport::Result inProcess = RecordingExport::writeRows(recording, 1, [](QStringView) { return true; });
    rows = inProcess.rows;
    const double inProcessS = double(timer.nsecsElapsed()) / 1e9;
    if (rows < frames) {
        std::printf("export gave %lld rows\n", static_cast<long long>(rows));
        return 1;
    }
    std::printf("%-44s %8.2f s %12.0f frames/s\n", "export in process, rows made, not written", inProcessS,
                double(rows) / inProcessS);

    const QString tool = QStringLiteral(TAVLIN_RECORDINGS_TOOL);
    for (const bool toFile : {true, false}) {
        QProcess process;
        if (!toFile)
            process.setStandardOutputFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("frames"), recording};
        if (toFile)
            arguments << QStringLiteral("--output") << csv;
        timer.restart();
        process.start(tool, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::printf("tool failed: %s\n", process.readAllStandardError().constData());
            return 1;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%-44s %8.2f s %12.0f frames/s\n",
                    toFile ? "tavlin-recordings frames --output FILE" : "tavlin-recordings frames > /dev/null",
                    seconds, double(rows) / seconds);
        if (toFile)
            std::printf("  file: %.1f MiB\n", double(QFileInfo(csv).size()) / 1048576.0);
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("peak resident size of the tool: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
