#include "widgets/windowfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowFit {

void fitIntoScreen(QWidget *window)
{
    // The platform window, whose frame the window system may know already (the rest of the
    // room is what the window itself may take); show() would create it anyway.
    window->winId();
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // A window sized by its layout gets that size only when shown; it is needed now.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QRect available = screen->availableGeometry();
    const QSize room = available.marginsRemoved(frame).size();
    if (room.isEmpty())
        return;
    // A minimum larger than the room would keep part of the window out of reach for good.
    const QSize minimum = window->minimumSize().boundedTo(room);
    if (minimum != window->minimumSize())
        window->setMinimumSize(minimum);
    const QSize size = window->size();
    const QSize fitted = size.boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != size)
        window->resize(fitted);
    // Only a position given before (the window system picks one otherwise) is kept inside; a
    // top-level window's position is its frame's.
    if (window->testAttribute(Qt::WA_Moved)) {
        const QSize outer = fitted.grownBy(frame);
        const QPoint inside(
            std::clamp(window->x(), available.left(),
                       std::max(available.left(), available.right() - outer.width() + 1)),
            std::clamp(window->y(), available.top(),
                       std::max(available.top(), available.bottom() - outer.height() + 1)));
        if (inside != window->pos())
            window->move(inside);
    }
}

void bringToFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void showSingle(QPointer<QWidget> &slot, const std::function<QWidget *()> &make)
{
    if (!slot) {
        QWidget *window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        slot = window;
        fitIntoScreen(window);
    }
    bringToFront(slot);
}

} // namespace WindowFit
