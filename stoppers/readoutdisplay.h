#pragma once

#include <QLineEdit>
#include <QPixmap>

// A read-only single-line edit for a reading or a time that changes many times a second (the
// stopwatches every 10 ms, the sensor panels with every frame shown). A change repaints the
// display alone: it counts as opaque, so the window, panel and group box under it are not
// painted again each time, and it draws what they show beneath it from a picture taken once.
// Its frame comes from CachedPanelStyle. It looks the same as a plain line edit in its place.
class ReadoutDisplay : public QLineEdit
{
    Q_OBJECT

public:
    explicit ReadoutDisplay(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the parent draws where the display sits, taken again when that may have changed.
    const QPixmap &background();

    struct BackgroundKey
    {
        QRect geometry;
        QSize parentSize;
        qreal ratio = 0;
        qint64 palette = 0;
        bool enabled = false;

        friend bool operator==(const BackgroundKey &a, const BackgroundKey &b)
        {
            return a.geometry == b.geometry && a.parentSize == b.parentSize && a.ratio == b.ratio
                   && a.palette == b.palette && a.enabled == b.enabled;
        }
    };
    BackgroundKey currentKey() const;

    QPixmap beneath;
    BackgroundKey beneathKey;
};
