#include "stoppers/readoutdisplay.h"

#include "stoppers/cachedpanelstyle.h"

#include <QEvent>
#include <QPainter>

ReadoutDisplay::ReadoutDisplay(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setReadOnly(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyle(CachedPanelStyle::instance());
}

ReadoutDisplay::BackgroundKey ReadoutDisplay::currentKey() const
{
    const QWidget *parent = parentWidget();
    BackgroundKey key;
    key.geometry = geometry();
    key.parentSize = parent ? parent->size() : QSize();
    key.ratio = devicePixelRatio();
    key.palette = parent ? parent->palette().cacheKey() : 0;
    key.enabled = parent && parent->isEnabled();
    return key;
}

const QPixmap &ReadoutDisplay::background()
{
    const BackgroundKey key = currentKey();
    if (!beneath.isNull() && key == beneathKey)
        return beneath;
    beneathKey = key;
    beneath = QPixmap(size() * key.ratio);
    beneath.setDevicePixelRatio(key.ratio);
    if (QWidget *parent = parentWidget()) {
        // The parent's own drawing over its background, without its children: what the
        // window shows here when the display is not there.
        beneath.fill(Qt::transparent);
        parent->render(&beneath, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    } else {
        beneath.fill(palette().color(QPalette::Window));
    }
    return beneath;
}

void ReadoutDisplay::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, background());
    }
    QLineEdit::paintEvent(event);
}

void ReadoutDisplay::changeEvent(QEvent *event)
{
    // Style and palette changes reach the display as well as the parent.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        beneath = QPixmap();
    QLineEdit::changeEvent(event);
}
