/*
 * Draws a recording's distance traces, one lane for each sensor the picture marks present, from
 * pictures a TraceSource builds on the view's worker thread, and turns wheel, mouse and keys into
 * changes of a TraceViewport. Each change of the view goes through changed(): request() numbers a
 * new draw request, stores the number in the atomic shared with the source and posts the draw to
 * the worker. The source's drawn signal brings the picture back to take(), which keeps it in shown
 * and repaints. paintEvent draws only from shown, at the span that picture was made for, so the
 * previous picture stays on the screen until the answer comes. Markers, the chosen moment and an
 * interval's band are kept here and painted over the traces.
 */
#include "recordings/traceview.h"

#include "recording/sessionindex.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Room left of the plot for the value and sensor labels, and below it for the time axis;
// plotArea() takes all four margins off the widget's rect.
constexpr int leftMargin = 56;
constexpr int rightMargin = 8;
constexpr int topMargin = 8;
constexpr int bottomMargin = 22;
constexpr int laneGap = 10;
// One wheel notch or key press zooms by this factor.
constexpr double zoomStep = 0.8;
// The share of the shown span that one Left or Right key press pans by.
constexpr double panStep = 0.1;

// Indexed by the 0-based sensor index s of paintEvent, so sensor 1 takes the first colour.
const QColor traceColours[2] = {QColor(0x1f, 0x5f, 0xa8), QColor(0x2e, 0x8b, 0x3d)};
const QColor dropColour(0xc8, 0x28, 0x28);

