#pragma once

#include "recording/sessionreader.h"
#include "drops/dropdetector.h"
#include "drops/dropevent.h"
#include "drops/intervalreport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// Counts the drops of a recorded session again, with a sensitivity of the caller's choice.
//
// Every frame of the session file is checked by a fresh DropDetector as the live path checks
// it: each reading the file gives back, with its sensor time and its arrival stamp, so that the
// sensor clocks place the drops where live detection placed them. Same frames and sensitivity give the counts and intervals of live detection
// that started with the recording. A drop's wall time is the recording's start plus its
// stamp's distance from the start's stamp. The file is read a block at a time, so a recording
// of any length fits.
//
// Frames of one port are checked in the order they came; between the ports, in the file's
// order (the writer puts each port's frames of a while into a block of its own). Each sensor's
// counting depends on its own frames only, so that order changes nothing but how the two
// sensors' drops interleave in the history.
class DropRecount
{
    Q_DECLARE_TR_FUNCTIONS(DropRecount)

public:
    struct Result
    {
        QString path;
        SessionReader::Status status = SessionReader::Status::Ok;
        // Why the file could not be opened, and the version of one this program cannot read.
        QString errorString;
        quint16 version = 0;
        // Skipped stretches of a file that could be read.
        std::vector<SessionReader::Damage> damage;

        qint32 sensitivity = DropDetector::defaultSensitivity;
        std::array<bool, 2> enabled{true, true};
        std::array<qint32, 2> drops{0, 0};
        // Per sensor, the intervals the live interval log would have shown, in order.
        std::array<QList<qint64>, 2> intervalsMs;
        // Every counted drop of both sensors (see the class comment for their order).
        QList<DropEvent> events;
        // Frames found in the sound blocks and checked.
        qint64 frames = 0;
        // When the recording started (local time), and from then to its last frame.
        QDateTime startedAt;
        qint64 spanMs = 0;

        // Whether the file could be read at all: a session file of this version.
        bool readable() const { return status == SessionReader::Status::Ok; }
        // The count was called off before the end of the file: what it holds is partial.
        bool cancelled = false;
        // `sensor` is 1 or 2.
        qint32 dropCount(int sensor) const;
        const QList<qint64> &intervals(int sensor) const;
        // What went wrong, in the current language; empty when the file was read whole.
        QString problem() const;
        // The head of the interval report of `sensor` (1 or 2) for this count, made at `generated`.
        IntervalReport::Header reportHeader(int sensor, const QDateTime &generated) const;
    };

    explicit DropRecount(qint32 sensitivity = DropDetector::defaultSensitivity);

    // A disabled sensor's frames count nothing, as in the live window. Both are enabled at first.
    void setEnabled(int sensor, bool enabled);

    // How far a count has got, from 0 to 1, now and then; returning false calls it off.
    using Progress = std::function<bool(double done)>;

    Result run(const QString &path, const Progress &progress = {}) const;

private:
    qint32 sensitivity;
    std::array<bool, 2> enabled{true, true};
};
