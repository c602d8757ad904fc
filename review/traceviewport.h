#pragma once

#include <QtGlobal>

// Which stretch of a recording a trace view shows: [from, to) in nanoseconds from the
// recording's start, within [0, length]. Zooming keeps the moment under the pointer where it
// is; panning moves by a share of the shown span; neither leaves the recording nor shows less
// than `minimumSpanNs`, which is still finer than the frames of the fastest sensor.
class TraceViewport
{
public:
    static constexpr qint64 minimumSpanNs = 1'000'000;

    qint64 from() const { return start; }
    qint64 to() const { return end; }
    qint64 span() const { return end - start; }
    qint64 length() const { return total; }
    // Whether the whole recording is shown; a whole view follows a recording that grows.
    bool isWhole() const { return whole; }

    // The recording is `lengthNs` long now (it grows while it is recorded).
    void setLength(qint64 lengthNs);
    // Back to the whole recording.
    void showWhole();
    // Shows [fromNs, toNs), widened to the minimum span and moved inside the recording.
    void show(qint64 fromNs, qint64 toNs);
    // Scales the span by `factor` (below 1 zooms in) around the moment at `anchor` (0 the left
    // edge, 1 the right edge).
    void zoom(double factor, double anchor = 0.5);
    // Moves by `share` of the shown span (negative: to the start).
    void pan(double share);
    // Centres `ns` with the current span, or with `spanNs` when that is given.
    void centreOn(qint64 ns, qint64 spanNs = 0);

private:
    void place(qint64 fromNs, qint64 spanNs);

    qint64 total = 0;
    qint64 start = 0;
    qint64 end = 0;
    bool whole = true;
};
