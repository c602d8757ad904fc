/*
 * Streams one port's rows out of a session file, block by block. writeRows gets the index from
 * SessionReader, walks that port's blocks in index order and skips those wholly outside the span.
 * It decodes each remaining block and turns its batches into CSV rows through FrameCsv, handing
 * them to the write callback in pieces of about pieceSize characters. Blocks that fail to decode
 * are added to the reader's own damage list, and the walk goes on. writeFile probes the recording,
 * opens a TextFileWriter, writes the header and then the rows through writeRows, and commits only
 * a readable, uncancelled export.
 */
#include "review/recordingexport.h"

#include "common/textfilewriter.h"
#include "rawview/framecsv.h"
#include "recording/sessionindex.h"
#include "review/recordingcatalog.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace RecordingExport {

namespace {

// Rows are collected up to about this many characters before they are handed over.
constexpr qsizetype pieceSize = 64 * 1024;

// Where each block of the file ends: the next block's start, or the end of the file.
qint64 blockEnd(const std::vector<SessionIndex::Block> &all, qint64 offset, qint64 fileSize)
{
    // Takes the smallest block offset past `offset`. For example, with blocks at 0, 4096 and 9000
    // and an offset of 4096, the result is 9000; a block with none after it ends at fileSize.
    qint64 end = fileSize;
    for (const SessionIndex::Block &block : all) {
        if (block.offset > offset)
            end = std::min(end, block.offset);
    }
    return end;
}

} // namespace

QString Result::problem(const QString &path) const
{
    return RecordingCatalog::problemText(path, status, readError, version, damage);
}

Result writeRows(const QString &path, int port, const Write &write, const std::optional<Span> &span,
                 const Progress &progress)
{
    // Checked before the file is opened, so a wrong port throws instead of giving a Result.
    if (port != 1 && port != 2)
        throw std::invalid_argument("Port number must be 1 or 2");
    Result result;
    SessionReader reader(path);
    const std::optional<SessionIndex> index = reader.index();
    result.status = reader.status();
    result.readError = reader.errorString();
    result.version = reader.version();
    // Without an index nothing can be read; status, error and version already say why, and damage
    // stays empty.
    if (!index)
        return result;
    // Starts from what the reader itself found; blocks that fail to decode below are appended.
    result.damage = reader.damage();

    using Stamp = FrameBatch::Stamp;
    // Frame stamps are steady-clock times, and the recording's steady start as a Stamp lets nsOf
    // turn each one into nanoseconds since the start, the axis Span uses.
    const Stamp origin(std::chrono::duration_cast<Stamp::duration>(std::chrono::nanoseconds(reader.startedSteadyNs())));
    const auto nsOf = [origin](Stamp stamp) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(stamp - origin).count();
    };

    QString rows;
    rows.reserve(pieceSize + 256);
    const qsizetype blocks = index->count(port);
    for (qsizetype i = 0; i < blocks; ++i) {
        // Progress counts blocks, not rows. With 4 blocks it reports 0, 0.25, 0.5 and 0.75, then
        // 1.0 at the end. A false return stops before the next block is read.
        if (progress && !progress(double(i) / double(blocks))) {
            result.cancelled = true;
            break;
        }
        const SessionIndex::Block block = index->at(port, i);
        // A block is skipped only when it lies wholly outside the span: its last arrival is before
        // fromNs, or its first is at or after toNs. Overlapping blocks are read and filtered frame
        // by frame.
        if (span && (nsOf(block.lastArrival) < span->fromNs || nsOf(block.firstArrival) >= span->toNs))
            continue;
        const std::optional<std::vector<FrameBatch>> batches = reader.readBlock(block);
        if (!batches) {
            // The reported stretch runs from this block's offset to the next block of any port, or
            // to the end of the file.
            const qint64 end = blockEnd(index->all(), block.offset, reader.size());
            result.damage.push_back({SessionReader::Damage::Kind::CorruptBlock, block.offset, end - block.offset});
            continue;
        }
        for (const FrameBatch &batch : *batches) {
            if (span) {
                // A line's row goes with the arrival of its first frame.
                result.rows += FrameCsv::appendRows(rows, batch.text, [&](qsizetype frame) {
                    if (batch.arrivals.empty())
                        return false;
                    // Frames past the last arrival use the last one. For example, with 3 arrivals,
                    // frame 5 takes arrivals[2].
                    const std::size_t at = std::min(std::size_t(frame), batch.arrivals.size() - 1);
                    return span->contains(nsOf(batch.arrivals[at]));
                });
            } else {
                result.rows += FrameCsv::appendRows(rows, batch.text);
            }
            // Flushed only between batches, so a piece ends on a row boundary and may run past
            // pieceSize by one batch's rows.
            if (rows.size() >= pieceSize) {
                if (!write(rows)) {
                    result.cancelled = true;
                    return result;
                }
                rows.resize(0);
            }
        }
    }
    // Rows still held are handed over even after progress called the export off.
    if (!rows.isEmpty() && !write(rows))
        result.cancelled = true;
    if (progress && !result.cancelled)
        progress(1.0);
    // Damage in the order of the file, wherever it was found.
    std::sort(result.damage.begin(), result.damage.end(),
              [](const SessionReader::Damage &a, const SessionReader::Damage &b) { return a.offset < b.offset; });
    return result;
}

Result writeFile(const QString &path, int port, const QString &csvPath, const std::optional<Span> &span,
                 const Progress &progress)
{
    // Looked at first, so that a file that cannot be read leaves no file behind.
    SessionReader probe(path);
    // Only a status is needed here; writeRows opens the file again with its own reader.
    if (probe.open() != SessionReader::Status::Ok) {
        Result result;
        result.status = probe.status();
        result.readError = probe.errorString();
        result.version = probe.version();
        return result;
    }
    TextFileWriter writer(csvPath);
    // Only writeError is set and status stays Ok, so a write failure can be told apart from a read
    // failure.
    if (!writer.open()) {
        Result result;
        result.writeError = writer.errorString();
        return result;
    }
    writer.append(FrameCsv::header());
    Result result = writeRows(
        path, port, [&writer](QStringView piece) { return writer.append(piece); }, span, progress);
    // Damage alone does not stop the commit, so a damaged recording still gives a file of what
    // could be read.
    if (result.readable() && !result.cancelled)
        result.written = writer.commit();
    result.writeError = writer.errorString();
    return result;
}

} // namespace RecordingExport
