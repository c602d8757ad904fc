#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>

// Maps a sensor's own time stamps to local monotonic time, so that a frame is timed by when
// the sensor made it rather than by when a link that delivers in bursts handed it over.
//
// Every frame gives a pair (sensor time, arrival). Arrival minus sensor time is the offset
// between the two clocks plus the frame's delay on the way; the least-delayed frames show the
// true offset. Sensor boards count their milliseconds from a crystal (±200 ppm), a ceramic
// resonator (±0.5 %) or a trimmed RC oscillator (±2 %), so that offset moves by up to 20 ms
// per second of ours: the drift. It is the slope of the line below the lowest offsets of the
// last minute that all of them lie on or above (the lower hull's edge at the middle of that
// minute), which only the quickest frames decide. The offset is then the lowest seen over
// a recent window after correcting for that drift, and frames are placed with an offset that
// moves on by the drift and closes the rest of the gap slowly, so that the time between two
// frames is our time between them, not the sensor's.
//
// The mapping holds only while the sensor's time behaves like a clock. When it goes back
// (a restart, a reconnect), races ahead of local time, falls far behind it, drifts faster
// than any oscillator in range, stands still while frames keep coming, or the sensor is
// silent for long, the mapping starts afresh: its frames are timed by their arrival until
// the drift is known and the sensor's time has run in step with ours for `settleTime`.
// A counter that wraps at 2^32 goes on past the wrap. Each sensor has a clock of its own;
// the two are unrelated.
class SensorClock
{
public:
    using Stamp = std::chrono::steady_clock::time_point;

    // How long the sensor's time must run in step with ours, its drift-corrected offset
    // lowered by no more than `settleStep`, before frames are placed by it. Taking the drift
    // anew is no quicker frame: the lows are judged again by the new slope, not waited for
    // afresh, so a sensor holds as soon as its first drift is known if its lows were steady.
    static constexpr std::chrono::milliseconds settleTime{1000};
    static constexpr std::chrono::microseconds settleStep{2000};
    // The lowest offsets are kept per `lowBucket` of arrivals.
    static constexpr std::chrono::milliseconds lowBucket{50};
    // The drift is taken from the lowest offsets of the last `driftSpan`, once they span
    // `firstDriftSpan`, anew every `driftEvery`. Frames are placed by the sensor's time only
    // once it is known.
    static constexpr std::chrono::seconds driftSpan{60};
    static constexpr std::chrono::seconds firstDriftSpan{3};
    static constexpr std::chrono::milliseconds driftEvery{500};
    // The offset is the lowest seen over half the span the drift was taken over, at least
    // `firstLowWindow` and at most `lowWindow`: a drift taken over a short span is less sure,
    // and its error grows with the age of the lowest offset. A bursty link hands over few
    // frames almost at once, so the longest window is long.
    static constexpr std::chrono::seconds firstLowWindow{1};
    static constexpr std::chrono::seconds lowWindow{20};
    // How fast a sensor's oscillator may drift against ours, with room to spare (a trimmed
    // RC oscillator is good to ±2 %). A sensor time that drifts faster is not followed.
    static constexpr double maxDrift = 25000e-6;
    // Besides the drift, how fast the offset frames are placed with may close its gap to the
    // estimate: a better estimate moves later frames by a fraction of a millisecond per
    // interval instead of all at once, so a frame may be placed a little after its arrival
    // while the offset catches up.
    static constexpr double maxSlew = 500e-6;
    static constexpr std::chrono::seconds catchUp{2};
    // How far the offset may fall below the one frames are placed with: a better-than-ever
    // frame, not a sensor clock that jumped forward.
    static constexpr std::chrono::milliseconds maxImprovement{50};
    // Lag is judged over windows this long: the least-delayed frame of each tells.
    static constexpr std::chrono::milliseconds lagWindow{500};
    // A sensor time this far behind ours through a whole window is not a clock that runs at
    // our pace. To come to hold, no more than `maxImprovement` behind.
    static constexpr std::chrono::milliseconds maxLag{1000};
    // A sensor time unchanged for this long while frames keep coming has stopped.
    static constexpr std::chrono::milliseconds maxStandstill{250};
    // Silence this long ends what the mapping knew: the link or the sensor may have changed.
    static constexpr std::chrono::seconds maxSilence{5};
    // An unsigned 32-bit millisecond counter wraps after 49.7 days; a time that goes back
    // from within this of 2^32 to within this of 0 has wrapped.
    static constexpr std::chrono::seconds wrapReach{10};

