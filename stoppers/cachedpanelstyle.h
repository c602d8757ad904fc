#pragma once

#include <QProxyStyle>

// The application's style, except that line-edit panels are drawn once per size, state and
// palette and then copied from a pixmap. The antialiased rounded frame of a panel costs more
// than all the rest a text change repaints, and a display whose text changes a hundred times
// a second would otherwise draw that same frame each time.
class CachedPanelStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // One instance for the whole application, made on first use; it goes with the application
    // object, after every widget.
    static CachedPanelStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    explicit CachedPanelStyle(const QString &baseStyleName);
};
