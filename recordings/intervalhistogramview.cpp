/*
 * Paints the bins that IntervalHistogram::of makes from the given intervals, at most maxBins of
 * them. The bars are scaled so that the tallest fills the area, with a base line, both ends of the
 * range in ms below, and the tallest count above. An empty histogram paints only a centred note.
 */
#include "recordings/intervalhistogramview.h"

#include <QPainter>

#include <algorithm>

IntervalHistogramView::IntervalHistogramView(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent fills the whole widget with the base colour first, so Qt may skip clearing it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize IntervalHistogramView::sizeHint() const
{
    return {260, 120};
}

QSize IntervalHistogramView::minimumSizeHint() const
{
    return {120, 80};
}

void IntervalHistogramView::setIntervals(const QList<qint64> &intervalsMs)
{
    bins = IntervalHistogram::of(intervalsMs, maxBins);
    update();
}

void IntervalHistogramView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const int textHeight = fontMetrics().height();
    // This leaves one text line at the top for the tallest count and one at the bottom for the
    // range ends.
    const QRect area = rect().adjusted(4, textHeight + 2, -4, -textHeight - 4);
    painter.setPen(palette().color(QPalette::Text));
    if (bins.counts.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, tr("No intervals"));
        return;
    }
    const qsizetype tallest = *std::max_element(bins.counts.cbegin(), bins.counts.cend());
    const double barWidth = double(area.width()) / double(bins.counts.size());
    const QColor bar = palette().color(QPalette::Highlight);
    for (std::size_t i = 0; i < bins.counts.size(); ++i) {
        // Clamping tallest to at least 1 keeps the division defined. For example, counts 3 and 6
        // in an area 80 pixels high give bars 40 and 80 pixels tall.
        const double height = double(area.height()) * double(bins.counts[i]) / double(std::max<qsizetype>(1, tallest));
        const QRectF shape(double(area.left()) + double(i) * barWidth, double(area.bottom()) - height + 1,
                           std::max(1.0, barWidth - 1), height);
        painter.fillRect(shape, bar);
    }
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    const QRect below(area.left(), area.bottom() + 2, area.width(), textHeight);
    painter.drawText(below, Qt::AlignLeft, tr("%1 ms").arg(bins.from));
    painter.drawText(below, Qt::AlignRight,
                     tr("%1 ms").arg(bins.from + bins.width * qint64(bins.counts.size())));
    painter.drawText(QRect(area.left(), 0, area.width(), textHeight), Qt::AlignLeft,
                     tr("Most in a bin: %1").arg(tallest));
}
