#pragma once

#include <QProxyStyle>

// The application's style for ReadoutDisplays, except that a display's panel comes from a
// picture of panel and background together that the display keeps until something they depend
// on changes. The antialiased rounded frame costs more than the rest of a text change's repaint,
// and these displays change up to a hundred times a second.
class ReadoutStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // One instance for the whole application, made on first use; it goes with the application
    // object, after every widget.
    static ReadoutStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // The panel as the application's style draws it.
    void drawPanel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;

private:
    explicit ReadoutStyle(const QString &baseStyleName);
};
