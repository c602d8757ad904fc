#include "widgets/windowfit.h"

#include "widgets/framewatch.h"

#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowFit {

namespace {

const char *const scrollAreaName = "fitScrollArea";

QMargins maxMargins(const QMargins &a, const QMargins &b)
{
    return QMargins(std::max(a.left(), b.left()), std::max(a.top(), b.top()),
                    std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom()));
}

// The frame round `window`: its own once the window system has drawn it, else the largest
// round the windows already on the screen (a window manager draws much the same round each),
// else none yet.
QMargins frameOf(const QWidget *window)
{
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (!frame.isNull() || window->isVisible())
        return frame;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *other : windows) {
        if (other != window && other->isVisible() && other->windowHandle())
            frame = maxMargins(frame, other->windowHandle()->frameMargins());
    }
    return frame;
}

// Puts a main window's contents into a scroll area, once; false where that cannot be done.
bool makeScrollable(QWidget *window)
{
    auto *mainWindow = qobject_cast<QMainWindow *>(window);
    if (!mainWindow || !mainWindow->centralWidget()
        || mainWindow->centralWidget()->objectName() == QLatin1String(scrollAreaName))
        return false;
    QWidget *contents = mainWindow->takeCentralWidget();
    auto *area = new QScrollArea(mainWindow);
    area->setObjectName(QLatin1String(scrollAreaName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    mainWindow->setCentralWidget(area);
    return true;
}

void fit(QWidget *window, bool framed)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = frameOf(window);
    const QRect available = screen->availableGeometry();
    const QSize room = available.marginsRemoved(frame).size();
    if (room.isEmpty())
        return;

    QSize needed = window->minimumSizeHint();
    const auto fits = [&room](QSize size) {
        return size.width() <= room.width() && size.height() <= room.height();
    };
    if (!fits(needed) && makeScrollable(window))
        needed = window->minimumSizeHint();
    // What the layout needs is the least the window may have; beyond the room, the room.
    const QSize minimum = window->minimumSize().expandedTo(needed).boundedTo(room);
    if (minimum != window->minimumSize())
        window->setMinimumSize(minimum);
    const QSize size = window->size();
    const QSize fitted = size.boundedTo(room).expandedTo(minimum);
    if (fitted != size)
        window->resize(fitted);

    // A position given before it is shown, or the one the window system chose, is kept
    // inside the room; a top-level window's position is its frame's.
    if (framed || window->testAttribute(Qt::WA_Moved)) {
        const QSize outer = fitted.grownBy(frame);
        const QPoint at = window->pos();
        const QPoint inside(
            std::clamp(at.x(), available.left(),
                       std::max(available.left(), available.right() - outer.width() + 1)),
            std::clamp(at.y(), available.top(),
                       std::max(available.top(), available.bottom() - outer.height() + 1)));
        if (inside != at)
            window->move(inside);
    }
}

} // namespace

void fitIntoScreen(QWidget *window)
{
    // The platform window, whose frame the window system may know already; show() would
    // create it anyway.
    window->winId();
    // A window sized by its layout gets that size only when shown; it is needed now.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    fit(window, false);
    if (!window->findChild<FrameWatch *>(QString(), Qt::FindDirectChildrenOnly))
        new FrameWatch(window, [window] { fit(window, true); });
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
