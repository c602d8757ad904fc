/*
 * Every move goes through place(), which keeps [start, end) inside [0, total]. A span of at least
 * the length switches to the whole view, and setLength() then keeps following the recording's
 * growth.
 */
#include "review/traceviewport.h"

#include <algorithm>
#include <cmath>

void TraceViewport::setLength(qint64 lengthNs)
{
    total = std::max<qint64>(0, lengthNs);
    if (whole)
        showWhole();
    else
        place(start, span());
}

void TraceViewport::showWhole()
{
    whole = true;
    start = 0;
    end = total;
}

void TraceViewport::show(qint64 fromNs, qint64 toNs)
{
    if (toNs < fromNs)
        std::swap(fromNs, toNs);
    const qint64 wanted = std::max(toNs - fromNs, minimumSpanNs);
    // Centres the widened span on the asked one. [0, 200 000) becomes a span of 1 000 000 starting
    // at −400 000, which place() clamps to 0.
    place(fromNs - (wanted - (toNs - fromNs)) / 2, wanted);
}

void TraceViewport::zoom(double factor, double anchor)
{
    if (!(factor > 0))
        return;
    anchor = std::clamp(anchor, 0.0, 1.0);
    // The moment at `anchor` stays put. Take start 0, span 4 000 000, anchor 0.25 and factor 0.5:
    // `at` is 1 000 000, the new span 2 000 000, and the new start 500 000.
    const double at = double(start) + anchor * double(span());
    const qint64 wanted = std::max(minimumSpanNs, qint64(std::llround(double(span()) * factor)));
    place(qint64(std::llround(at - anchor * double(wanted))), wanted);
}

void TraceViewport::pan(double share)
{
    if (whole)
        return;
    place(start + qint64(std::llround(share * double(span()))), span());
}

void TraceViewport::centreOn(qint64 ns, qint64 spanNs)
{
    const qint64 wanted = std::max(minimumSpanNs, spanNs > 0 ? spanNs : span());
    place(ns - wanted / 2, wanted);
}

void TraceViewport::place(qint64 fromNs, qint64 spanNs)
{
    if (spanNs >= total) {
        // A span the recording cannot fill shows all of it.
        showWhole();
        return;
    }
    whole = false;
    start = std::clamp<qint64>(fromNs, 0, total - spanNs);
    end = start + spanNs;
}
