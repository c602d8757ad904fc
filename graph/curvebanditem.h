#pragma once

#include "curves/curveband.h"

#include <QColor>
#include <QGraphicsObject>
#include <QList>
#include <QPointer>

class QChart;
class QXYSeries;

// Draws a dense curve as the band its pen covers (CurveBand): a few filled polygons in place of
// thousands of round-capped strokes. It lies in the chart's scene above the chart, placed
// through the chart's public geometry (the plot area, and where the chart maps values of the
// curve's series), and clipped to the plot area as the chart clips its series.
class CurveBandItem : public QGraphicsObject
{
    Q_OBJECT

public:
    // Joins the scene `chart` is drawn in, above it; `layer` orders bands among themselves
    // (a higher one is drawn over a lower one).
    CurveBandItem(QChart *chart, int layer);

    // The parts of the band in the data coordinates of `series`, a series on the chart.
    void setBand(const QList<CurveBand::Outline> &parts, QXYSeries *series);
    void setColour(const QColor &colour);
    // The chart laid itself out anew.
    void followChart();

    const QList<CurveBand::Outline> &parts() const { return band; }
    QColor colour() const { return fill; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF plotArea() const;

    QPointer<QChart> chart;
    QPointer<QXYSeries> series;
    QList<CurveBand::Outline> band;
    QColor fill;
    QRectF bounds;
};
