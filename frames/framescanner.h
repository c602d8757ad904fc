#pragma once

#include <QChar>
#include <QStringView>
#include <QtGlobal>

// Finds frames ("YY" digits "T" digits "E", ASCII digits only) in text that arrives one
// character at a time, and finds exactly what the expression YY\d+T\d+E finds when it scans
// the whole text left to right for non-overlapping matches. The one place that knows the
// frame grammar: extraction, parsing and the data export all find frames with it.
//
// That holds without ever looking back: a frame contains no "YY" after its start, so no
// frame can begin inside another, and the match the expression would try first is always
// the longest end of the text seen so far that can still grow into a frame. Only that end
// is tracked, so each character costs the same however much text came before it.
class FrameScanner
{
public:
    // A frame just completed: how long it is and where its digits are within it.
    struct Frame
    {
        qsizetype length = 0;
        qsizetype distanceDigits = 0;

        explicit operator bool() const { return length > 0; }
        // The digits within `frame`, the text of the frame itself.
        QStringView distance(QStringView frame) const { return frame.sliced(2, distanceDigits); }
        QStringView time(QStringView frame) const
        {
            return frame.sliced(3 + distanceDigits, length - distanceDigits - 4);
        }
    };

    // Takes the next character; returns the frame it completes, or an empty one.
    Frame step(QChar character)
    {
        const char16_t c = character.unicode();
        const bool digit = c >= u'0' && c <= u'9';
        switch (state) {
        case State::None:
            break;
        case State::Y:
            if (c == u'Y')
                return advance(State::YY);
            break;
        case State::YY:
            if (digit) {
                distanceDigits = 1;
                return advance(State::Distance);
            }
            break;
        case State::Distance:
            if (digit) {
                ++distanceDigits;
                return advance(State::Distance);
            }
            if (c == u'T')
                return advance(State::T);
            break;
        case State::T:
            if (digit)
                return advance(State::Time);
            break;
        case State::Time:
            if (digit)
                return advance(State::Time);
            if (c == u'E') {
                const Frame frame{length + 1, distanceDigits};
                reset();
                return frame;
            }
            break;
        }
        // No frame continues with `c`. What can still become one is "YY" when it ends a run
        // of Ys ("YYY10T20E" is found from its second Y), "Y", or nothing.
        if (c == u'Y') {
            const bool afterY = state == State::YY;
            state = afterY ? State::YY : State::Y;
            length = afterY ? 2 : 1;
        } else {
            reset();
        }
        return {};
    }

    // Length of the end of the text so far that may still become a frame (0 if none): the
    // text before it can never be part of one.
    qsizetype pendingLength() const { return length; }

    void reset()
    {
        state = State::None;
        length = 0;
    }

private:
    enum class State : quint8 { None, Y, YY, Distance, T, Time };

    Frame advance(State next)
    {
        state = next;
        ++length;
        return {};
    }

    State state = State::None;
    qsizetype length = 0;
    qsizetype distanceDigits = 0;
};
