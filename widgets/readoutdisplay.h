#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QStyle>

class QStyleOptionFrame;

// A read-only single-line edit for a reading or a time that changes many times a second (the
// stopwatches every 10 ms, the sensor panels with every frame shown). A change repaints the
// display alone: it counts as opaque, so the window, panel and group box under it are not
// painted again each time. What lies under the text (the parent's drawing where the display
// sits, and the line edit's panel over it) comes from one picture, made again only when
// something it shows changes. It looks the same as a plain line edit in its place.
class ReadoutDisplay : public QLineEdit
{
    Q_OBJECT

public:
    explicit ReadoutDisplay(const QString &text, QWidget *parent = nullptr);

    // Draws what lies under the text: the parent's drawing where the display sits, with the
    // panel that `panel` describes over it. Called by ReadoutStyle in place of the panel.
    void drawBackdrop(const QStyleOptionFrame &panel, QPainter *painter) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct BackdropKey
    {
        QRect geometry;
        QSize parentSize;
        qreal ratio = 0;
        qint64 parentPalette = 0;
        bool parentEnabled = false;
        qint64 palette = 0;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int lineWidth = 0;
        int midLineWidth = 0;
        int features = 0;

        friend bool operator==(const BackdropKey &a, const BackdropKey &b)
        {
            return a.geometry == b.geometry && a.parentSize == b.parentSize && a.ratio == b.ratio
                   && a.parentPalette == b.parentPalette && a.parentEnabled == b.parentEnabled
                   && a.palette == b.palette && a.state == b.state && a.direction == b.direction
                   && a.lineWidth == b.lineWidth && a.midLineWidth == b.midLineWidth
                   && a.features == b.features;
        }
    };

    // Made again only when something it shows changes.
    mutable QPixmap picture;
    mutable BackdropKey pictureKey;
};
