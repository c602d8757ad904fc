#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// A small X client that plays the user and the window manager for another program's windows:
// finds top-level windows by title, gives them the keyboard focus, types keys, asks them to
// close as a window manager's close button does, and reads back their pixels. Xlib stays in
// the .cpp file: its macros clash with Qt's names.
class XClient
{
public:
    using WindowId = unsigned long;

    // Connects to the X server `displayName` (":1", ...).
    explicit XClient(const QString &displayName);
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool isValid() const { return display != nullptr; }

    // The viewable top-level window titled `title`, or 0.
    WindowId findWindow(const QString &title) const;
    // The titles of all viewable top-level windows, for failure messages.
    QStringList titles() const;

    // Gives `window` the keyboard focus.
    void focus(WindowId window);
    // Presses and releases the key named `keyName` ("Tab", "space", "F5", ...) in `window`.
    // Returns the time stamp the events carry; see lastKeyTime.
    unsigned long pressKey(WindowId window, const char *keyName);
    // The time stamp of the last key press the program behind `window` has handled there: a Qt
    // program records it in the window's _NET_WM_USER_TIME. 0 before any.
    unsigned long lastKeyTime(WindowId window) const;
    // Asks `window` to close (WM_DELETE_WINDOW), the way a window manager's close button does.
    void requestClose(WindowId window);
    // What `window` shows now.
    QImage grab(WindowId window) const;

private:
    void *display = nullptr;
    unsigned long keyTime = 1000;
};