    // `sensor` (1 or 2) names the sensor in diagnostic lines only.
    explicit SensorClock(int sensor = 1);

    // Takes one frame and returns the local time to give it: its sensor time mapped while the
    // mapping holds, `arrival` otherwise. `sensorTimeMs` is the frame's time digits as they
    // are; a negative one (digits beyond 63 bits) has no usable time, and its frame ends the
    // mapping. `arrival` is when the frame had arrived at the latest; frames come in the order
    // the sensor sent them, arrivals never decreasing. The times returned never decrease
    // either.
    Stamp place(qint64 sensorTimeMs, Stamp arrival);

    // Whether frames are placed by the sensor's time.
    bool holds() const { return established; }

    // Forgets everything, as at the first frame.
    void reset();

private:
    using Nanos = std::chrono::nanoseconds;
    // A frame's offset and when it arrived.
    struct Low
    {
        Stamp at;
        Nanos offset{0};
    };

    void startAfresh(qint64 sensorTimeMs, Stamp arrival);
    // Takes the offset a frame shows into the windows and updates `offset`; false when the
    // drift it shows is beyond `maxDrift`.
    bool follow(Nanos observed, Stamp arrival);
    // An offset corrected for drift: as it would have been at the start of the run.
    double corrected(const Low &low) const;
    // The slope of the lower hull of the buckets' lows at their middle.
    double estimateDrift() const;
    // Ends a mapping that held, saying why, and starts afresh from this frame.
    void restart(const char *why, qint64 sensorTimeMs, Stamp arrival);
    Stamp clamped(Stamp time);

    int sensorNumber;
    bool started = false;
    bool established = false;
    // The frame's time as it came, the last time.
    qint64 lastDigitsMs = 0;
    // Offsets are arrival minus sensor time, both counted from the run's start. `offset` is
    // the lowest over the window, as of the latest frame; `intercept` the same corrected for
    // drift. `placedOffset` is the offset that frames are placed with, which follows it.
    Nanos offset{0};
    double intercept = 0;
    double placedOffset = 0;
    // The lowest offset of each closed bucket of the last `driftSpan`, oldest first, and of
    // the open one.
    std::deque<Low> buckets;
    Stamp bucketStart;
    Low bucketLow;
    // The lowest corrected offset of the closed buckets in the window.
    double windowLowest = 0;
    // Since when the lows have been steady by the drift last taken, as taken with it.
    Stamp steadyUnderDriftSince;
    // How much the offset grows per unit of local time, whether that is known, whether it
    // was just taken, when it was last taken and over how long.
    double drift = 0;
    bool driftKnown = false;
    bool driftRetaken = false;
    Stamp driftTakenAt;
    Nanos driftTakenOver{0};
    // The corrected offset when it last fell by more than `settleStep` (or rose), and when it
    // fell.
    double settleReference = 0;
    Stamp steadySince;
    // Where the current run began, by both clocks.
    qint64 runStartSensorMs = 0;
    Stamp runStart;
    qint64 lastSensorMs = 0;
    Stamp lastArrival;
    // When the sensor's time last moved on.
    Stamp lastAdvance;
    // The current lag window: when it began and the lowest offset seen in it.
    Stamp lagWindowStart;
    Nanos lagLowest{0};
    Stamp lastPlaced;
};