// Time from the start as the axis shows it: h:mm:ss.zzz, the hours only when there are some.
QString elapsedText(qint64 ns)
{
    // Whole milliseconds, truncated: 3,723,456,789,000 ns is 3,723,456 ms, shown as 1:02:03.456;
    // under an hour, 65,000 ms shows as 01:05.000.
    const qint64 ms = ns / 1'000'000;
    const qint64 hours = ms / 3'600'000;
    const QString rest = QStringLiteral("%1:%2.%3")
                             .arg((ms / 60'000) % 60, 2, 10, QLatin1Char('0'))
                             .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                             .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(rest) : rest;
}

} // namespace

TraceView::TraceView(QWidget *parent)
    : QWidget(parent)
{
    // StrongFocus lets the keys of keyPressEvent reach the view after a click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rect itself before drawing anything, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    // thread.start takes ownership of the source and returns a pointer to it; every later call to
    // it is posted as a task to the worker. It is given `latest`, the shared atomic that request()
    // stores each new request number in.
    source = thread.start(std::make_unique<TraceSource>(latest));
    connect(source, &TraceSource::drawn, this, &TraceView::take);
}

TraceView::~TraceView() = default;

QSize TraceView::sizeHint() const
{
    return {640, 260};
}

QSize TraceView::minimumSizeHint() const
{
    return {240, 120};
}

void TraceView::setRecording(const QString &path, std::shared_ptr<const SessionIndex> live)
{
    hasRecording = !path.isEmpty();
    // Everything tied to the previous recording goes, so paintEvent shows the reading message
    // until the first picture of the new one arrives.
    shown.reset();
    markers.clear();
    moment.reset();
    band.reset();
    // The length stays 0 until take() learns the real one from the first picture.
    view.setLength(0);
    view.showWhole();
    // This is posted ahead of the draw that request() posts next; with an empty path hasRecording
    // is false, and request() posts nothing.
    thread.post([worker = source, path, live] { worker->open(path, live); });
    request();
    update();
    Q_EMIT viewChanged();
}

void TraceView::closeRecording()
{
    setRecording(QString());
    // This goes through the worker after the open of no file posted just above, and closeRecording
    // returns only once this call does.
    thread.call([] {});
}

void TraceView::refresh()
{
    // A new request for the same span: take() widens a whole view to whatever length the picture
    // reports.
    request();
}

void TraceView::setMarkers(std::vector<Marker> drops)
{
    markers = std::move(drops);
    // By sensor, then by time: a view finds its first marker by a binary search.
    std::sort(markers.begin(), markers.end(), [](const Marker &a, const Marker &b) {
        // This must match the comparison that paintEvent's lower_bound uses, or the search lands
        // in the wrong place.
        return a.sensor != b.sensor ? a.sensor < b.sensor : a.ns < b.ns;
    });
    update();
}

void TraceView::showMoment(std::optional<Marker> chosen, qint64 spanNs)
{
    moment = chosen;
    // A moment replaces any interval band.
    band.reset();
    // With no moment the view stays where it is, and the repaint only wipes the old mark.
    if (moment) {
        view.centreOn(moment->ns, spanNs);
        changed();
    }
    update();
}

void TraceView::showInterval(int sensor, qint64 fromNs, qint64 toNs)
{
    // The drop that ends it is marked.
    moment = Marker{sensor, toNs};
    band = std::make_pair(fromNs, toNs);
    // bandSensor is 1-based, like Marker::sensor; paintEvent compares it with s + 1.
    bandSensor = sensor;
    // Some room on either side, so that both drops show.
    const qint64 margin = std::max<qint64>((toNs - fromNs) / 4, TraceViewport::minimumSpanNs);
    view.show(fromNs - margin, toNs + margin);
    changed();
}

void TraceView::showWhole()
{
    view.showWhole();
    changed();
}

void TraceView::zoom(double factor, double anchor)
{
    view.zoom(factor, anchor);
    changed();
}

void TraceView::pan(double share)
{
    view.pan(share);
    changed();
}

void TraceView::show(qint64 fromNs, qint64 toNs)
{
    view.show(fromNs, toNs);
    changed();
}

// The one path for view changes: a draw for the new span, a repaint of the old picture in the
// meantime, and the signal.
void TraceView::changed()
{
    request();
    update();
    Q_EMIT viewChanged();
}

bool TraceView::isCurrent() const
{
    // False while a request is out, because request() raises lastRequest and only the answer to
    // that request carries the same id.
    return shown && shown->id == lastRequest;
}

QRect TraceView::plotArea() const
{
    return rect().adjusted(leftMargin, topMargin, -rightMargin, -bottomMargin);
}

void TraceView::request()
{
    // No recording means nothing to draw, and no request number is used up.
    if (!hasRecording)
        return;
    TraceSource::Request order;
    order.id = ++lastRequest;
    order.whole = view.isWhole();
    order.fromNs = view.from();
    order.toNs = view.to();
    // One column for each pixel of the plot, and at least one when the widget is squeezed to
    // nothing.
    order.columns = std::max(1, plotArea().width());
    lastWhole = order.whole;
    // The id is stored before the post, so when the worker runs this draw, `latest` holds its id
    // or a later one.
    latest->store(order.id);
    thread.post([worker = source, order] { worker->draw(order); });
}

void TraceView::take(std::shared_ptr<const TraceSource::Picture> picture)
{
    // An answer to a request overtaken since.
    if (picture->id < lastRequest && shown && picture->id < shown->id)
        return;
    // A picture is dropped only when it is older than the one already shown. With shown 5 and
    // lastRequest 7, picture 6 is still taken as nearer the view than 5, but picture 4 is not.
    // Before any picture is shown, every picture is taken.
    shown = std::move(picture);
    // The recording grew, or this is its first picture after setRecording set the length to 0.
    if (view.length() != shown->lengthNs) {
        const bool whole = view.isWhole();
        view.setLength(shown->lengthNs);
        // A view that was not whole stays where it was; a whole one takes in what was added,
        // which the picture already shows.
        if (!whole && (view.from() != shown->fromNs || view.to() != shown->toNs))
            request();
    }
    update();
    // This is emitted for every picture taken, stale or not; isCurrent() tells them apart.
    Q_EMIT pictureShown();
}

double TraceView::anchorAt(int x) const
{
    const QRect area = plotArea();
    // The share of the plot's width from its left edge, not clamped: with the plot at x 56 and 576
    // px wide, x 344 gives 0.5 and x 0 gives a negative share.
    return area.width() > 0 ? double(x - area.left()) / double(area.width()) : 0.5;
}

void TraceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width needs a new column count; until it arrives, the old picture is stretched to the
    // new width.
    request();
}

void TraceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect area = plotArea();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Text));

    if (!hasRecording || !shown) {
        painter.drawText(area, Qt::AlignCenter,
                         hasRecording ? tr("Reading the recording…") : tr("No recording chosen"));
        return;
    }
    // With only one sensor present, its lane gets the whole height.
    std::vector<std::size_t> lanes;
    for (std::size_t s = 0; s < 2; ++s) {
        if (shown->present[s])
            lanes.push_back(s);
    }
    if (lanes.empty()) {
        painter.drawText(area, Qt::AlignCenter, tr("No frames"));
        return;
    }

    const qint64 from = shown->fromNs;
    // The span is at least 1 ns wide, so xOf never divides by zero.
    const qint64 to = std::max(shown->toNs, from + 1);
    const auto xOf = [&](qint64 ns) {
        return double(area.left()) + double(ns - from) / double(to - from) * double(area.width());
    };
    // The height is shared out after the gaps: a 230 px plot with two lanes gives (230 − 10) / 2 =
    // 110 px each.
    const int laneHeight = (area.height() - laneGap * int(lanes.size() - 1)) / int(lanes.size());

    for (std::size_t l = 0; l < lanes.size(); ++l) {
        const std::size_t s = lanes[l];
        const QRect lane(area.left(), area.top() + int(l) * (laneHeight + laneGap), area.width(), laneHeight);
        const std::vector<TraceColumns::Column> &columns = shown->columns[s];
        qint32 low = 0;
        qint32 high = 0;
        bool any = false;
        // The value range covers only the columns that hold frames, so each lane scales to its own
        // data.
        for (const TraceColumns::Column &c : columns) {
            if (!c.any)
                continue;
            low = any ? std::min(low, c.min) : c.min;
            high = any ? std::max(high, c.max) : c.max;
            any = true;
        }
        // A flat trace, or no data at all (0 and 0), is widened so that range is never 0: a steady
        // 1500 draws across the middle, labelled 1499 and 1501.
        if (high == low) {
            high += 1;
            low -= 1;
        }
        const double range = double(high) - double(low);
        // low lands 2 px above the lane's bottom and high 1 px below its top, so the trace never
        // touches the lane's edge.
        const auto yOf = [&](qint32 mm) {
            return double(lane.bottom() - 2) - (double(mm) - double(low)) / range * double(lane.height() - 4);
        };

        // The band is clipped to the lane and kept at least 1 px wide, so a very short interval
        // still shows.
        if (band && bandSensor == int(s) + 1) {
            const double left = std::max(xOf(band->first), double(lane.left()));
            const double right = std::min(xOf(band->second), double(lane.right()));
            if (right >= left) {
                QColor fill = palette().color(QPalette::Highlight);
                fill.setAlpha(60);
                painter.fillRect(QRectF(left, lane.top(), std::max(1.0, right - left), lane.height()), fill);
            }
        }

        // A vertical line per column, joined to the one before so that a steep step shows; all
        // drawn in one call.
        painter.setPen(QPen(traceColours[s], 1));
        // The columns are spread over the plot's current width, which after a resize may differ
        // from the width the picture was asked for.
        const double columnWidth = columns.empty() ? 0 : double(area.width()) / double(columns.size());
        std::optional<std::pair<double, double>> previous;
        QVector<QLineF> lines;
        lines.reserve(qsizetype(columns.size()));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (!columns[c].any) {
                // A column without frames breaks the trace, so the next column is not joined
                // across the gap.
                previous.reset();
                continue;
            }
            double top = yOf(columns[c].max);
            double bottom = yOf(columns[c].min);
            // Each line reaches to the previous column's range: if that one spanned y 40..50 and
            // this one spans 70..80, the line runs from 50 to 80 and closes the step.
            if (previous) {
                top = std::min(top, previous->second);
                bottom = std::max(bottom, previous->first);
            }
            const double x = double(area.left()) + (double(c) + 0.5) * columnWidth;
            lines.append(QLineF(x, top, x, bottom));
            // The column's own extent is kept, not the widened one, so a join spans just one step.
            previous = std::make_pair(yOf(columns[c].max), yOf(columns[c].min));
        }
        painter.drawLines(lines);

        // The drops of this sensor within the view, one mark per pixel column at most: a day
        // holds tens of thousands.
        const auto first = std::lower_bound(markers.cbegin(), markers.cend(), Marker{int(s) + 1, from},
                                            [](const Marker &a, const Marker &b) {
                                                // The search starts at this sensor's first drop at
                                                // or after the view's start.
                                                return a.sensor != b.sensor ? a.sensor < b.sensor : a.ns < b.ns;
                                            });
        // Ticks along the lane's top, drawn in one call.
        QVector<QLineF> ticks;
        // Below any real pixel column, so the first drop in view is always drawn.
        int lastX = std::numeric_limits<int>::min();
        // The loop stops at the next sensor's drops or at the view's end, so it touches only the
        // drops in view.
        for (auto m = first; m != markers.cend() && m->sensor == int(s) + 1 && m->ns < to; ++m) {
            const double x = xOf(m->ns);
            // A later drop in the same pixel column as the one before adds nothing and is skipped.
            if (int(x) == lastX)
                continue;
            lastX = int(x);
            ticks.append(QLineF(x, double(lane.top()), x, double(lane.top()) + 8));
        }
        painter.setPen(QPen(dropColour, 2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(ticks);
        // The chosen moment is a dashed line down the whole lane, drawn only when it falls within
        // [from, to).
        if (moment && moment->sensor == int(s) + 1 && moment->ns >= from && moment->ns < to) {
            painter.setPen(QPen(dropColour, 2, Qt::DashLine));
            painter.drawLine(QPointF(xOf(moment->ns), lane.top()), QPointF(xOf(moment->ns), lane.bottom()));
        }

        painter.setPen(palette().color(QPalette::Text));
        // The labels sit in the left margin beside the lane: the greatest value at the top, the
        // least at the bottom, and the sensor between them.
        const QRect labels(0, lane.top(), leftMargin - 4, lane.height());
        painter.drawText(labels, Qt::AlignRight | Qt::AlignTop, QString::number(high));
        painter.drawText(labels, Qt::AlignRight | Qt::AlignBottom, QString::number(low));
        painter.setPen(traceColours[s]);
        painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, tr("S%1").arg(s + 1));
    }

    painter.setPen(palette().color(QPalette::Text));
    const QRect axis(area.left(), area.bottom() + 2, area.width(), bottomMargin - 2);
    // The times are those of the picture's span, not of the viewport.
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter, elapsedText(from));
    painter.drawText(axis, Qt::AlignHCenter | Qt::AlignVCenter, elapsedText(from + (to - from) / 2));
    painter.drawText(axis, Qt::AlignRight | Qt::AlignVCenter, elapsedText(to));

    // The band of a zoom drag in progress, clamped to the plot and drawn over everything else.
    if (drag == Drag::Zoom) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(80);
        const int left = std::clamp(std::min(dragStart.x(), dragNow.x()), area.left(), area.right());
        const int right = std::clamp(std::max(dragStart.x(), dragNow.x()), area.left(), area.right());
        painter.fillRect(QRect(left, area.top(), right - left + 1, area.height()), fill);
    }
}

