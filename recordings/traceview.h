#pragma once

#include "common/workerthread.h"
#include "review/tracesource.h"
#include "review/traceviewport.h"

#include <QPoint>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class SessionIndex;

// A recording's distance against time, one lane per sensor, from the whole recording down to
// single frames. Each column of pixels shows the least and the greatest distance of the frames
// within it (TraceColumns), drawn by the view itself with QPainter: Qt Charts, which the live
// graph uses, is deprecated since Qt 6.10 and would want a point per column handed to a series
// on every step, where a vertical line per column is all this view needs.
//
// The columns are read on a worker thread (TraceSource), so the window never waits for the
// file; until a new picture arrives the last one stays on the screen.
//
// Mouse and keys: the wheel zooms around the pointer, a drag with the right button (or with
// Shift held) zooms to the band it spans, a drag with the left button pans, Left/Right pan,
// +/− zoom and Home shows the whole recording again.
class TraceView : public QWidget
{
    Q_OBJECT

public:
    struct Marker
    {
        int sensor = 1;
        qint64 ns = 0;
    };

    explicit TraceView(QWidget *parent = nullptr);
    ~TraceView() override;

    // The recording at `path` (empty: none), through `live`, the writer's index, while it is
    // being written. Shows the whole of it.
    void setRecording(const QString &path, std::shared_ptr<const SessionIndex> live = nullptr);
    // Draws again what the recording holds by now: a whole view takes in what was added.
    void refresh();
    // Shows no recording and returns once the file is closed (before it is removed).
    void closeRecording();

    // The drops to mark, in nanoseconds from the recording's start.
    void setMarkers(std::vector<Marker> markers);
    // Marks one moment (a chosen drop) and shows it with `spanNs` around it; none clears it.
    void showMoment(std::optional<Marker> moment, qint64 spanNs = 0);
    // Shows [fromNs, toNs) of `sensor`'s lane marked, and the drop at its end (a chosen interval).
    void showInterval(int sensor, qint64 fromNs, qint64 toNs);

    const TraceViewport &viewport() const { return view; }
    void showWhole();
    void zoom(double factor, double anchor = 0.5);
    void pan(double share);
    void show(qint64 fromNs, qint64 toNs);

    // The picture on the screen: what it spans and which request it answers; none yet.
    std::shared_ptr<const TraceSource::Picture> picture() const { return shown; }
    // Whether the picture on the screen is of the view as it is now.
    bool isCurrent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A new picture is on the screen.
    void pictureShown();
    // The shown span changed (by the user or the program).
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect plotArea() const;
    // The moment at x, and the x of a moment, within the plot area of the shown picture.
    double anchorAt(int x) const;
    void request();
    void take(std::shared_ptr<const TraceSource::Picture> picture);
    void changed();

    TraceViewport view;
    std::shared_ptr<std::atomic<quint64>> latest = std::make_shared<std::atomic<quint64>>(0);
    quint64 lastRequest = 0;
    bool lastWhole = true;
    std::shared_ptr<const TraceSource::Picture> shown;
    std::vector<Marker> markers;
    std::optional<Marker> moment;
    std::optional<std::pair<qint64, qint64>> band;
    int bandSensor = 0;
    bool hasRecording = false;

    enum class Drag { None, Pan, Zoom };
    Drag drag = Drag::None;
    QPoint dragStart;
    QPoint dragNow;
    qint64 dragFrom = 0;

    // Last: ends its thread before the view's members go.
    WorkerThread thread{QStringLiteral("trace view")};
    TraceSource *source = nullptr;
};
