#include "curves/testsignalclock.h"

namespace {

qint32 testSignalTime = 0;

} // namespace

qint32 TestSignalClock::advance()
{
    // Wraps instead of overflowing (after about 248 days of ticks).
    testSignalTime = static_cast<qint32>(static_cast<quint32>(testSignalTime) + quint32(stepMs));
    return testSignalTime;
}

qint32 TestSignalClock::current()
{
    return testSignalTime;
}