void TraceView::wheelEvent(QWheelEvent *event)
{
    // Only whole notches of 120 units count, so a high-resolution wheel's smaller steps give 0 and
    // are passed on.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    // Two notches give 0.8² = 0.64 one way and 1.5625 the other, around the point under the
    // pointer.
    zoom(std::pow(zoomStep, notches), anchorAt(int(event->position().x())));
    event->accept();
}

void TraceView::mousePressEvent(QMouseEvent *event)
{
    // The right button, or the left button with Shift, starts a zoom band; the plain left button
    // pans; other buttons go to QWidget.
    const bool zooming = event->button() == Qt::RightButton
                         || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (zooming)
        drag = Drag::Zoom;
    else if (event->button() == Qt::LeftButton)
        drag = Drag::Pan;
    else
        return QWidget::mousePressEvent(event);
    dragStart = event->position().toPoint();
    dragNow = dragStart;
    // mouseMoveEvent pans from this start every time, so rounding does not add up over many moves.
    dragFrom = view.from();
    event->accept();
}

void TraceView::mouseMoveEvent(QMouseEvent *event)
{
    if (drag == Drag::None)
        return QWidget::mouseMoveEvent(event);
    dragNow = event->position().toPoint();
    // A whole view has nowhere to pan to, and a zero-width plot would divide by zero; a zoom drag
    // only moves its band.
    if (drag == Drag::Pan && !view.isWhole() && plotArea().width() > 0) {
        // Dragging left gives a positive share and moves the view later: on a 576 px plot showing
        // 10 s, 144 px to the left moves it 2.5 s.
        const double share = double(dragStart.x() - dragNow.x()) / double(plotArea().width());
        const qint64 span = view.span();
        view.show(dragFrom + qint64(std::llround(share * double(span))),
                  dragFrom + qint64(std::llround(share * double(span))) + span);
        changed();
    }
    update();
}

void TraceView::mouseReleaseEvent(QMouseEvent *event)
{
    if (drag == Drag::None)
        return QWidget::mouseReleaseEvent(event);
    dragNow = event->position().toPoint();
    // Any button's release ends the drag, whichever button started it.
    const Drag ended = std::exchange(drag, Drag::None);
    // A band narrower than 3 px counts as a click and zooms nowhere.
    if (ended == Drag::Zoom && std::abs(dragNow.x() - dragStart.x()) >= 3) {
        // On a 10 s view in a plot at x 56 that is 576 px wide, a band from x 200 to x 344 gives
        // anchors 0.25 and 0.5, so the view becomes from + 2.5 s to from + 5 s.
        const double a = std::clamp(anchorAt(std::min(dragStart.x(), dragNow.x())), 0.0, 1.0);
        const double b = std::clamp(anchorAt(std::max(dragStart.x(), dragNow.x())), 0.0, 1.0);
        const double span = double(view.span());
        show(view.from() + qint64(std::llround(a * span)), view.from() + qint64(std::llround(b * span)));
    }
    update();
}

void TraceView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        showWhole();
        break;
    case Qt::Key_Left:
        pan(-panStep);
        break;
    case Qt::Key_Right:
        pan(panStep);
        break;
    case Qt::Key_Plus:
    // Equal is accepted too, as the unshifted key that + shares on common layouts.
    case Qt::Key_Equal:
        zoom(zoomStep);
        break;
    case Qt::Key_Minus:
        // The reciprocal of Plus's factor, 1.25.
        zoom(1 / zoomStep);
        break;
    default:
        // Other keys go to QWidget and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
