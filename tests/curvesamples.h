#pragma once

// Curves the graph suites draw and thin, and how they compare.

#include <QList>
#include <QPointF>
#include <QtGlobal>

#include <functional>

namespace CurveSamples {

using Points = QList<QPointF>;

// A pseudo-random sequence that is the same on every run.
class Sequence
{
public:
    explicit Sequence(quint32 seed)
        : state(seed)
    {
    }
    int next(int range)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(range));
    }

private:
    quint32 state;
};

// `count` points 100 apart in X, starting at 0.
inline Points evenlySpaced(int count, const std::function<double(int)> &y)
{
    Points points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(100.0 * i, y(i)));
    return points;
}

// Whether `part` is `whole` with some points left out, the rest in their order.
inline bool isSubsequence(const Points &part, const Points &whole)
{
    qsizetype j = 0;
    for (const QPointF &p : part) {
        while (j < whole.size() && whole[j] != p)
            ++j;
        if (j == whole.size())
            return false;
        ++j;
    }
    return true;
}

} // namespace CurveSamples
