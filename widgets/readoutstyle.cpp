/*
 * Sends the line-edit panel of each ReadoutDisplay to the display's cached backdrop, and every
 * other primitive to the base style. drawPanel is the way back: while making its picture, the
 * display calls it to reach the base style's panel directly, so drawPrimitive does not send the
 * call to drawBackdrop again.
 */
#include "widgets/readoutstyle.h"

#include "widgets/readoutdisplay.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOptionFrame>

ReadoutStyle::ReadoutStyle(const QString &baseStyleName)
    : QProxyStyle(baseStyleName)
{
}

ReadoutStyle *ReadoutStyle::instance()
{
    static QPointer<ReadoutStyle> style;
    if (!style) {
        style = new ReadoutStyle(QApplication::style()->name());
        // Parented to the application object, it is deleted with it; the QPointer then lets a
        // later call make a new one.
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void ReadoutStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    const auto *display = qobject_cast<const ReadoutDisplay *>(widget);
    const auto *panel = qstyleoption_cast<const QStyleOptionFrame *>(option);
    // An empty rect, or any other widget or element, falls through to the base style.
    if (element == PE_PanelLineEdit && display && panel && !option->rect.isEmpty()) {
        display->drawBackdrop(*panel, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ReadoutStyle::drawPanel(const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(PE_PanelLineEdit, option, painter, widget);
}
