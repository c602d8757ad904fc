#pragma once

#include "review/intervalhistogram.h"

#include <QList>
#include <QWidget>

// A histogram of one sensor's drop intervals: a bar per bin of equal width, the range of the
// intervals under it and the tallest bar's count beside it. Painted by the widget itself.
class IntervalHistogramView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxBins = 40;

    explicit IntervalHistogramView(QWidget *parent = nullptr);

    void setIntervals(const QList<qint64> &intervalsMs);
    const IntervalHistogram &histogram() const { return bins; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IntervalHistogram bins;
};
