#pragma once

#include <QtGlobal>

// Time base of the graph's built-in test signal: one counter for the whole process, starting at
// 0 and never reset, so a signal switched on again continues where it stopped.
class TestSignalClock
{
public:
    static constexpr qint32 stepMs = 10;

    // Advances the counter by one step and returns the new time.
    static qint32 advance();
    static qint32 current();
};
