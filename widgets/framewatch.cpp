/*
 * Waits, after each non-spontaneous show of the widget, for the first expose of its platform
 * window, then calls onFramed once. The show is seen on the widget and sets pending; the expose is
 * seen on the QWindow, whose filter is installed again whenever the handle changes.
 */
#include "widgets/framewatch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

FrameWatch::FrameWatch(QWidget *watchedWindow, std::function<void()> framed)
    : QObject(watchedWindow)
    , window(watchedWindow)
    , onFramed(std::move(framed))
{
    window->installEventFilter(this);
    watchWindowHandle();
}

void FrameWatch::watchWindowHandle()
{
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
}

bool FrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window) {
        // The platform window may be made anew (a change of window flags): watch that one.
        if (event->type() == QEvent::WinIdChange)
            watchWindowHandle();
        else if (event->type() == QEvent::Show && !event->spontaneous())
            pending = true;
        return false;
    }
    // Comparing with the current handle keeps an earlier, replaced handle from firing the
    // callback.
    if (pending && event->type() == QEvent::Expose && window->windowHandle() == watched
        && window->windowHandle()->isExposed()) {
        pending = false;
        onFramed();
    }
    return false;
}
