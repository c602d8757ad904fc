#pragma once

#include "rawview/framelog.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <functional>

// The rows of the measurement CSV export: one per line of a frame log that holds a frame.
namespace FrameCsv {

// The header line of the export, "\n" included, in the current language (its texts are the
// main window's, which offers the export).
QString header();

// Appends the row of one frame, "\n" included: the distance digits as received, the time
// as "mm:ss" (three or more minute digits from 100 minutes on), its milliseconds and the raw
// time in ms. Time digits beyond the signed 32-bit range give 0 for all three time fields.
void appendRow(QString &out, QStringView distanceDigits, QStringView timeDigits);

// Appends the rows of `text` split at "\n" as writeRows() makes them with the program's frame
// pattern: for each line, the row of its first frame. With `keep`, a row is written only when
// it returns true for the line's first frame, given as its number among the frames of `text`
// (the number of its reading in a FrameBatch). Returns the number of rows appended.
qint64 appendRows(QString &out, QStringView text, const std::function<bool(qsizetype frame)> &keep = {});

// Hands the rows of `log` to `write` in pieces of many rows, never all at once: for each
// line, the row of the first match of `pattern` (capture 1 the distance digits, 2 the time
// digits); lines without a match are skipped. Stops early once `write` returns false.
// Returns the number of rows handed over.
qint64 writeRows(const FrameLog &log, const QRegularExpression &pattern,
                 const std::function<bool(QStringView rows)> &write);

struct FileResult
{
    bool written = false;
    qint64 rows = 0;
    // The system's description of the failure when not written.
    QString error;
};

// Writes `header` and the rows of `log` to the file at `path`, a piece at a time, replacing
// an existing file only with a complete new one (TextFileWriter).
FileResult writeFile(const QString &path, const QString &header, const FrameLog &log,
                     const QRegularExpression &pattern);

} // namespace FrameCsv
