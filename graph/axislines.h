#pragma once

#include <QGraphicsItem>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QPixmap>
#include <QTransform>

class QGraphicsItemGroup;

// Draws the lines of a chart's axes (axis lines, ticks, grid and minor grid lines) from one
// picture, made again only when a line moves or changes its pen. The lines stay in place while
// the ranges change (the axes keep a fixed number of ticks), yet the scene asks each of them for
// its outline at every repaint and the raster engine copies each one's own cached picture
// separately, which under data that sets a new range every tick is a good part of the GUI
// thread's time. The chart keeps its line items and lays them out as ever; their groups are
// made fully transparent, so the scene passes them by, and this item draws what they hold in
// their place: just under the lowest of them, above the plot area and its shades, the lines in
// the order the scene would draw them (axis titles and labels, which share their levels, lie
// beside them).
class AxisLines : public QGraphicsItem
{
public:
    // Goes on `chart`, the chart's top item, and takes over the line groups of its axes.
    explicit AxisLines(QGraphicsItem *chart);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Takes over line groups the chart made since and follows the chart's size. Cheap when
    // nothing changed; painting does it too.
    void adopt();

    // How many times the picture was made; for tests.
    int pictures() const { return made; }

private:
    struct Line
    {
        QLineF line;
        QPen pen;
        QTransform transform; // from the line's item to this one

        friend bool operator==(const Line &a, const Line &b)
        {
            return a.line == b.line && a.pen == b.pen && a.transform == b.transform;
        }
    };

    // The visible lines of the groups, in the order the scene would draw them.
    QList<Line> visibleLines() const;

    QGraphicsItem *chart;
    QList<QGraphicsItemGroup *> groups;
    QRectF bounds;
    QList<Line> drawn;
    QTransform drawnDevice;
    QPixmap picture;
    QPointF pictureAt;
    int made = 0;
};
