/*
 * Draws line-edit panels through the application's pixmap cache and passes every other primitive
 * to the base style unchanged. The base style draws a panel once at the origin into a transparent
 * pixmap. The pixmap is keyed by everything its look depends on and is then copied to the option's
 * rect.
 */
#include "stoppers/cachedpanelstyle.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOptionFrame>

CachedPanelStyle::CachedPanelStyle(const QString &baseStyleName)
    : QProxyStyle(baseStyleName)
{
}

CachedPanelStyle *CachedPanelStyle::instance()
{
    // A QPointer turns null when the style is deleted with the application object, so a later call
    // makes a new one.
    static QPointer<CachedPanelStyle> style;
    if (!style) {
        style = new CachedPanelStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void CachedPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                     QPainter *painter, const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (element != PE_PanelLineEdit || !frame || option->rect.isEmpty()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }

    // The ratio enters both the key and the pixmap size: a 100×20 panel at ratio 2 is cached as a
    // 200×40 pixmap drawn at 100×20.
    const qreal ratio = painter->device()->devicePixelRatio();
    const QSize size = option->rect.size();
    // Everything the panel's look depends on.
    const QString key = QStringLiteral("tavlin-panel-%1x%2@%3-%4-%5-%6-%7-%8-%9")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(uint(option->state))
                            .arg(frame->lineWidth)
                            .arg(frame->midLineWidth)
                            .arg(uint(frame->features))
                            .arg(int(option->direction))
                            .arg(option->palette.cacheKey());
    QPixmap panel;
    if (!QPixmapCache::find(key, &panel)) {
        panel = QPixmap(size * ratio);
        panel.setDevicePixelRatio(ratio);
        panel.fill(Qt::transparent);
        QStyleOptionFrame atOrigin(*frame);
        // Drawn at the pixmap's origin, not at the widget's position, so one cached pixmap serves
        // an equal panel anywhere.
        atOrigin.rect = QRect(QPoint(0, 0), size);
        QPainter panelPainter(&panel);
        QProxyStyle::drawPrimitive(element, &atOrigin, &panelPainter, widget);
        panelPainter.end();
        QPixmapCache::insert(key, panel);
    }
    painter->drawPixmap(option->rect.topLeft(), panel);
}
