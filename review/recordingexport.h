#pragma once

#include "recording/sessionreader.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

// The frames of one sensor of a recording, or of a stretch of it, as the live data export
// ("Save data 1"/"Save data 2") writes them: the same header (FrameCsv::header()) and the same
// row for each line (FrameCsv::appendRows), so a recording's export equals byte for byte what
// the live export of the same frames wrote. Blocks are read one at a time through the file's
// index; a damaged block is skipped and reported, and the rest is written.
namespace RecordingExport {

// A stretch of the recording: the frames that arrived from `fromNs` (included) to `toNs`
// (excluded), in nanoseconds from the recording's start; the time axis TraceColumns draws.
struct Span
{
    qint64 fromNs = 0;
    qint64 toNs = std::numeric_limits<qint64>::max();

    bool contains(qint64 ns) const { return ns >= fromNs && ns < toNs; }
};

struct Result
{
    // Whether and why the recording could not be read at all, as SessionReader tells it.
    SessionReader::Status status = SessionReader::Status::Ok;
    QString readError;
    quint16 version = 0;
    // Stretches skipped: those the reader found, and blocks of the index that did not read.
    std::vector<SessionReader::Damage> damage;
    // Rows written (the header not counted).
    qint64 rows = 0;
    // The export was called off by its progress callback.
    bool cancelled = false;
    // writeFile(): whether the file was written, and the system's reason when not.
    bool written = false;
    QString writeError;

    bool readable() const { return status == SessionReader::Status::Ok; }
    // RecordingCatalog::problemText of what was found; empty when the recording read whole.
    QString problem(const QString &path) const;
};

// How far an export has got, from 0 to 1, now and then; returning false calls it off.
using Progress = std::function<bool(double done)>;
// Takes the next piece of rows; returning false stops the export.
using Write = std::function<bool(QStringView piece)>;

// Hands the rows of port `port` (1 or 2) of the recording at `path` to `write` in pieces of many
// rows, without the header; only those of `span` when one is given.
Result writeRows(const QString &path, int port, const Write &write, const std::optional<Span> &span = {},
                 const Progress &progress = {});

// Writes the header and the rows to the file `csvPath`, a whole file or none (TextFileWriter).
// Nothing is written when the recording cannot be read at all.
Result writeFile(const QString &path, int port, const QString &csvPath, const std::optional<Span> &span = {},
                 const Progress &progress = {});

} // namespace RecordingExport
