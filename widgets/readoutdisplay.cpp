#include "widgets/readoutdisplay.h"

#include "widgets/accessiblepacing.h"

#include "widgets/readoutstyle.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFrame>

ReadoutDisplay::ReadoutDisplay(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setReadOnly(true);
    // Many changes a second: assistive technology hears of them at a human pace.
    AccessiblePacing::pace(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyle(ReadoutStyle::instance());
    // Digits and separators look the same without shaping, and laying them out costs a third.
    QFont digits;
    digits.setStyleStrategy(QFont::PreferNoShaping);
    setFont(digits);
}

void ReadoutDisplay::drawBackdrop(const QStyleOptionFrame &panel, QPainter *painter) const
{
    const QWidget *parent = parentWidget();
    BackdropKey key;
    key.geometry = geometry();
    key.parentSize = parent ? parent->size() : QSize();
    key.ratio = painter->device()->devicePixelRatio();
    key.parentPalette = parent ? parent->palette().cacheKey() : 0;
    key.parentEnabled = parent && parent->isEnabled();
    key.palette = panel.palette.cacheKey();
    key.state = panel.state;
    key.direction = panel.direction;
    key.lineWidth = panel.lineWidth;
    key.midLineWidth = panel.midLineWidth;
    key.features = int(panel.features);
    if (picture.isNull() || !(key == pictureKey)) {
        pictureKey = key;
        picture = QPixmap(size() * key.ratio);
        picture.setDevicePixelRatio(key.ratio);
        // Opaque from the start, so that the picture is copied, not blended, onto the screen.
        picture.fill((parent ? parent : this)->palette().color(QPalette::Window));
        if (parent) {
            // The parent's own drawing over its background, without its children: what the
            // window shows here when the display is not there.
            parentWidget()->render(&picture, QPoint(), QRegion(geometry()),
                                   QWidget::DrawWindowBackground);
        }
        QPainter picturePainter(&picture);
        QStyleOptionFrame atOrigin(panel);
        atOrigin.rect = rect();
        ReadoutStyle::instance()->drawPanel(&atOrigin, &picturePainter, this);
    }
    painter->drawPixmap(panel.rect.topLeft(), picture);
}

void ReadoutDisplay::changeEvent(QEvent *event)
{
    // A new style may draw the panel differently with the same option.
    if (event->type() == QEvent::StyleChange)
        picture = QPixmap();
    QLineEdit::changeEvent(event);
}
